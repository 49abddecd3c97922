/*
 * Runs the simulator program under unshare in a mount namespace of its own, where /dev/shm is a 4
 * KiB tmpfs that a filler file has already taken up. It then checks that the program exits with
 * status 1 and names the full folder on its standard error. The test skips without root, and also
 * when the script exits with kNoMount because the mount was refused.
 */
#include "platform/fs/tests/support/ChildProcess.h"
#include "platform/fs/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string textOf(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ProgramTest, AFullSharedMemoryFolderIsToldAndEndsTheSimulator)
{
    // Both mount and unshare --mount need root; an unprivileged run cannot build the setup at all.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a full memory file system over /dev/shm needs root";
    }
    platform::fs::testing::TemporaryFolder folder;
    // In a mount namespace of its own, /dev/shm becomes one page of memory, and that page is taken. A simulator
    // that would run on is stopped after a minute.
    constexpr int kNoMount = 77;
    // sh -c takes the argument after the script as $0, so "$0" is SENSORSIM_PROGRAM; standard
    // input is /dev/null so the simulator reads nothing from the test.
    const std::string script = "mount -t tmpfs -o size=4k tmpfs /dev/shm || exit " + std::to_string(kNoMount) +
                               "\nhead -c 4096 /dev/zero >/dev/shm/filler\n"
                               "exec timeout 60 \"$0\" 306 7 </dev/null";
    const pid_t simulator =
        platform::fs::testing::startProgram("/usr/bin/unshare", {"--mount", "/bin/sh", "-c", script, SENSORSIM_PROGRAM},
                                            {}, {{1, folder / "out"}, {2, folder / "err"}});
    ASSERT_GT(simulator, 0);
    int status = 0;
    ASSERT_EQ(simulator, ::waitpid(simulator, &status, 0));
    const std::string told = textOf(folder / "err");
    // WTERMSIG means something only when the child was signalled; the message still carries the
    // captured error text.
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status) << "\n" << told;
    if (WEXITSTATUS(status) == kNoMount) {
        GTEST_SKIP() << "no mount namespace here: " << told;
    }
    EXPECT_EQ(1, WEXITSTATUS(status)) << told;
    EXPECT_NE(std::string::npos, told.find("sensorsim: /dev/shm is full: no room for the virtual modem lines")) << told;
}

} // namespace
