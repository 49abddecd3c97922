/*
 * Reads regular files whole, up to a limit, or at chosen offsets. openRegularFile opens the path
 * without blocking and refuses anything that is not a regular file. readUpTo uses it to fill a
 * growing buffer until end of file or the limit. RandomAccessFile::open keeps the descriptor and
 * the size seen at open, for later pread calls. System errors go through systemError with Read
 * access, so an errno it does not map becomes STG_E_READFAULT.
 */
#include "platform/fs/ReadFile.h"

#include "platform/fs/internal/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::fs {
namespace {

Error readError(int error, std::string_view operation, const std::filesystem::path& path)
{
    return internal::systemError(error, operation, path, internal::Access::Read);
}

/// A regular file open for reading and its status.
Result<RandomAccessFile> openRegularFile(const std::filesystem::path& path, struct stat& status)
{
    // Non-blocking, so a named pipe is refused below instead of waiting for a writer; a regular file ignores it.
    RandomAccessFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), 0);
    if (file.descriptor() < 0) {
        return readError(errno, "cannot open", path);
    }
    if (::fstat(file.descriptor(), &status) != 0) {
        return readError(errno, "cannot inspect", path);
    }
    if (!S_ISREG(status.st_mode)) {
        return Error{STG_E_ACCESSDENIED, path.string() + " is not a regular file"};
    }
    return file;
}

/// At most `limit` bytes; with `refuseLonger`, a file longer than that is refused before anything is allocated.
Result<std::vector<std::uint8_t>> readUpTo(const std::filesystem::path& path, std::size_t limit, bool refuseLonger)
{
    struct stat status {};
    auto opened = openRegularFile(path, status);
    if (!opened) {
        return opened.error();
    }
    const RandomAccessFile& file = *opened;
    // The size checked is the one fstat saw at open. For example, limit 1000 and a 1500-byte file
    // is refused before any buffer is allocated; a file that grows later is still cut at the limit
    // by the loop below.
    if (refuseLonger && static_cast<std::uint64_t>(status.st_size) > limit) {
        return Error{STG_E_INSUFFICIENTMEMORY, path.string() + " is " + std::to_string(status.st_size) +
                                                   " bytes, more than the " + std::to_string(limit) +
                                                   " bytes it may have"};
    }
    std::vector<std::uint8_t> bytes;
    // The buffer starts at the size seen at open, capped at the limit: readFileStart with limit
    // 100 on a 10-byte file allocates 10 bytes first.
    const auto expected = std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), limit);
    if (expected > bytes.max_size()) {
        return Error{STG_E_INSUFFICIENTMEMORY, path.string() + " is too large to read"};
    }
    bytes.resize(static_cast<std::size_t>(expected));
    std::size_t filled = 0;
    // The file may shrink or grow while we read; what read() gives until the end is the content.
    while (filled < limit) {
        // A full buffer below the limit grows by 4096 bytes, never past the limit, so a file that
        // grew since fstat is still read. A file of exactly its fstat size costs one more read,
        // which returns 0 and ends the loop.
        if (filled == bytes.size()) {
            bytes.resize(std::min(bytes.size() + 4096, limit));
        }
        const ssize_t count = ::read(file.descriptor(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return readError(errno, "cannot read", path);
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    // Trims to the bytes actually read, so a file that shrank while being read gives a shorter
    // vector.
    bytes.resize(filled);
    return bytes;
}

} // namespace

// The source is left at -1, so its destructor closes nothing.
RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_size(other.m_size)
{
}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept
{
    // Swapping hands this object's former descriptor to `other`, whose destructor then closes it.
    std::swap(m_descriptor, other.m_descriptor);
    std::swap(m_size, other.m_size);
    return *this;
}

RandomAccessFile::~RandomAccessFile()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

Result<RandomAccessFile> RandomAccessFile::open(const std::filesystem::path& path)
{
    struct stat status {};
    auto opened = openRegularFile(path, status);
    if (opened) {
        // openRegularFile built the file with size 0; the real size is set only on success.
        opened->m_size = static_cast<std::uint64_t>(status.st_size);
    }
    return opened;
}

Result<std::size_t> RandomAccessFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    std::size_t filled = 0;
    // pread may return fewer bytes than asked, so the loop reads again at offset + filled. A
    // return of 0 is end of file and gives a short count: with size 100, offset 90 and 20 bytes
    // asked, the result is 10.
    while (filled < out.size()) {
        const ssize_t count =
            ::pread(m_descriptor, out.data() + filled, out.size() - filled, static_cast<off_t>(offset + filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return Error{STG_E_READFAULT, "cannot read at offset " + std::to_string(offset)};
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    return filled;
}

Result<std::vector<std::uint8_t>> readFileStart(const std::filesystem::path& path, std::size_t limit)
{
    return readUpTo(path, limit, /*refuseLonger=*/false);
}

Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path)
{
    // With the largest size_t as limit, only end of file stops the read.
    return readUpTo(path, std::numeric_limits<std::size_t>::max(), /*refuseLonger=*/false);
}

Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path, std::size_t limit)
{
    // The only entry that refuses a file longer than the limit instead of cutting it.
    return readUpTo(path, limit, /*refuseLonger=*/true);
}

} // namespace platform::fs
