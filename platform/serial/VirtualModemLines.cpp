/*
 * Keeps a pseudo-terminal's modem lines, framing and plug state in a small POSIX shared-memory
 * region named after the device number, so a device-side creator and program-side attachers in
 * other processes share one set of lines. create makes and owns the region and holds a shared
 * flock on it for as long as the object lives. attach maps an existing region, and treats one that
 * is missing, unlocked, too short or for another device as no lines at all. change makes every
 * state change: it counts DTR and RTS edges as the device sees them, then bumps a sequence word
 * and wakes futex waiters. waitForEdge sleeps on that sequence until an edge count differs from
 * the one its caller read.
 */
#include "platform/serial/VirtualModemLines.h"

#include "platform/kernel/MappedBacking.h"
#include "platform/serial/internal/FileDescriptor.h"
#include "platform/serial/internal/SystemError.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

namespace platform::serial {

/// The shared mapping. Every field after the header is reached through std::atomic_ref.
struct VirtualLinesRegion {
    // Stored last by create, with an atomic store, and checked first by attach, so an attacher
    // that sees it can rely on device and framing having been written.
    std::uint32_t magic;
    std::uint32_t reserved;
    // Compared by attach with the dev_t it was asked for, so a region under the right name but for
    // another device is rejected.
    std::uint64_t device;
    std::uint32_t state;    ///< Line bits and kUnplugged.
    std::uint32_t sequence; ///< Bumped on every change of state; the futex word waiters sleep on.
    std::uint32_t framing;  ///< Data bits << 8 | Parity.
    // Edge counts indexed [output line][Edge]. They only ever grow and wrap at 2^32, so callers
    // compare them for inequality, never for order.
    std::uint32_t edges[2][2];
};

namespace {

constexpr std::uint32_t kMagic = 0x314C5654; // "TVL1" in memory.
// A bit of its own in the state word. While it is set, deviceSees reports every output line as
// off, but the stored line bits are kept, so plugging back in restores them.
constexpr std::uint32_t kUnplugged = 1u << 8;

// The region is mapped MAP_SHARED into several processes, so an atomic that fell back to a
// process-local lock would not protect it.
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free, "lines are shared between processes");

constexpr std::uint32_t bit(OutputLine line)
{
    return 1u << static_cast<unsigned>(line);
}

constexpr std::uint32_t bit(InputLine line)
{
    // Input lines sit two bits above the output lines in the same state word, so one
    // compare-exchange updates both kinds.
    return 1u << (2 + static_cast<unsigned>(line));
}

// Every concurrent access to a region field goes through this, because another process may write
// the same memory at the same time.
std::atomic_ref<std::uint32_t> shared(std::uint32_t& word)
{
    return std::atomic_ref<std::uint32_t>(word);
}

// Requires the line's bit to be set and the device to be plugged in. Unplugging therefore reads as
// a falling edge on each raised output line.
bool deviceSees(std::uint32_t state, OutputLine line)
{
    return (state & bit(line)) && !(state & kUnplugged);
}

// Built from the pty's major and minor numbers, so both sides find the region from the dev_t
// alone: device 136:5 gives "/talvo-serial-136-5".
std::string regionName(dev_t device)
{
    return "/talvo-serial-" + std::to_string(major(device)) + "-" + std::to_string(minor(device));
}

Result<VirtualLinesRegion*> mapRegion(int fd, const std::string& name)
{
    // Maps exactly one region. create sizes the object beforehand and attach checks st_size, so
    // the mapping never reaches past the object's end.
    void* address = ::mmap(nullptr, sizeof(VirtualLinesRegion), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        return systemError(errno, name, "mapping virtual modem lines");
    }
    return static_cast<VirtualLinesRegion*>(address);
}

// A shared (not FUTEX_PRIVATE) futex, so waiters in another process are woken too.
void futexWait(std::uint32_t* word, std::uint32_t expected, std::chrono::nanoseconds timeout)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    // Splits the timeout into whole seconds and a nanosecond remainder: 1500 ms gives {1,
    // 500000000}. FUTEX_WAIT treats it as relative and returns at once if the word no longer
    // equals expected.
    timespec relative{static_cast<time_t>(seconds.count()), static_cast<long>((timeout - seconds).count())};
    ::syscall(SYS_futex, word, FUTEX_WAIT, expected, &relative, nullptr, 0);
}

