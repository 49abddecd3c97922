/*
 * Simulates a USB bus for tests. FakeUsbTransport holds the plugged FakeUsbDevice objects, lists
 * and opens them, and each open hands out a FakeUsbConnection that shares the device and works on
 * its state under the device's mutex. Tests script a device from outside (descriptor, pipes,
 * vendor replies, per-step failures, fed read blocks, stalls, unplugging) while the code under
 * test submits reads and waits for their completions on another thread. A pending-read queue and a
 * feed queue are drained together, oldest first, into a completion queue that waitRead pops, and a
 * condition variable wakes waiters on each change. open refuses a second connection while one is
 * open.
 */
#include "platform/usb/UsbTransportFake.h"

#include "platform/com/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace platform::usb {

namespace {

// Precondition: offset + 2 <= bytes.size(); the span is not bounds-checked here.
std::uint16_t readLe16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return com::loadLittleEndian<std::uint16_t>(bytes.data() + offset);
}

} // namespace

// Builds the 18-byte standard USB device descriptor: length, type, USB version 2.00 as 0x0200 low
// byte first, vendor-specific class, 64-byte control packets, the ids low byte first (vendor
// 0x1234 gives 0x34, 0x12), device release 1.00, no string indices, and the configuration count
// last.
std::vector<std::uint8_t> makeDeviceDescriptor(UsbId id, std::uint8_t configurationCount)
{
    return {18,
            1,    // Device descriptor.
            0x00, // USB 2.0
            0x02,
            0xFF, // vendor-specific class
            0x00,
            0x00,
            64,
            static_cast<std::uint8_t>(id.vendorId & 0xFF),
            static_cast<std::uint8_t>(id.vendorId >> 8),
            static_cast<std::uint8_t>(id.productId & 0xFF),
            static_cast<std::uint8_t>(id.productId >> 8),
            0x00,
            0x01,
            0,
            0,
            0,
            configurationCount};
}

// Starts with the descriptor made for its id and one bulk pipe, endpoint 0x81 with 64-byte
// packets.
FakeUsbDevice::FakeUsbDevice(std::string path, UsbId id)
    : m_path(std::move(path)), m_id(id),
      m_descriptor(makeDeviceDescriptor(id)), m_pipes{PipeInformation{PipeType::Bulk, 0x81, 64, 0}}
{
}

void FakeUsbDevice::setWinUsb(bool winUsb)
{
    std::lock_guard lock(m_mutex);
    m_winUsb = winUsb;
}

void FakeUsbDevice::setDescriptor(std::vector<std::uint8_t> descriptor)
{
    std::lock_guard lock(m_mutex);
    m_descriptor = std::move(descriptor);
}

void FakeUsbDevice::setPipes(std::vector<PipeInformation> pipes)
{
    std::lock_guard lock(m_mutex);
    m_pipes = std::move(pipes);
}

void FakeUsbDevice::setVendorScript(VendorScript script)
{
    std::lock_guard lock(m_mutex);
    m_script = std::move(script);
}

void FakeUsbDevice::setBusy(bool busy)
{
    std::lock_guard lock(m_mutex);
    m_busy = busy;
}

// Keeps at most one failure per step: an earlier one for the same step is dropped first, and
// kErrorSuccess only clears it.
void FakeUsbDevice::failStep(FakeStep step, UsbError error)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_failures, [step](const auto& failure) { return failure.first == step; });
    if (error != kErrorSuccess) {
        m_failures.emplace_back(step, error);
    }
}

// Called with m_mutex held. An unplugged device fails every step with kErrorBadCommand, ahead of
// any scripted failure; otherwise the step's scripted error, or kErrorSuccess.
UsbError FakeUsbDevice::stepError(FakeStep step) const
{
    if (!m_plugged) {
        return kErrorBadCommand;
    }
    for (const auto& [failing, error] : m_failures) {
        if (failing == step) {
            return error;
        }
    }
    return kErrorSuccess;
}

