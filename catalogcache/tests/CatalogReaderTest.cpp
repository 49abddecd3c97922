/*
 * Tests CatalogReader against the files it reads: the generation page and the cache file. The
 * CacheFolder fixture supplies location(), openCache() and page(). One test checks that refresh
 * rebuilds only when something moved. Another forces failures and checks that the reader's last
 * records survive them. A fuzz test flips and truncates cache bytes for both the reader and the
 * watcher. Two tests fork a child and trade single bytes over pipes to check the SwmrgGuard lock
 * between a writer and a reader in separate processes.
 */
#include "catalogcache/CatalogReader.h"

#include "catalogcache/CatalogCache.h"
#include "catalogcache/tests/support/CacheFolder.h"

#include "catalogcache/tests/support/Records.h"
#include "platform/fs/tests/support/FullFolder.h"

#include "platform/kernel/SwmrgGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace catalogcache {
namespace {

using namespace std::chrono_literals;
using platform::kernel::SwmrgGuard;
using testsupport::cacheOf;
using testsupport::practice;

// Each helper records a failed expectation and returns null when creation fails. EXPECT is used
// because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
class CatalogReaderTest : public testsupport::CacheFolder {
protected:
    std::unique_ptr<CatalogReader> makeReader()
    {
        auto reader = CatalogReader::create(location());
        EXPECT_TRUE(reader.hasValue());
        return reader ? std::move(reader).value() : nullptr;
    }
    std::unique_ptr<SwmrgGuard> makeGuard()
    {
        auto guard = SwmrgGuard::CreateGuard(location().runtimeFolder, kGuardName);
        EXPECT_TRUE(guard.hasValue());
        return guard ? std::move(guard).value() : nullptr;
    }
    // Truncates before writing, so a shorter vector leaves no tail of the earlier file; an empty
    // vector leaves an empty file.
    void writeCache(const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(location().cacheFile, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// Keeps the order in which records() yields them, so comparisons check order as well as content.
std::vector<std::u16string> pathsOf(const CatalogReader& reader)
{
    std::vector<std::u16string> paths;
    for (const CatalogRecordView& record : reader.records()) {
        paths.emplace_back(record.path);
    }
    return paths;
}

/// Blocks until the other process writes a byte; false when it died first.
bool awaitByte(int fd)
{
    char byte = 0;
    // End of file (0) and an error (-1) both count as false; only a single byte read counts as
    // true.
    return read(fd, &byte, 1) == 1;
}

// On failure ASSERT_EQ leaves only this function, so the caller carries on.
void sendByte(int fd)
{
    const char byte = 1;
    ASSERT_EQ(1, write(fd, &byte, 1));
}

TEST_F(CatalogReaderTest, RereadsOnlyWhenTheGenerationOrTheStartStampMoved)
{
    auto cache = openCache();
    ASSERT_EQ(CatalogCache::Append::Written, cache->append(practice(u"/c/a")));
    ASSERT_EQ(CatalogCache::Append::Written, cache->append(practice(u"/c/b")));
    const auto reader = makeReader();
    // The first refresh always reads; the second finds nothing moved and reports Unchanged.
    EXPECT_EQ(CatalogReader::Refresh::Rebuilt, reader->refresh().value());
    EXPECT_EQ(CatalogReader::Refresh::Unchanged, reader->refresh().value());
    ASSERT_EQ(CatalogCache::Append::Written, cache->append(practice(u"/c/c")));
    EXPECT_EQ(CatalogReader::Refresh::Rebuilt, reader->refresh().value());
    EXPECT_EQ((std::vector<std::u16string>{u"/c/a", u"/c/b", u"/c/c"}), pathsOf(*reader));
    // Three appends moved the counter three times from the fresh page.
    EXPECT_EQ(3U, reader->generation());

    // A restarted watcher counts from 0 again: three changes bring the counter back to where it was.
    cache.reset();
    // Closing the cache and creating a new page in the same place stands for a watcher restart;
    // the cache file is reopened and reused, not started afresh.
    auto restarted = GenerationPage::create(location().generationPage());
    ASSERT_TRUE(restarted.hasValue());
    cache = CatalogCache::open(location().cacheFile, *restarted).value();
    ASSERT_TRUE(cache->wasReused());
    cache->remove(*cache->find(u"/c/a"));
    ASSERT_EQ(CatalogCache::Append::Written, cache->append(practice(u"/c/d")));
    ASSERT_EQ(CatalogCache::Append::Written, cache->append(practice(u"/c/e")));
    ASSERT_EQ(3U, restarted->generation());
    // The counter is back at the 3 the reader last saw, so the counter alone cannot account for
    // this Rebuilt: the new page itself must be noticed.
    EXPECT_EQ(CatalogReader::Refresh::Rebuilt, reader->refresh().value());
    // The removed /c/a is gone, and the later appends follow the older records in order.
    EXPECT_EQ((std::vector<std::u16string>{u"/c/b", u"/c/c", u"/c/d", u"/c/e"}), pathsOf(*reader));
}

TEST_F(CatalogReaderTest, FailuresAreReportedAndKeepTheRecords)
{
    // The runtime folder here is the test folder itself, which holds no generation page. Creation
    // still succeeds, and the failure shows only on refresh.
    auto noPage = CatalogReader::create(CatalogLocation{location().cacheFile, m_folder.path()});
    ASSERT_TRUE(noPage.hasValue());
    const auto missing = (*noPage)->refresh();
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ("Unable to open file mapping: 2", missing.error().detail);

    struct Case {
        const char* name;
        std::optional<std::vector<std::uint8_t>> cache; // None: no cache file at all.
        const char* message;
    };
    // Each damaged image starts from a sound one-record cache and changes one thing: the first
    // byte, a byte of the first record after the header, or the header's compacting field.
    std::vector<std::uint8_t> wrongVersion = cacheOf({practice(u"/c/x")});
    wrongVersion[0] = 6;
    std::vector<std::uint8_t> badRecord = cacheOf({practice(u"/c/x")});
    badRecord[kHeaderSize + 1] = 0;
    std::vector<std::uint8_t> compacting = cacheOf({practice(u"/c/x")});
    CatalogHeader marked = readHeader(compacting);
    marked.compacting = kCompactingMark; // A watcher died while moving records.
    writeHeader(compacting, marked);
    // Apart from the no-file case, each expected detail has two lines: the low-level error, then
    // the user's text with {cache} standing for the cache file's path.
    const Case cases[] = {
        {"no cache file", std::nullopt, "Unable to open file mapping"},
        {"empty cache file", std::vector<std::uint8_t>{},
         "Unable to map view of file\nThe catalog cache {cache} is empty"},
        {"wrong version", wrongVersion, "Invalid cache version or corrupted\nThe catalog cache {cache} is damaged"},
        {"bad record", badRecord, "Invalid cache version or corrupted\nThe catalog cache {cache} is damaged"},
        {"compaction under way", compacting,
         "Invalid cache version or corrupted\nThe catalog cache {cache} is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first gives the reader a sound two-record cache behind a moved generation, so
        // the records it must keep are known.
        writeCache(cacheOf({practice(u"/c/a"), practice(u"/c/b")}));
        page().increment();
        const auto reader = makeReader();
        ASSERT_TRUE(reader->refresh().hasValue());
        if (c.cache) {
            writeCache(*c.cache);
        } else {
            std::filesystem::remove(location().cacheFile);
        }
        // Without moving the generation again, refresh would answer Unchanged and never open the
        // damaged file.
        page().increment();
        const auto refreshed = reader->refresh();
        ASSERT_FALSE(refreshed.hasValue());
        std::string message = c.message;
        if (const auto at = message.find("{cache}"); at != std::string::npos) {
            // 7 is the length of "{cache}", so only the placeholder is swapped for the path.
            message.replace(at, 7, location().cacheFile.string());
        }
        EXPECT_EQ(message, refreshed.error().detail);
        // Whatever failed, the reader still shows the two records it read last.
        EXPECT_EQ((std::vector<std::u16string>{u"/c/a", u"/c/b"}), pathsOf(*reader));
    }
}

TEST_F(CatalogReaderTest, APageWithNoRoomNamesTheFullFolderInTheReadersLanguage)
{
    platform::fs::testing::FullFolder full;
    // FullFolder gives a reason when it cannot provide a full folder here, and the test is then
    // skipped, not failed.
    if (!full.skipReason().empty()) {
        GTEST_SKIP() << full.skipReason();
    }
    // A page an older watcher sized but never backed: on a full folder the reader cannot back it either.
    const CatalogLocation where{location().cacheFile, full.path()};
    const int fd = ::open(where.generationPage().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate sets the page's size without writing any of its bytes.
    ASSERT_EQ(0, ::ftruncate(fd, 4096));
    ::close(fd);
    // The detail must come from this two-entry table rather than the English texts, with %s
    // receiving the full folder's path.
    const CatalogTexts texts(platform::lang::LanguageTable::parse("37126\tX map: 2\n37129\tX %s full").value());
    const auto reader = CatalogReader::create(where, SharedCatalogTexts(texts));
    ASSERT_TRUE(reader.hasValue());
    const auto refreshed = (*reader)->refresh();
    ASSERT_FALSE(refreshed.hasValue());
    // The code tells callers the medium is full, apart from the localised detail.
    EXPECT_EQ(STG_E_MEDIUMFULL, refreshed.error().code);
    EXPECT_EQ("X map: 2\nX " + full.path().string() + " full", refreshed.error().detail);
}

TEST_F(CatalogReaderTest, MutatedCacheFilesAreReadSafelyByBothSides)
{
    const std::vector<CatalogRecord> records{practice(u"/c/a"), practice(u"/c/b", RecordState::Deleted),
                                             practice(u"/c/c", RecordState::Other),
                                             practice(u"/c/d/long name of a practice")};
    // The two images hold the same four records and differ only in the size passed to cacheOf.
    const std::vector<std::uint8_t> small = cacheOf(records, 512);
    const std::vector<std::uint8_t> full = cacheOf(records, kGrowthStep);
    const auto reader = makeReader();
    // A fixed seed makes the 3000 rounds the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        // Every thirtieth round, starting with round 0, exercises the watcher's open instead of
        // the reader.
        const bool writer = round % 30 == 0;
        std::vector<std::uint8_t> bytes = writer ? full : small;
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips) {
            // Indexes are drawn below small's size, so the same range of positions can be hit in
            // both images.
            bytes[random() % small.size()] = static_cast<std::uint8_t>(random());
        }
        if (round % 7 == 0) {
            // random() % size is always below the size, so every seventh round cuts the file
            // short, possibly to nothing.
            bytes.resize(random() % bytes.size());
        }
        writeCache(bytes);
        if (writer) {
            // The watcher either keeps a cache whose every record is sound, or starts it afresh.
            const auto cache = CatalogCache::open(location().cacheFile, page());
            ASSERT_TRUE(cache.hasValue());
            EXPECT_TRUE(walkRecords((*cache)->bytes(), [](const RecordPlace&) {}).hasValue());
            continue;
        }
        // Moving the generation makes refresh read the mutated file instead of answering
        // Unchanged.
        page().increment();
        const auto before = reader->records();
        if (!reader->refresh()) {
            // A failed refresh must leave the earlier records exactly as they were.
            EXPECT_EQ(before, reader->records());
        } else {
            // A successful read of mutated bytes may show fewer records, but never more than
            // three.
            EXPECT_LE(reader->records().size(), 3U);
        }
    }
}

TEST_F(CatalogReaderTest, AReaderWaitsWhileTheWriterAppends)
{
    const auto cache = openCache();
    const auto guard = makeGuard();
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(0, pipe(toChild));
    ASSERT_EQ(0, pipe(toParent));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips atexit handlers and the parent's copied test
    // state. Exit code 1 means setup failed or the read lock was free, and 2 means the refresh was
    // wrong.
    if (child == 0) {
        alarm(60); // A hang fails the test instead of stalling it.
        const auto reader = CatalogReader::create(location());
        const auto probe = SwmrgGuard::CreateGuard(location().runtimeFolder, kGuardName);
        // While the parent holds the write lock, a zero-wait read must fail; otherwise the test
        // proves nothing.
        if (!reader || !probe || !awaitByte(toChild[0]) || (*probe)->WaitToRead(0ms)) {
            _exit(1);
        }
        sendByte(toParent[1]);
        // Blocks until the writer is done, then sees both records whole.
        const auto refreshed = (*reader)->refresh();
        _exit(refreshed && (*reader)->records().size() == 2 ? 0 : 2);
    }
    {
        const platform::kernel::WriteLock lock(*guard);
        ASSERT_EQ(CatalogCache::Append::Written, cache->append(practice(u"/c/a")));
        sendByte(toChild[1]);
        EXPECT_TRUE(awaitByte(toParent[0]));
        ASSERT_EQ(CatalogCache::Append::Written, cache->append(practice(u"/c/b")));
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST_F(CatalogReaderTest, AReaderKilledInsideItsReadLockDoesNotBlockTheWriter)
{
    const auto guard = makeGuard();
    int toParent[2];
    ASSERT_EQ(0, pipe(toParent));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(60);
        const auto reader = SwmrgGuard::CreateGuard(location().runtimeFolder, kGuardName);
        // The child takes a read lock and holds it in pause() until SIGKILL.
        if (!reader || !(*reader)->WaitToRead(platform::kernel::kWaitForever)) {
            _exit(1);
        }
        sendByte(toParent[1]);
        pause();
        _exit(0);
    }
    ASSERT_TRUE(awaitByte(toParent[0]));
    // While the child holds its read lock, an immediate write attempt must fail.
    EXPECT_FALSE(guard->WaitToWrite(0ms));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // Once the child is killed and reaped, its read hold must not outlive it: the writer gets in
    // within ten seconds.
    ASSERT_TRUE(guard->WaitToWrite(10s));
    guard->DoneWriting();
}

} // namespace
} // namespace catalogcache
