#include "platform/kernel/SharedPage.h"

#include "platform/com/ErrorText.h"
#include "platform/kernel/MappedBacking.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::kernel {

namespace {

Error openError(int error, const std::filesystem::path& path)
{
    return Error{error == ENOENT ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED,
                 "cannot open shared page " + path.string() + ": " + com::errorText(error)};
}

/// Reserves the page's memory before it is mapped.
Status back(int fd, const std::filesystem::path& path)
{
    return backMapping(fd, SharedPage::kSize, path, "the shared page");
}

/// The owner's descriptor of the page, made when missing; `made` tells whether this call made the file.
int openOwned(const std::filesystem::path& path, bool& made)
{
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
        const int created = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (created >= 0 || errno != EEXIST) {
            made = created >= 0;
            return created;
        }
    }
}

/// A reader's descriptor of a page of at least the page's size with memory behind every byte. An older owner
/// sized its page without reserving it; such a page is reserved here, which changes none of its bytes.
Result<int> openBacked(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return openError(errno, path);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return openError(error, path);
    }
    if (status.st_size < static_cast<off_t>(SharedPage::kSize)) {
        ::close(fd);
        return Error{STG_E_INVALIDHEADER, "shared page " + path.string() + " is shorter than a page"};
    }
    if (status.st_blocks * 512 >= static_cast<blkcnt_t>(SharedPage::kSize)) {
        return fd;
    }
    const int writable = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (writable < 0) {
        const int error = errno;
        ::close(fd);
        return openError(error, path);
    }
    const Status backed = back(writable, path);
    ::close(writable);
    if (!backed) {
        ::close(fd);
        return backed.error();
    }
    return fd;
}

} // namespace

Result<SharedPage> SharedPage::open(const std::filesystem::path& path, PageAccess access)
{
    const bool writable = access == PageAccess::ReadWrite;
    int fd = -1;
    if (writable) {
        bool made = false;
        fd = openOwned(path, made);
        if (fd < 0) {
            return openError(errno, path);
        }
        if (const Status backed = back(fd, path); !backed) {
            ::close(fd);
            if (made) {
                ::unlink(path.c_str()); // Nobody else can have used a page that was never backed.
            }
            return backed.error();
        }
    } else {
        auto opened = openBacked(path);
        if (!opened) {
            return opened.error();
        }
        fd = *opened;
    }
    void* data = ::mmap(nullptr, kSize, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd); // The mapping keeps the file.
    if (data == MAP_FAILED) {
        return Error{E_OUTOFMEMORY, "cannot map shared page " + path.string() + ": " + com::errorText(errno)};
    }
    return SharedPage(static_cast<std::uint8_t*>(data));
}

SharedPage::SharedPage(SharedPage&& other) noexcept : m_data(std::exchange(other.m_data, nullptr)) {}

SharedPage& SharedPage::operator=(SharedPage&& other) noexcept
{
    std::swap(m_data, other.m_data);
    return *this;
}

SharedPage::~SharedPage()
{
    if (m_data != nullptr) {
        ::munmap(m_data, kSize);
    }
}

} // namespace platform::kernel