// INT_MAX wakes every waiter on the word, in any process that maps it.
void futexWakeAll(std::uint32_t* word)
{
    ::syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace

Result<std::unique_ptr<VirtualModemLines>> VirtualModemLines::create(dev_t device)
{
    const std::string name = regionName(device);
    // A region of the same pty number can only be left by a creator that died: its pty is gone.
    ::shm_unlink(name.c_str());
    // O_EXCL makes a concurrent creator for the same device fail here instead of sharing the
    // object. Mode 0600 limits access to the owning user.
    FileDescriptor fd(::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.isValid()) {
        return systemError(errno, name, "creating virtual modem lines");
    }
    // Where shm_open keeps its objects: a full one must refuse the region here, not fault on its first write.
    const Status backed =
        kernel::backMapping(fd.get(), sizeof(VirtualLinesRegion), "/dev/shm" + name, "the virtual modem lines");
    // Each failure after shm_open unlinks the name, so attach never finds a half-built region.
    if (!backed) {
        ::shm_unlink(name.c_str());
        return backed.error();
    }
    // This shared lock, held through m_fd, marks the device side as alive. attach probes it with a
    // non-blocking exclusive lock.
    if (::flock(fd.get(), LOCK_SH) != 0) {
        // errno is saved first because shm_unlink may overwrite it.
        const int error = errno;
        ::shm_unlink(name.c_str());
        return systemError(error, name, "creating virtual modem lines");
    }
    Result<VirtualLinesRegion*> region = mapRegion(fd.get(), name);
    if (!region) {
        ::shm_unlink(name.c_str());
        return region.error();
    }
    (*region)->device = device;
    (*region)->framing = 8u << 8 | static_cast<std::uint32_t>(Parity::None);
    // device and framing (8 data bits, no parity) are written plainly before this store publishes
    // the region to attachers.
    shared((*region)->magic).store(kMagic);
    // owner is true, so only this object unlinks the name when it is destroyed.
    return std::unique_ptr<VirtualModemLines>(new VirtualModemLines(name, fd.release(), *region, /*owner=*/true));
}

Result<std::unique_ptr<VirtualModemLines>> VirtualModemLines::attach(dev_t device)
{
    const std::string name = regionName(device);
    // There is no O_CREAT: the program side never creates the region.
    FileDescriptor fd(::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0));
    if (!fd.isValid()) {
        // No region for this device means a pty without simulated lines. The result is success
        // with a null pointer, not an error.
        if (errno == ENOENT) {
            return std::unique_ptr<VirtualModemLines>();
        }
        return systemError(errno, name, "opening virtual modem lines");
    }
    // Nobody holds the creator's shared lock: the region outlived its device side.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        return std::unique_ptr<VirtualModemLines>();
    }
    struct stat status {};
    // A region shorter than the struct would fault on access past its end, so it counts as absent.
    if (::fstat(fd.get(), &status) != 0 || status.st_size < static_cast<off_t>(sizeof(VirtualLinesRegion))) {
        return std::unique_ptr<VirtualModemLines>();
    }
    Result<VirtualLinesRegion*> region = mapRegion(fd.get(), name);
    if (!region) {
        return region.error();
    }
    // magic is loaded atomically first, so the device read after it is the value create wrote. A
    // region for a different dev_t is unmapped and reported as absent.
    if (shared((*region)->magic).load() != kMagic || (*region)->device != device) {
        ::munmap(*region, sizeof(VirtualLinesRegion));
        return std::unique_ptr<VirtualModemLines>();
    }
    return std::unique_ptr<VirtualModemLines>(new VirtualModemLines(name, fd.release(), *region, /*owner=*/false));
}

VirtualModemLines::VirtualModemLines(std::string name, int fd, VirtualLinesRegion* region, bool owner)
    : m_name(std::move(name)), m_fd(fd), m_region(region), m_owner(owner)
{
}

VirtualModemLines::~VirtualModemLines()
{
    // Only the creator unlinks the name. Closing m_fd drops its flock, after which attach treats
    // any region left behind as stale.
    if (m_owner) {
        ::shm_unlink(m_name.c_str());
    }
    ::munmap(m_region, sizeof(VirtualLinesRegion));
    ::close(m_fd);
}