// The block goes at once to the oldest pending read, if any; with none pending it waits in the
// queue for a later submitRead.
void FakeUsbDevice::feed(std::vector<std::uint8_t> block)
{
    std::lock_guard lock(m_mutex);
    m_feeds.push_back({std::move(block), kErrorSuccess});
    completeReads();
}

// An error feed carries no bytes; since submitRead's fast path takes only successful feeds, it
// always reaches a read as a completion.
void FakeUsbDevice::failRead(UsbError error)
{
    std::lock_guard lock(m_mutex);
    m_feeds.push_back({{}, error});
    completeReads();
}

// A stall is a kErrorGenFailure feed; completeReads turns it into a halt or an auto-cleared stall.
void FakeUsbDevice::stall()
{
    std::lock_guard lock(m_mutex);
    m_feeds.push_back({{}, kErrorGenFailure});
    completeReads();
}

// Each pending read ends with kErrorBadCommand and length 0, so a waiter sees its reads finish;
// m_open is left as it is until the connection is destroyed.
void FakeUsbDevice::unplug()
{
    std::lock_guard lock(m_mutex);
    m_plugged = false;
    m_feeds.clear();
    for (const auto& read : m_pending) {
        m_completions.push_back({read.tag, {kErrorBadCommand, 0}});
    }
    m_pending.clear();
    m_changed.notify_all();
}

// Hands queued blocks to the oldest pending reads. A stall halts the pipe unless AutoClearStall is on.
void FakeUsbDevice::completeReads()
{
    // Each pass pairs one read with one feed, oldest first, until either queue runs dry. A block
    // longer than the buffer is cut to it and the rest lost: 100 bytes into a 64-byte read
    // complete with 64. An error completion reports length 0.
    while (!m_pending.empty() && !m_feeds.empty()) {
        const PendingRead read = m_pending.front();
        Feed next = std::move(m_feeds.front());
        m_pending.pop_front();
        m_feeds.pop_front();
        if (next.error == kErrorGenFailure) {
            // Only the low byte of each policy key is compared, so AutoClearStall set nonzero on
            // any pipe clears the stall here.
            const bool autoClear = std::ranges::any_of(m_policies, [](const auto& policy) {
                return (policy.first & 0xFF) == static_cast<std::uint16_t>(PipePolicy::AutoClearStall) &&
                       policy.second != 0;
            });
            m_halted = !autoClear;
            m_haltsCleared += autoClear ? 1 : 0;
        }
        const std::size_t length = std::min(next.bytes.size(), read.buffer.size());
        std::copy_n(next.bytes.begin(), length, read.buffer.begin());
        m_completions.push_back({read.tag, {next.error, next.error == kErrorSuccess ? length : 0}});
    }
    m_changed.notify_all();
}

// Called with m_mutex held by the connection. An unplugged device logs nothing. The request is
// logged before the script runs; an OUT request (bit 7 of requestType clear) keeps a copy of its
// data, an IN request logs none. With no script every request fails with kErrorGenFailure.
Transfer FakeUsbDevice::vendorRequest(const SetupPacket& setup, std::span<std::uint8_t> data)
{
    if (!m_plugged) {
        return {kErrorBadCommand, 0};
    }
    FakeRequest request{setup, {}};
    if ((setup.requestType & 0x80) == 0) {
        request.data.assign(data.begin(), data.end());
    }
    m_requests.push_back(std::move(request));
    if (!m_script) {
        return {kErrorGenFailure, 0};
    }
    return m_script(setup, data);
}

std::vector<FakeRequest> FakeUsbDevice::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::vector<std::uint8_t>> FakeUsbDevice::ioControlInputs() const
{
    std::lock_guard lock(m_mutex);
    return m_ioControls;
}

// Uses the key setPipePolicy builds: pipe id in the high byte, policy in the low byte, so pipe
// 0x81 gives 0x81 followed by the policy byte. An unset policy reads as 0.
std::uint32_t FakeUsbDevice::policy(std::uint8_t pipeId, PipePolicy policy) const
{
    std::lock_guard lock(m_mutex);
    const auto key = static_cast<std::uint16_t>(pipeId << 8 | static_cast<std::uint8_t>(policy));
    for (const auto& [setKey, value] : m_policies) {
        if (setKey == key) {
            return value;
        }
    }
    return 0;
}

