#include "platform/kernel/SignalPipe.h"

#include "platform/com/ErrorText.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::kernel {

namespace {

/// The write end, for the handler: a lock-free atomic is safe to read there.
std::atomic<int> s_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

extern "C" void noteSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a note that a signal came.
    [[maybe_unused]] const ssize_t written = ::write(s_writeEnd.load(), &byte, 1);
    errno = saved;
}

} // namespace

Result<std::unique_ptr<SignalPipe>> SignalPipe::catchSignals(std::initializer_list<int> numbers)
{
    assert(s_writeEnd.load() < 0 && "one signal pipe at a time");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return Error{E_FAIL, "no pipe for signals: " + com::errorText(errno)};
    }
    std::unique_ptr<SignalPipe> pipe(new SignalPipe(ends[0], ends[1]));
    s_writeEnd.store(ends[1]);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : numbers) {
        struct sigaction previous {};
        if (::sigaction(signal, &action, &previous) == 0) {
            pipe->m_previous.emplace_back(signal, previous);
        }
    }
    return pipe;
}

SignalPipe::~SignalPipe()
{
    for (const auto& [signal, previous] : m_previous) {
        (void)::sigaction(signal, &previous, nullptr); // Puts back what it took, which cannot fail.
    }
    s_writeEnd.store(-1);
    ::close(m_readEnd);
    ::close(m_writeEnd);
}

bool SignalPipe::drain()
{
    bool caught = false;
    char notes[64];
    while (::read(m_readEnd, notes, sizeof notes) > 0) {
        caught = true;
    }
    return caught;
}

} // namespace platform::kernel
