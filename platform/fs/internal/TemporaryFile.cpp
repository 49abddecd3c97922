#include "platform/fs/internal/TemporaryFile.h"

#include "platform/fs/internal/SystemError.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs::internal {
namespace {

constexpr std::size_t kRandomDigits = 16;
/// Name clashes of 64 random bits do not happen; the bound only keeps a broken random source from looping.
constexpr unsigned kAttempts = 16;

std::string randomDigits()
{
    std::array<unsigned char, kRandomDigits / 2> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        std::random_device device;
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(device());
        }
    }
    std::string digits;
    for (const unsigned char byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        digits += pair;
    }
    return digits;
}

std::filesystem::path temporaryName(const std::filesystem::path& target)
{
    // The leading dot hides the file from the catalog watcher and from listings. Only the start of the target's
    // name is kept (whole UTF-8 characters), so any name the folder takes leaves room for the rest.
    constexpr std::size_t kKeptBytes = 32;
    std::string kept = target.filename().string();
    if (kept.size() > kKeptBytes) {
        std::size_t end = kKeptBytes;
        while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80) {
            --end;
        }
        kept.resize(end);
    }
    return target.parent_path() / ("." + kept + std::string(kTemporaryMarker) + randomDigits());
}

/// The name through which the kernel links an unnamed file in.
std::string descriptorPath(int descriptor)
{
    return "/proc/self/fd/" + std::to_string(descriptor);
}

int linkDescriptor(int descriptor, const std::filesystem::path& name)
{
    return ::linkat(AT_FDCWD, descriptorPath(descriptor).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
}

/// Renames without replacing. Where the file system refuses renameat2 flags, a hard link gives the same
/// "fails if the name exists" guarantee.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return -1;
    }
    (void)::unlink(from.c_str()); // The content is in place; a leftover marked name goes with the next clean-up.
    return 0;
}

/// An unnamed file in `folder`, or -1 with errno. Without /proc it could not be linked in: EOPNOTSUPP then, as
/// from a file system that makes none.
int openUnnamed(const std::filesystem::path& folder)
{
    // 0666 lets the umask decide, as for any newly created file.
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return -1;
    }
    if (::faccessat(AT_FDCWD, descriptorPath(descriptor).c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
        ::close(descriptor);
        errno = EOPNOTSUPP;
        return -1;
    }
    return descriptor;
}

bool refusesUnnamed(int error)
{
    // EISDIR: a kernel that does not know O_TMPFILE opens the folder itself.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

/// Whether flock answers as a file system that has no locks at all: a save there goes on without one, and only
/// its age lets a clean-up take what it leaves.
bool hasNoLocks(int error)
{
    return error == EOPNOTSUPP || error == ENOSYS;
}

Error noFreeName(const std::filesystem::path& target)
{
    // Not EEXIST: a search for a free name of the target must not take this for its own name being taken.
    return Error{STG_E_WRITEFAULT, "no temporary name beside '" + target.string() + "' could be made and kept"};
}

/// Creates a marked name and takes its lock. A name whose lock is refused goes at once: until it has aged, nothing
/// could tell it from a save in progress. A clean-up whose clock runs far ahead of the file system's may take a new
/// name in the instant before its lock; then another is tried.
Result<int> openNamed(const std::filesystem::path& target, std::filesystem::path& name)
{
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        name = temporaryName(target);
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return writeError(errno, "cannot create a temporary file for", target);
        }
        const int refused = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 || hasNoLocks(errno) ? 0 : errno;
        struct stat status {};
        if (refused == 0 && ::fstat(descriptor, &status) == 0 && status.st_nlink > 0) {
            return descriptor;
        }
        if (refused != 0) {
            (void)::unlink(name.c_str()); // Made by us an instant ago; gone already is as good.
        }
        ::close(descriptor);
        if (refused != 0 && refused != EWOULDBLOCK && refused != EINTR) {
            return writeError(refused, "cannot lock the temporary file of", target);
        }
    }
    return noFreeName(target);
}

} // namespace

bool isTemporaryName(std::string_view name)
{
    const std::size_t tail = kTemporaryMarker.size() + kRandomDigits;
    if (name.size() < 2 + tail || name.front() != '.') {
        return false;
    }
    const std::string_view digits = name.substr(name.size() - kRandomDigits);
    return name.substr(name.size() - tail, kTemporaryMarker.size()) == kTemporaryMarker &&
           digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

TemporaryFile::TemporaryFile(int descriptor, std::filesystem::path name)
    : m_descriptor(descriptor), m_name(std::move(name))
{
}

TemporaryFile::~TemporaryFile()
{
    if (!m_name.empty()) {
        (void)::unlink(m_name.c_str()); // Ours and locked; gone already is as good.
    }
    ::close(m_descriptor);
}

Result<std::unique_ptr<TemporaryFile>> TemporaryFile::create(const std::filesystem::path& target, TemporaryKind kind)
{
    if (kind == TemporaryKind::Unnamed) {
        const int descriptor = openUnnamed(folderOf(target));
        if (descriptor >= 0) {
            // Held from the start, so the name it is linked in under is never free for a clean-up to take.
            (void)::flock(descriptor, LOCK_EX); // Nobody else can reach an unnamed file.
            return std::unique_ptr<TemporaryFile>(new TemporaryFile(descriptor, {}));
        }
        if (!refusesUnnamed(errno)) {
            return writeError(errno, "cannot create a temporary file for", target);
        }
    }
    std::filesystem::path name;
    const Result<int> descriptor = openNamed(target, name);
    if (!descriptor) {
        return descriptor.error();
    }
    return std::unique_ptr<TemporaryFile>(new TemporaryFile(*descriptor, std::move(name)));
}

Status TemporaryFile::linkIn(const std::filesystem::path& target)
{
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        std::filesystem::path name = temporaryName(target);
        if (linkDescriptor(m_descriptor, name) == 0) {
            m_name = std::move(name);
            return {};
        }
        if (errno != EEXIST) {
            return writeError(errno, "cannot link in the temporary file of", target);
        }
    }
    return noFreeName(target);
}

Status TemporaryFile::publishReplacing(const std::filesystem::path& target)
{
    if (m_name.empty()) {
        if (Status linked = linkIn(target); !linked) {
            return linked;
        }
    }
    if (::rename(m_name.c_str(), target.c_str()) != 0) {
        return writeError(errno, "cannot rename into", target);
    }
    m_name.clear();
    return {};
}

Status TemporaryFile::publishNew(const std::filesystem::path& target)
{
    const int published = m_name.empty() ? linkDescriptor(m_descriptor, target) : renameNoReplace(m_name, target);
    if (published != 0) {
        return writeError(errno, "cannot create", target);
    }
    m_name.clear();
    return {};
}

} // namespace platform::fs::internal