int FakeUsbDevice::pipeResets() const
{
    std::lock_guard lock(m_mutex);
    return m_pipeResets;
}

int FakeUsbDevice::haltsCleared() const
{
    std::lock_guard lock(m_mutex);
    return m_haltsCleared;
}

bool FakeUsbDevice::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool FakeUsbDevice::isPlugged() const
{
    std::lock_guard lock(m_mutex);
    return m_plugged;
}

std::size_t FakeUsbDevice::pendingReads() const
{
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}

// True once at least count reads are pending, false when the timeout passes first; the predicate
// is checked again on every wake.
bool FakeUsbDevice::waitForPendingReads(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_pending.size() >= count; });
}

// The open handle to a FakeUsbDevice. Each call locks the device's mutex, and the shared ownership
// keeps the device alive even if the transport goes first.
class FakeUsbConnection final : public UsbConnection {
public:
    explicit FakeUsbConnection(std::shared_ptr<FakeUsbDevice> device) : m_device(std::move(device)) {}

    // Closing frees the device for the next open and drops pending reads and undelivered
    // completions without completing them, then wakes waiters.
    ~FakeUsbConnection() override
    {
        std::lock_guard lock(m_device->m_mutex);
        m_device->m_open = false;
        m_device->m_pending.clear();
        m_device->m_completions.clear();
        m_device->m_changed.notify_all();
    }

    // Reports kErrorNotSupported whenever m_winUsb is false.
    UsbError initializeWinUsb() override
    {
        std::lock_guard lock(m_device->m_mutex);
        return m_device->m_winUsb ? kErrorSuccess : kErrorNotSupported;
    }

    Transfer deviceDescriptor(std::span<std::uint8_t> buffer) override
    {
        std::lock_guard lock(m_device->m_mutex);
        return copyDescriptor(buffer);
    }

    // Only alternate setting 0 exists, reporting the pipe count and class 0xFF. A scripted
    // InterfaceSettings failure or an unplugged device is reported before that check.
    UsbError queryInterfaceSettings(std::uint8_t alternate, InterfaceDescriptor& settings) override
    {
        std::lock_guard lock(m_device->m_mutex);
        if (const UsbError error = m_device->stepError(FakeStep::InterfaceSettings)) {
            return error;
        }
        if (alternate != 0) {
            return kErrorInvalidParameter;
        }
        settings = {0, 0, static_cast<std::uint8_t>(m_device->m_pipes.size()), 0xFF};
        return kErrorSuccess;
    }

    UsbError queryPipe(std::uint8_t alternate, std::uint8_t pipeIndex, PipeInformation& pipe) override
    {
        std::lock_guard lock(m_device->m_mutex);
        if (const UsbError error = m_device->stepError(FakeStep::QueryPipe)) {
            return error;
        }
        // Pipe indexes run from 0 to the pipe count minus 1 under alternate 0; anything else gives
        // kErrorInvalidParameter.
        if (alternate != 0 || pipeIndex >= m_device->m_pipes.size()) {
            return kErrorInvalidParameter;
        }
        pipe = m_device->m_pipes[pipeIndex];
        return kErrorSuccess;
    }

    // The value is stored, replacing any earlier one for this pipe and policy, even on an
    // unplugged device, which still reports kErrorBadCommand.
    UsbError setPipePolicy(std::uint8_t pipeId, PipePolicy policy, std::uint32_t value) override
    {
        std::lock_guard lock(m_device->m_mutex);
        const auto key = static_cast<std::uint16_t>(pipeId << 8 | static_cast<std::uint8_t>(policy));
        std::erase_if(m_device->m_policies, [key](const auto& entry) { return entry.first == key; });
        m_device->m_policies.emplace_back(key, value);
        return m_device->m_plugged ? kErrorSuccess : kErrorBadCommand;
    }

