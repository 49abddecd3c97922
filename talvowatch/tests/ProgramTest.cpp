/*
 * Runs the built watcher program as a child process and checks the results through the catalog
 * cache's reader and generation page. The child's home, runtime, cache and config folders all
 * point into a temporary folder. startWatcher builds the environment and an optional
 * standard-error redirect, exitCode reaps the child, and awaitCondition polls for up to a minute
 * because the watcher works on its own schedule. The tests cover a single watcher per user with a
 * clean SIGTERM stop, a catalog folder that only appears after start, and a full runtime or cache
 * folder that must end the watcher with a matching exit code.
 */
#include "talvowatch/tests/support/PracticeFile.h"

#include "catalogcache/CatalogReader.h"
#include "catalogcache/GenerationPage.h"
#include "catalogcache/WatcherExit.h"
#include "platform/com/Bstr.h"
#include "platform/fs/tests/support/ChildProcess.h"
#include "platform/fs/tests/support/FullFolder.h"
#include "platform/fs/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

/// Starts the watcher program with its folders in `home` (and its error output in `log`, when given); the pid, or
/// -1. The runtime and cache folders may lie elsewhere.
pid_t startWatcher(const std::filesystem::path& home, const std::filesystem::path& log = {},
                   const std::filesystem::path& runtime = {}, const std::filesystem::path& cache = {})
{
    // Every folder the watcher takes from the environment falls back to a folder under home when
    // not given, so no real user folder is touched. The offscreen platform lets the Qt program
    // start without a display.
    const std::vector<std::string> settings{
        "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + (runtime.empty() ? home / "run" : runtime).string(),
        "XDG_CACHE_HOME=" + (cache.empty() ? home / "cache" : cache).string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(), "QT_QPA_PLATFORM=offscreen"};
    std::vector<platform::fs::testing::ChildDescriptor> descriptors;
    if (!log.empty()) {
        // Descriptor 2 is standard error, so the log file holds the watcher's error output that
        // the tests search.
        descriptors.push_back({2, log});
    }
    return platform::fs::testing::startProgram(TALVOWATCH_PROGRAM, {}, settings, descriptors);
}

