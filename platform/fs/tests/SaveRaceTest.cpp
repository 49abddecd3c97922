/*
 * Runs the separate save-loop program in races that a single process cannot stage: against SIGKILL
 * at random moments, against a second writer in a pid namespace of its own, and against a second
 * writer through another FUSE mount of the same folder. Each race checks that the file holds one
 * whole generation of save-loop content and that clearing leftovers never fails another writer's
 * save. The helpers read a file's text, poll it for a change and reap a child's exit status;
 * TwoMounts mounts one folder twice and records why it could not.
 */
#include "platform/fs/AtomicWrite.h"

#include "platform/fs/tests/support/ChildProcess.h"
#include "platform/fs/tests/support/SaveLoop.h"
#include "platform/fs/tests/support/TemporaryFolder.h"
#include "platform/testing/Matchers.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform::fs;
using platform::fs::testing::holdsWholeSaveLoopContent;
using platform::fs::testing::savedGeneration;
using platform::fs::testing::saveLoopContent;
using platform::fs::testing::TemporaryFolder;

namespace {

using namespace std::chrono_literals;

std::string textOf(const std::filesystem::path& path)
{
    std::stringstream text;
    // A file that cannot be opened reads as an empty string.
    text << std::ifstream(path).rdbuf();
    return text.str();
}

/// Waits (bounded) until `file` differs from `before`: the save loop is saving.
bool changes(const std::filesystem::path& file, const std::string& before)
{
    // Polls up to 20000 times, sleeping 1 ms between reads, so it waits at least 20 seconds before
    // giving up.
    for (int waited = 0; waited < 20000; ++waited) {
        if (textOf(file) != before) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

int exitStatus(pid_t pid)
{
    int status = 0;
    // Any end other than a normal exit, such as a SIGKILL, gives -1.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// One folder mounted twice through FUSE by bindfs, as two lane PCs each mount one network folder: a lock taken
/// through one mount does not show through the other, and neither makes unnamed files. Root only; unmounted on
/// destruction.
class TwoMounts {
public:
    // Nothing here fails the test: each missing requirement only records a skip reason, which the
    // test checks before using the mounts.
    explicit TwoMounts(const TemporaryFolder& folder)
        : m_shared(folder / "shared"), m_mounts{folder / "a", folder / "b"}
    {
        constexpr const char* kBindfs = "/usr/bin/bindfs";
        if (::geteuid() != 0) {
            m_skipReason = "mounting through FUSE needs root";
        } else if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_skipReason = std::string("no usable /dev/fuse: ") + std::strerror(errno);
        } else if (::access(kBindfs, X_OK) != 0) {
            m_skipReason = "bindfs is not installed (scripts/deps.sh installs it)";
        }
        std::filesystem::create_directory(m_shared);
        // Stops at the first mount that fails; m_mounted records which mounts succeeded, so the
        // destructor detaches only those.
        for (int i = 0; i < 2 && m_skipReason.empty(); ++i) {
            std::filesystem::create_directory(m_mounts[i]);
            const pid_t bindfs = platform::fs::testing::startProgram(kBindfs, {m_shared.string(), m_mounts[i].string()},
                                                                     {}, {{2, folder / "bindfs.err"}});
            // bindfs's exit status decides whether the mount worked, and its stderr, sent to
            // bindfs.err, becomes the skip reason.
            if (exitStatus(bindfs) != 0) {
                m_skipReason = "bindfs cannot mount here: " + textOf(folder / "bindfs.err");
                break;
            }
            m_mounted[i] = true;
        }
    }
    TwoMounts(const TwoMounts&) = delete;
    TwoMounts& operator=(const TwoMounts&) = delete;
    ~TwoMounts()
    {
        for (int i = 0; i < 2; ++i) {
            if (m_mounted[i]) {
                ::umount2(m_mounts[i].c_str(), MNT_DETACH); // bindfs ends with its mount.
            }
        }
    }

    const std::string& skipReason() const { return m_skipReason; }
    const std::filesystem::path& shared() const { return m_shared; }
    const std::filesystem::path& mount(int i) const { return m_mounts[i]; }

private:
    std::filesystem::path m_shared;
    std::filesystem::path m_mounts[2];
    bool m_mounted[2] = {false, false};
    std::string m_skipReason;
};

TEST(SaveRaceTest, KilledSavesLeaveTheFileWholeAndTheNextSaveClearsWhatTheyLeft)
{
    TemporaryFolder folder;
    const auto file = folder / "practice.talvo";
    ASSERT_THAT(writeFileAtomically(file, saveLoopContent(0), WriteMode::Replace), IsOk());
    // A fixed seed makes the delays before each kill the same on every run.
    std::mt19937 random(55);
    int leftBehind = 0;
    for (int kill = 0; kill < 30; ++kill) {
        // Even kills hit named saves and odd kills hit unnamed ones.
        const std::string kind = kill % 2 == 0 ? "named" : "unnamed";
        SCOPED_TRACE("kill " + std::to_string(kill) + " of a " + kind + " save");
        const std::string before = textOf(file);
        const pid_t writer = platform::fs::testing::startProgram(SAVE_LOOP_PROGRAM, {file.string(), "60", kind}, {},
                                                                 {{1, "/dev/null"}, {2, "/dev/null"}});
        ASSERT_GT(writer, 0);
        // Waits until the file changes, so the kill lands while the loop is saving and not while
        // it is starting.
        EXPECT_TRUE(changes(file, before));
        // A random delay of up to 5 ms moves the kill to different stages of a save.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
        ASSERT_EQ(0, ::kill(writer, SIGKILL));
        // The writer must have died of the signal, not exited by itself.
        ASSERT_EQ(-1, exitStatus(writer));
        EXPECT_TRUE(holdsWholeSaveLoopContent(file));
        // Counts the kills that left a temporary name in the folder; at least one must, or the
        // clean-up below would not be tested.
        leftBehind += folder.names().size() > 1 ? 1 : 0;
    }
    EXPECT_GT(leftBehind, 0) << "no kill came while a temporary file had a name";
    for (const std::string& name : folder.names()) {
        if (name != "practice.talvo") {
            // Ages each leftover past the rest of any save, so that the next save's clean-up takes
            // it.
            ASSERT_TRUE(platform::fs::testing::setChangedAt(folder / name, -2h)); // Older than any save.
        }
    }
    ASSERT_THAT(writeFileAtomically(file, saveLoopContent(1), WriteMode::Replace), IsOk());
    // Only the target is left: that one save cleared every leftover of the 30 kills.
    EXPECT_EQ(std::vector<std::string>{"practice.talvo"}, folder.names());
}

TEST(SaveRaceTest, TwoWritersInTwoPidNamespacesNeverFailEachOther)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a pid namespace of its own needs root";
    }
    TemporaryFolder folder;
    // Each writer runs behind a shell in a namespace of its own, under a process id that in the other's namespace
    // names no process (a short-lived program takes one more id in the second).
    const std::string shells[] = {"\"$0\" \"$@\"; exit $?", "/bin/true; \"$0\" \"$@\"; exit $?"};
    pid_t writers[2];
    for (int i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "ann.talvo" : "bob.talvo";
        writers[i] = platform::fs::testing::startProgram(
            "/usr/bin/unshare",
            {"--pid", "--fork", "/bin/sh", "-c", shells[i], SAVE_LOOP_PROGRAM, (folder / name).string(), "15", "named"},
            {}, {{1, folder / (name + ".out")}, {2, folder / (name + ".err")}});
        ASSERT_GT(writers[i], 0);
    }
    for (const pid_t writer : writers) {
        EXPECT_EQ(0, exitStatus(writer));
    }
    for (const std::string name : {"ann.talvo", "bob.talvo"}) {
        SCOPED_TRACE(textOf(folder / (name + ".out")) + textOf(folder / (name + ".err")));
        // Each writer's report must show that none of its saves failed while the other one was
        // saving in the same folder.
        EXPECT_NE(std::string::npos, textOf(folder / (name + ".out")).find(" saves, 0 failed"));
        EXPECT_TRUE(holdsWholeSaveLoopContent(folder / name));
    }
}

TEST(SaveRaceTest, TwoMountsOfOneFolderNeverFailEachOthersSaves)
{
    TemporaryFolder folder;
    TwoMounts mounts(folder);
    if (!mounts.skipReason().empty()) {
        GTEST_SKIP() << mounts.skipReason();
    }
    // Each save's clean-up lists the folder through its own mount and finds the other writer's temporary files.
    const std::string names[] = {"ann.talvo", "bob.talvo"};
    pid_t writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i] = platform::fs::testing::startProgram(
            SAVE_LOOP_PROGRAM, {(mounts.mount(i) / names[i]).string(), "10", "unnamed"}, {},
            {{1, folder / (names[i] + ".out")}, {2, folder / (names[i] + ".err")}});
        ASSERT_GT(writers[i], 0);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0, exitStatus(writers[i]));
        const std::string report = textOf(folder / (names[i] + ".out"));
        SCOPED_TRACE(report + textOf(folder / (names[i] + ".err")));
        unsigned long long last = 0;
        // The last generation the writer reports must be the one read through the shared folder,
        // so that no later clean-up removed or replaced it.
        ASSERT_EQ(1, std::sscanf(report.c_str(), "%*u saves, 0 failed, last %llu", &last));
        EXPECT_EQ(last, savedGeneration(mounts.shared() / names[i]));
    }
}

} // namespace