    Transfer controlTransfer(const SetupPacket& setup, std::span<std::uint8_t> data) override
    {
        std::lock_guard lock(m_device->m_mutex);
        // The data span is cut to setup.length: a 64-byte buffer with length 8 hands the script 8
        // bytes.
        return m_device->vendorRequest(setup, data.first(std::min<std::size_t>(data.size(), setup.length)));
    }

    // Clears a halt on any pipe. Each call counts as a reset; haltsCleared grows only when a halt
    // was set.
    UsbError resetPipe(std::uint8_t /*pipeId*/) override
    {
        std::lock_guard lock(m_device->m_mutex);
        if (!m_device->m_plugged) {
            return kErrorBadCommand;
        }
        ++m_device->m_pipeResets;
        m_device->m_haltsCleared += m_device->m_halted ? 1 : 0;
        m_device->m_halted = false;
        return kErrorSuccess;
    }

    // Drops pending reads and undelivered completions without ending them, whether plugged or not.
    UsbError abortPipe(std::uint8_t /*pipeId*/) override
    {
        std::lock_guard lock(m_device->m_mutex);
        m_device->m_pending.clear();
        m_device->m_completions.clear();
        return kErrorSuccess;
    }

    Transfer deviceIoControl(std::uint32_t code, std::span<const std::uint8_t> input,
                             std::span<std::uint8_t> output) override
    {
        std::lock_guard lock(m_device->m_mutex);
        // Every input is logged, including ones rejected below.
        m_device->m_ioControls.emplace_back(input.begin(), input.end());
        if (code == kIoControlGetDescriptor) {
            return copyDescriptor(output);
        }
        if (code != kIoControlVendorRequest || input.size() < kIoControlHeaderLength) {
            return {kErrorInvalidParameter, 0};
        }
        // The header holds request (low byte kept) at offset 0, value at 2 and index at 4, each
        // little-endian.
        SetupPacket setup{kVendorOut, static_cast<std::uint8_t>(readLe16(input, 0)), readLe16(input, 2),
                          readLe16(input, 4), 0};
        // With an output buffer the request becomes an IN request of that size; otherwise an OUT
        // request whose data is the input after the header, reported with length 0.
        if (!output.empty()) {
            setup.requestType = kVendorIn;
            setup.length = static_cast<std::uint16_t>(output.size());
            return m_device->vendorRequest(setup, output);
        }
        std::vector<std::uint8_t> data(input.begin() + kIoControlHeaderLength, input.end());
        setup.length = static_cast<std::uint16_t>(data.size());
        const Transfer result = m_device->vendorRequest(setup, data);
        return {result.error, 0};
    }

    // A halted pipe refuses reads with kErrorGenFailure until resetPipe.
    Transfer submitRead(std::uint8_t /*pipeId*/, std::uint32_t tag, std::span<std::uint8_t> buffer) override
    {
        std::lock_guard lock(m_device->m_mutex);
        if (const UsbError error = m_device->stepError(FakeStep::SubmitRead)) {
            return {error, 0};
        }
        if (m_device->m_halted) {
            return {kErrorGenFailure, 0};
        }
        // A read finishes at once only when no other read waits and the oldest feed succeeded, so
        // order is kept and errors arrive only as completions. Otherwise the read is queued and
        // reported kErrorIoPending, and may still complete within this call if a feed is already
        // queued.
        if (m_device->m_pending.empty() && !m_device->m_feeds.empty() &&
            m_device->m_feeds.front().error == kErrorSuccess) {
            // Data already waiting: the read finishes at once, as an overlapped read can.
            auto block = std::move(m_device->m_feeds.front().bytes);
            m_device->m_feeds.pop_front();
            const std::size_t length = std::min(block.size(), buffer.size());
            std::copy_n(block.begin(), length, buffer.begin());
            return {kErrorSuccess, length};
        }
        m_device->m_pending.push_back({tag, buffer});
        m_device->completeReads();
        return {kErrorIoPending, 0};
    }