// Applies the set and clear masks in a compare-exchange loop. It then counts any DTR and RTS edges
// the device sees and publishes the change through the sequence word.
void VirtualModemLines::change(std::uint32_t setBits, std::uint32_t clearBits)
{
    auto state = shared(m_region->state);
    std::uint32_t before = state.load();
    std::uint32_t after = 0;
    do {
        // Clear wins for a bit present in both masks. A failed compare_exchange_weak reloads
        // before, so after is recomputed from the latest state.
        after = (before | setBits) & ~clearBits;
    } while (!state.compare_exchange_weak(before, after));
    // A change that leaves the word as it was bumps no count and wakes nobody.
    if (before == after) {
        return;
    }
    // For example, with DTR on and the device plugged in, unplug sets kUnplugged: deviceSees goes
    // from true to false, so DTR's Falling count rises by one. plugIn later adds one Rising edge.
    for (OutputLine line : {OutputLine::Dtr, OutputLine::Rts}) {
        const bool was = deviceSees(before, line);
        if (was != deviceSees(after, line)) {
            const Edge edge = was ? Edge::Falling : Edge::Rising;
            shared(m_region->edges[static_cast<int>(line)][static_cast<int>(edge)]).fetch_add(1);
        }
    }
    // The edge counts are bumped before the sequence, so a waiter woken by the sequence sees them.
    shared(m_region->sequence).fetch_add(1);
    // A waiter that loaded the old sequence either finds the new value in FUTEX_WAIT and returns
    // at once, or is woken here.
    futexWakeAll(&m_region->sequence);
}

void VirtualModemLines::setLine(OutputLine line, LineLevel level)
{
    if (level == LineLevel::On) {
        change(bit(line), 0);
    } else {
        change(0, bit(line));
    }
}

// Input lines change the state and the sequence only. No edge counts are kept for them.
void VirtualModemLines::setLine(InputLine line, LineLevel level)
{
    if (level == LineLevel::On) {
        change(bit(line), 0);
    } else {
        change(0, bit(line));
    }
}

// Reports every output line as off while the device is unplugged, even when its bit is set.
bool VirtualModemLines::isOn(OutputLine line) const
{
    return deviceSees(shared(m_region->state).load(), line);
}

ModemStatus VirtualModemLines::inputs() const
{
    // Input bits are reported whether or not kUnplugged is set.
    const std::uint32_t state = shared(m_region->state).load();
    ModemStatus status;
    status.cts = state & bit(InputLine::Cts);
    status.dsr = state & bit(InputLine::Dsr);
    status.ri = state & bit(InputLine::Ri);
    status.dcd = state & bit(InputLine::Dcd);
    return status;
}

std::uint32_t VirtualModemLines::edges(OutputLine line, Edge edge) const
{
    return shared(m_region->edges[static_cast<int>(line)][static_cast<int>(edge)]).load();
}

// Returns true once the count differs from seen, which the caller read earlier with edges, so an
// edge that came before the call is not missed.
bool VirtualModemLines::waitForEdge(OutputLine line, Edge edge, std::uint32_t seen,
                                    std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The sequence is loaded before the count. A change after this load bumps the sequence, so
        // FUTEX_WAIT returns at once instead of sleeping past it.
        const std::uint32_t sequence = shared(m_region->sequence).load();
        if (edges(line, edge) != seen) {
            return true;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero()) {
            return false;
        }
        // After a wake, a time-out or a spurious return, the loop checks the count and the
        // deadline again.
        futexWait(&m_region->sequence, sequence, left);
    }
}

void VirtualModemLines::setFraming(int dataBits, Parity parity)
{
    // Packs 7 data bits with parity value p as 7 << 8 | p. parity must fit in the low 8 bits. This
    // does not go through change, so it bumps no sequence and wakes no one.
    shared(m_region->framing).store(static_cast<std::uint32_t>(dataBits) << 8 | static_cast<std::uint32_t>(parity));
}

int VirtualModemLines::dataBits() const
{
    return static_cast<int>(shared(m_region->framing).load() >> 8);
}

Parity VirtualModemLines::parity() const
{
    return static_cast<Parity>(shared(m_region->framing).load() & 0xFF);
}

void VirtualModemLines::unplug()
{
    // Keeps the line bits, so plugIn restores the lines the program had and counts a Rising edge
    // for each one that is set.
    change(kUnplugged, 0);
}

void VirtualModemLines::plugIn()
{
    change(0, kUnplugged);
}

bool VirtualModemLines::isPlugged() const
{
    return !(shared(m_region->state).load() & kUnplugged);
}

} // namespace platform::serial