int exitCode(pid_t pid)
{
    int status = 0;
    // Gives the exit status only for a normal exit. A failed waitpid or a child ended by a signal,
    // as with SIGKILL below, gives -1. Waiting also reaps the child.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Polls until `done` holds (bounded).
template <typename Condition> bool awaitCondition(Condition done)
{
    // A condition never met costs the test one minute instead of hanging it. Checks run 20 ms
    // apart.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(ProgramTest, IndexesTheCatalogOncePerUserAndStopsCleanlyOnSigterm)
{
    platform::fs::testing::TemporaryFolder home;
    std::filesystem::create_directories(home / "Talvo catalog");
    ASSERT_TRUE(talvowatch::testsupport::writePractice(home / "Talvo catalog" / "a.talvo", {}).hasValue());
    // These are the cache file and the runtime folder that the watcher uses under the
    // XDG_CACHE_HOME and XDG_RUNTIME_DIR that startWatcher sets.
    const catalogcache::CatalogLocation location{home / "cache" / "talvo" / "talvowatch.tmp", home / "run" / "talvo"};
    const pid_t watcher = startWatcher(home.path(), home / "watcher.log");
    ASSERT_GT(watcher, 0);
    // The page may not exist yet, in which case open gives nothing. That counts as not yet ready,
    // and polling goes on.
    ASSERT_TRUE(awaitCondition([&] {
        auto page = catalogcache::GenerationPage::open(location.generationPage());
        return page && page->isReady();
    }));
    EXPECT_TRUE(catalogcache::CatalogReader::isWatcherReady(location));
    const auto reader = catalogcache::CatalogReader::create(location).value();
    // While indexing runs, refresh may fail or list nothing yet, so this polls until the one
    // practice written above is listed.
    EXPECT_TRUE(awaitCondition([&] { return reader->refresh() && reader->records().size() == 1; }));

    // A second watcher for the same home must find the first one running and exit with 0 by
    // itself, so exitCode returns without a kill.
    const pid_t second = startWatcher(home.path());
    ASSERT_GT(second, 0);
    EXPECT_EQ(0, exitCode(second));

    // A clean stop must end in exit code 0 and leave the ready state cleared, as both the page and
    // the reader are checked to show.
    ASSERT_EQ(0, kill(watcher, SIGTERM));
    EXPECT_EQ(0, exitCode(watcher));
    std::stringstream log;
    log << std::ifstream(home / "watcher.log").rdbuf();
    EXPECT_EQ(std::string::npos, log.str().find("no tray")) << log.str(); // The tray module was found and loaded.
    // The generation page outlives the watcher, but its ready flag is cleared.
    EXPECT_FALSE(catalogcache::GenerationPage::open(location.generationPage())->isReady());
    EXPECT_FALSE(catalogcache::CatalogReader::isWatcherReady(location));

    // A watcher that dies leaves its ready flag set, but not its instance lock.
    const pid_t killed = startWatcher(home.path());
    ASSERT_GT(killed, 0);
    ASSERT_TRUE(awaitCondition([&] { return catalogcache::CatalogReader::isWatcherReady(location); }));
    ASSERT_EQ(0, kill(killed, SIGKILL));
    // The child ended by a signal, so the WIFEXITED check in exitCode fails and gives -1.
    EXPECT_EQ(-1, exitCode(killed));
    EXPECT_TRUE(catalogcache::GenerationPage::open(location.generationPage())->isReady());
    // The page's flag alone would answer true here, so isWatcherReady must look at more than that
    // flag.
    EXPECT_FALSE(catalogcache::CatalogReader::isWatcherReady(location));
}

TEST(ProgramTest, ListsAPracticeSavedIntoACatalogFolderMadeAtStartOrLater)
{
    struct Case {
        const char* name;
        const char* folder;  // The machine's catalog folder under the home folder; null: the default.
        const char* blocker; // A file in the way of the folder, removed once the watcher runs.
    };
    // In the second case the config names media/disk/catalog, and a plain file called media stops
    // the watcher from making that folder. The folder therefore appears only when the test makes
    // it.
    for (const Case c : {Case{"made at start", nullptr, nullptr}, Case{"made later", "media/disk/catalog", "media"}}) {
        SCOPED_TRACE(c.name);
        platform::fs::testing::TemporaryFolder home;
        const std::filesystem::path catalog = home / (c.folder ? c.folder : "Talvo catalog");
        if (c.folder) {
            std::filesystem::create_directories(home / "config" / "talvo");
            // Written only for a non-default folder; its InstallDir2 value is the catalog path.
            platform::fs::testing::writeText(home / "config" / "talvo" / "machine.reg",
                                             "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Talvo]\n\"InstallDir2\"=\"" +
                                                 catalog.string() + "\"\n");
        }
        if (c.blocker) {
            platform::fs::testing::writeText(home / c.blocker, "");
        }
        const catalogcache::CatalogLocation location{home / "cache" / "talvo" / "talvowatch.tmp",
                                                     home / "run" / "talvo"};
        const pid_t watcher = startWatcher(home.path(), home / "watcher.log");
        ASSERT_GT(watcher, 0);
        ASSERT_TRUE(awaitCondition([&] { return catalogcache::CatalogReader::isWatcherReady(location); }));
        if (c.blocker) {
            // Waiting for this log line proves the watcher has tried and failed to make the
            // folder, so removing the blocker tests a folder made later rather than racing the
            // first attempt.
            ASSERT_TRUE(awaitCondition([&] {
                std::stringstream log;
                log << std::ifstream(home / "watcher.log").rdbuf();
                return log.str().find("Cannot make the catalog folder " + catalog.string()) != std::string::npos;
            }));
            std::filesystem::remove(home / c.blocker);
            std::filesystem::create_directories(catalog);
        } else {
            // In the default case the watcher makes "Talvo catalog" itself.
            EXPECT_TRUE(awaitCondition([&] { return std::filesystem::is_directory(catalog); }));
        }
        ASSERT_TRUE(talvowatch::testsupport::writePractice(catalog / "a.talvo", {}).hasValue());

        const auto reader = catalogcache::CatalogReader::create(location).value();
        EXPECT_TRUE(awaitCondition([&] {
            // Record paths are UTF-16, so the expected UTF-8 path is converted before comparing.
            return reader->refresh() && reader->records().size() == 1 &&
                   reader->records()[0].path == platform::com::utf8ToUtf16((catalog / "a.talvo").string());
        }));
        ASSERT_EQ(0, kill(watcher, SIGTERM));
        EXPECT_EQ(0, exitCode(watcher));
    }
}

TEST(ProgramTest, AFullRuntimeOrCacheFolderIsToldAndLeavesNoFileBehind)
{
    // FullFolder gives a folder with no room left. Where one cannot be had, the test is skipped
    // with the reason it gives.
    platform::fs::testing::FullFolder full;
    if (!full.skipReason().empty()) {
        GTEST_SKIP() << full.skipReason();
    }
    struct Case {
        const char* name;
        bool runtimeFull;
        catalogcache::WatcherExit exit;
        const char* left; // What would be left, in the full folder's "talvo".
    };
    // Each case makes either the runtime folder or the cache folder full and expects that case's
    // WatcherExit value as the exit code.
    for (const Case c : {Case{"runtime folder", true, catalogcache::WatcherExit::RuntimeFolderFull, "TALVOWATCHIM"},
                         Case{"cache folder", false, catalogcache::WatcherExit::CacheFolderFull, "talvowatch.tmp"}}) {
        SCOPED_TRACE(c.name);
        platform::fs::testing::TemporaryFolder home;
        // An empty path makes startWatcher use its default under home, so only one of the two
        // folders is full in each case.
        const pid_t watcher = startWatcher(home.path(), home / "watcher.log", c.runtimeFull ? full.path() : "",
                                           c.runtimeFull ? "" : full.path());
        ASSERT_GT(watcher, 0);
        EXPECT_EQ(static_cast<int>(c.exit), exitCode(watcher));
        std::stringstream log;
        log << std::ifstream(home / "watcher.log").rdbuf();
        EXPECT_NE(std::string::npos, log.str().find((full / "talvo").string() + " is full")) << log.str();
        // A file the watcher began in the full folder must not stay behind after the write fails.
        EXPECT_FALSE(std::filesystem::exists(full / "talvo" / c.left));
    }
}

} // namespace