    // A scripted WaitRead failure applies only while plugged, so after unplug the kErrorBadCommand
    // completions still arrive. Without a completion at timeout or after wake() an empty Wait is
    // returned; clearing m_woken makes one wake end one wait, and a wake before the wait ends the
    // next one at once. Otherwise the oldest completion is popped.
    Wait waitRead(std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(m_device->m_mutex);
        if (const UsbError error = m_device->stepError(FakeStep::WaitRead); error && m_device->m_plugged) {
            return {std::nullopt, error};
        }
        m_device->m_changed.wait_for(lock, timeout,
                                     [&] { return !m_device->m_completions.empty() || m_device->m_woken; });
        m_device->m_woken = false;
        if (m_device->m_completions.empty()) {
            return {};
        }
        const ReadCompletion completion = m_device->m_completions.front();
        m_device->m_completions.pop_front();
        return {completion, kErrorSuccess};
    }

    void wake() override
    {
        std::lock_guard lock(m_device->m_mutex);
        m_device->m_woken = true;
        m_device->m_changed.notify_all();
    }

private:
    // Called with m_mutex held. A scripted Descriptor failure or an unplugged device fails it;
    // else the descriptor is copied up to the buffer's size and that length reported.
    Transfer copyDescriptor(std::span<std::uint8_t> buffer)
    {
        if (const UsbError error = m_device->stepError(FakeStep::Descriptor)) {
            return {error, 0};
        }
        const std::size_t length = std::min(buffer.size(), m_device->m_descriptor.size());
        std::copy_n(m_device->m_descriptor.begin(), length, buffer.begin());
        return {kErrorSuccess, length};
    }

    std::shared_ptr<FakeUsbDevice> m_device;
};

// The device lives in a shared_ptr the transport keeps, so the returned reference stays valid as
// more devices are added.
FakeUsbDevice& FakeUsbTransport::plug(std::string path, UsbId id)
{
    std::lock_guard lock(m_mutex);
    m_devices.push_back(std::make_shared<FakeUsbDevice>(std::move(path), id));
    return *m_devices.back();
}

void FakeUsbTransport::setEnumerationFails(bool fails)
{
    std::lock_guard lock(m_mutex);
    m_enumerationFails = fails;
}

// Lists the plugged devices whose id is among the class's ids. The transport mutex is taken before
// each device's, the same order open uses.
Result<std::vector<DeviceInterface>> FakeUsbTransport::enumerate(InterfaceClass interfaceClass)
{
    std::lock_guard lock(m_mutex);
    if (m_enumerationFails) {
        return Error{E_FAIL, "the fake bus cannot be listed"};
    }
    const auto ids = idsOfClass(interfaceClass);
    std::vector<DeviceInterface> found;
    for (const auto& device : m_devices) {
        if (device->isPlugged() && std::ranges::find(ids, device->id()) != ids.end()) {
            found.push_back({device->path(), device->id()});
        }
    }
    return found;
}

// Finds the first device with the same path; an unplugged one counts as absent and gives
// kErrorFileNotFound. A scripted Open failure comes before the sharing check, where a busy or
// already-open device gives kErrorSharingViolation. Opening clears any halt and discards blocks
// fed before it.
UsbTransport::Opened FakeUsbTransport::open(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    for (const auto& device : m_devices) {
        if (!samePath(device->path(), path)) {
            continue;
        }
        std::lock_guard deviceLock(device->m_mutex);
        if (!device->m_plugged) {
            break;
        }
        if (const UsbError error = device->stepError(FakeStep::Open)) {
            return {nullptr, error};
        }
        if (device->m_busy || device->m_open) {
            return {nullptr, kErrorSharingViolation};
        }
        device->m_open = true;
        device->m_halted = false;
        device->m_feeds.clear();
        return {std::make_unique<FakeUsbConnection>(device), kErrorSuccess};
    }
    return {nullptr, kErrorFileNotFound};
}

} // namespace platform::usb
