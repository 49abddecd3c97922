/*
 * Checks that each caught signal makes the pipe's read end readable until drained, that the
 * handler keeps errno when the pipe is full, and that destroying the pipe restores each earlier
 * handler.
 */
#include "platform/kernel/SignalPipe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>

namespace platform::kernel {
namespace {

bool readable(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    // A zero timeout makes this a check, not a wait.
    return ::poll(&watched, 1, 0) == 1;
}

sighandler_t handlerOf(int signal)
{
    struct sigaction current {};
    EXPECT_EQ(0, ::sigaction(signal, nullptr, &current));
    return current.sa_handler;
}

TEST(SignalPipeTest, CaughtSignalsAreReadFromThePipeAndTheEarlierHandlersComeBack)
{
    // Ignoring SIGUSR1 first lets the end tell its restored SIG_IGN apart from SIGUSR2's SIG_DFL.
    std::signal(SIGUSR1, SIG_IGN);
    auto pipe = SignalPipe::catchSignals({SIGUSR1, SIGUSR2});
    ASSERT_TRUE(pipe.hasValue()) << pipe.error().detail;
    const int readEnd = (*pipe)->readEnd();
    for (const int signal : {SIGUSR1, SIGUSR2}) {
        SCOPED_TRACE(signal);
        EXPECT_FALSE(readable(readEnd));
        ASSERT_EQ(0, ::raise(signal));
        EXPECT_TRUE(readable(readEnd));
        EXPECT_TRUE((*pipe)->drain());
        EXPECT_FALSE((*pipe)->drain());
    }

    // A signal that meets a full pipe leaves errno as the interrupted code had it.
    ASSERT_EQ(4096, ::fcntl(readEnd, F_SETPIPE_SZ, 4096));
    // One byte per signal fills the 4096-byte pipe, so the next handler's non-blocking write fails
    // and sets errno.
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(0, ::raise(SIGUSR2));
    }
    errno = EDOM;
    ASSERT_EQ(0, ::raise(SIGUSR2));
    EXPECT_EQ(EDOM, errno);
    EXPECT_TRUE((*pipe)->drain());

    // Replacing the held pointer with an error destroys the SignalPipe.
    pipe = Error{};
    EXPECT_EQ(SIG_IGN, handlerOf(SIGUSR1));
    EXPECT_EQ(SIG_DFL, handlerOf(SIGUSR2));
    std::signal(SIGUSR1, SIG_DFL);
}

} // namespace
} // namespace platform::kernel
