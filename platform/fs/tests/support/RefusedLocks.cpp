#include "platform/fs/tests/support/RefusedLocks.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>

namespace platform::fs::testing {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kArchitecture = 0;
#endif

/// The flag that makes an open unnamed, without the O_DIRECTORY that O_TMPFILE carries beside it.
constexpr std::uint32_t kUnnamed = O_TMPFILE & ~O_DIRECTORY;

std::string refuseLocksOnThisThread(int lockError)
{
    if (kArchitecture == 0) {
        return "no seccomp filter is written for this architecture";
    }
    const auto errorAnswer = [](int error) {
        return static_cast<std::uint32_t>(SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA));
    };
    // The flags of openat are its third argument; its low half is at the argument's address on little-endian
    // machines, which both architectures above are.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, errorAnswer(lockError)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, errorAnswer(EOPNOTSUPP)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // Without flags the filter binds the calling thread only; no_new_privs is the thread's own as well.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
        return std::string("cannot install a seccomp filter: ") + std::strerror(errno);
    }
    return {};
}

} // namespace

std::string runWithRefusedLocks(int lockError, const std::function<void()>& body)
{
    std::string failure;
    std::thread thread([&] {
        failure = refuseLocksOnThisThread(lockError);
        if (failure.empty()) {
            body();
        }
    });
    thread.join();
    return failure;
}

} // namespace platform::fs::testing
