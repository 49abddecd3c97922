/*
 * Makes a temporary folder, mounts a 64 KiB tmpfs on it as root, then writes one file until the
 * file system refuses more. Each failing step stores a reason and stops, and the destructor undoes
 * only the steps that succeeded, through m_mounted and m_path.
 */
#include "platform/fs/tests/support/FullFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace platform::fs::testing {

FullFolder::FullFolder()
{
    if (::geteuid() != 0) {
        m_skipReason = "mounting a full memory file system needs root";
        return;
    }
    std::string name = (std::filesystem::temp_directory_path() / "talvo-full-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
        m_skipReason = std::string("no temporary folder: ") + std::strerror(errno);
        return;
    }
    // Set only once mkdtemp succeeded, so the destructor removes only a folder that was made.
    m_path = name;
    if (::mount("tmpfs", name.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
        m_skipReason = std::string("cannot mount a memory file system: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
    const int fd = ::open((m_path / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::vector<char> block(4096, 'x');
    // Starts at 1 only when the file opened; stops at the first write that returns 0 or -1.
    for (ssize_t written = fd >= 0 ? 1 : 0; written > 0;) {
        written = ::write(fd, block.data(), block.size()); // Until the file system is full.
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

FullFolder::~FullFolder()
{
    if (m_mounted) {
        ::umount2(m_path.c_str(), MNT_DETACH);
    }
    if (!m_path.empty()) {
        ::rmdir(m_path.c_str());
    }
}

} // namespace platform::fs::testing
