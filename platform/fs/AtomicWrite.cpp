#include "platform/fs/AtomicWrite.h"

#include "platform/fs/internal/ProtectedLinks.h"
#include "platform/fs/internal/SystemError.h"
#include "platform/fs/internal/TemporaryFile.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
namespace {

using internal::folderOf;
using internal::followLinks;
using internal::TemporaryFile;
using internal::TemporaryKind;
using internal::writeError;

Status writeAll(int descriptor, std::span<const std::uint8_t> bytes, const std::filesystem::path& target)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return writeError(errno, "cannot write", target);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

/// Replace keeps the permissions of the file it replaces.
Status adoptExistingPermissions(int descriptor, const std::filesystem::path& target)
{
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        return errno == ENOENT ? Status{} : writeError(errno, "cannot inspect", target);
    }
    if (S_ISREG(status.st_mode) && ::fchmod(descriptor, status.st_mode & 07777) != 0) {
        return writeError(errno, "cannot set the permissions of the temporary file of", target);
    }
    return {};
}

/// Makes the rename itself durable. Some file systems refuse fsync on a folder; the new content is in place
/// either way, so that is not a failure of the write.
void syncFolder(const std::filesystem::path& target)
{
    const int descriptor = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        (void)::fsync(descriptor); // See above.
        ::close(descriptor);
    }
}

/// Checks of a target whose links are already followed.
Status checkTarget(const std::filesystem::path& path, WriteMode mode)
{
    if (path.empty() || !path.has_filename()) {
        return Error{STG_E_INVALIDNAME, "no file name in '" + path.string() + "'"};
    }
    const std::filesystem::path folder = folderOf(path);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return writeError(errno, "cannot find the folder of", path);
    }
    if (!S_ISDIR(status.st_mode)) {
        return writeError(ENOTDIR, "cannot find the folder of", path);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return writeError(errno, "cannot write into the folder of", path);
    }
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? Status{} : writeError(errno, "cannot inspect", path);
    }
    if (mode == WriteMode::CreateOnly) {
        return writeError(EEXIST, "cannot create", path);
    }
    if (S_ISDIR(status.st_mode)) {
        return writeError(EISDIR, "cannot replace", path);
    }
    // As on Windows, the read-only attribute protects a file from being replaced.
    if (S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0) {
        return Error{STG_E_ACCESSDENIED, "cannot replace read-only file '" + path.string() + "'"};
    }
    return {};
}

/// What a replace or a create writes: the file at the end of a replaced link, the name itself for a create (a
/// link is a name that exists); the links of the folders on the way followed as the kernel would.
Result<std::filesystem::path> targetOf(const std::filesystem::path& path, WriteMode mode)
{
    if (!path.has_filename()) {
        return path; // checkTarget names the fault.
    }
    const Result<std::filesystem::path> folder = followLinks(folderOf(path));
    if (!folder) {
        return folder.error();
    }
    const std::filesystem::path named = *folder / path.filename();
    return mode == WriteMode::Replace ? followLinks(named) : Result<std::filesystem::path>(named);
}

/// Whether a marked file has not changed for longer than any save takes. Until then it may be a save in progress
/// whose lock this machine cannot see (two machines mounting one network folder each see only their own locks), or
/// one on a file system without locks. A clock that runs behind the file system's only makes a leftover wait longer.
bool outlivedAnySave(const struct stat& status)
{
    constexpr std::time_t kLongestSave = 60 * 60; // Seconds.
    return ::time(nullptr) - status.st_mtim.tv_sec > kLongestSave;
}

/// Removes `name` in the folder `folder` when it is what an interrupted save of ours left: a marked name of a
/// regular file of this user with one link, unchanged for longer than any save takes, whose lock no writer holds
/// (where the file system locks at all). The descriptor is opened without following a link and without waiting on
/// a FIFO, and the name must still be that file when it goes.
void removeIfInterrupted(int folder, const char* name)
{
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid() || named.st_nlink != 1 || !outlivedAnySave(named)) {
        return;
    }
    // Read and write: a network file system takes an exclusive lock only on a file open for writing.
    const int descriptor = ::openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) &&
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
        (void)::unlinkat(folder, name, 0); // Gone already is as good.
    }
    ::close(descriptor);
}

} // namespace

namespace internal {

Status writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, WriteMode mode,
                           TemporaryKind kind)
{
    const Result<std::filesystem::path> target = targetOf(path, mode);
    if (!target) {
        return target.error();
    }
    if (Status writable = checkTarget(*target, mode); !writable) {
        return writable;
    }
    auto file = TemporaryFile::create(*target, kind);
    if (!file) {
        return file.error();
    }
    const int descriptor = (*file)->descriptor();
    if (mode == WriteMode::Replace) {
        if (Status status = adoptExistingPermissions(descriptor, *target); !status) {
            return status;
        }
    }
    if (Status status = writeAll(descriptor, bytes, *target); !status) {
        return status;
    }
    if (::fsync(descriptor) != 0) {
        return writeError(errno, "cannot flush", *target);
    }
    const Status published =
        mode == WriteMode::Replace ? (*file)->publishReplacing(*target) : (*file)->publishNew(*target);
    if (!published) {
        return published;
    }
    file->reset();
    syncFolder(*target);
    removeInterruptedSaves(folderOf(*target));
    return {};
}

} // namespace internal

void removeInterruptedSaves(const std::filesystem::path& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) {
        return;
    }
    // Only marked names are looked at, so a folder of thousands of practices costs its listing and no more.
    while (const dirent* entry = ::readdir(listing)) {
        if (internal::isTemporaryName(entry->d_name)) {
            removeIfInterrupted(::dirfd(listing), entry->d_name);
        }
    }
    ::closedir(listing);
}

Status checkWritable(const std::filesystem::path& path, WriteMode mode)
{
    const Result<std::filesystem::path> target = targetOf(path, mode);
    return target ? checkTarget(*target, mode) : Status(target.error());
}

Status writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, WriteMode mode)
{
    return internal::writeFileAtomically(path, bytes, mode, TemporaryKind::Unnamed);
}

} // namespace platform::fs
