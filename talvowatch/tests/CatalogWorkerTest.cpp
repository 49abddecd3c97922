/*
 * Tests CatalogWorker against a real cache file, generation page and guard in a temporary folder,
 * with a manual clock and a scripted change source. The fixture builds every worker from the same
 * services and collects the shell notifications it sends. It reads records back with paths
 * relative to the temporary folder. Tests drive a worker either by calling rescan directly or
 * through run with scripted changes, then check records, notifications, the tray's icon and tip,
 * and the page's generation, which grows with each write. Helpers rewrite a practice's streams or
 * forge its summary, so that what the catalog lists can be compared with what opening the file
 * shows.
 */
#include "talvowatch/CatalogWorker.h"

#include "talvowatch/EventDefinitions.h"
#include "talvowatch/TrayModel.h"
#include "talvowatch/tests/support/PracticeFile.h"
#include "talvowatch/tests/support/ScriptedChanges.h"

#include "catalogcache/CatalogCache.h"
#include "catalogcache/CatalogLocation.h"
#include "catalogcache/GenerationPage.h"
#include "interfaces/talvodata/Guids.h"
#include "platform/com/Bstr.h"
#include "platform/com/MemoryStream.h"
#include "platform/fs/tests/support/TemporaryFolder.h"
#include "platform/kernel/SwmrgGuard.h"
#include "platform/storage/CompoundFile.h"
#include "platform/testing/Matchers.h"
#include "talvodata/DocumentSummary.h"
#include "talvodata/EventFile.h"
#include "talvodata/EventManager.h"
#include "talvodata/EventParams.h"
#include "talvodata/EventsFolder.h"
#include "talvodata/TalvoDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/mman.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace talvowatch {
namespace {

using catalogcache::CatalogRecord;
using catalogcache::RecordState;
using namespace std::chrono_literals;
using testsupport::PracticeSpec;
using Names = std::vector<std::u16string>;
namespace fs = std::filesystem;

// A default practice with only its shooter changed. The first test shows that an empty name is
// listed as "Unknown".
PracticeSpec byShooter(std::u16string shooter)
{
    PracticeSpec spec;
    spec.shooter = std::move(shooter);
    return spec;
}

// One notification as the tests compare it: the kind of change and the item names below the root.
struct Seen {
    ShellChange change;
    Names names; // After the root's two items.
    bool operator==(const Seen&) const = default;
};

/// The streams of a practice file, to be written again as another tool or a damaged disk might leave them.
struct PracticeStreams {
    std::vector<std::uint8_t> contents;
    std::vector<std::uint8_t> summary; // Empty: none.
};

// Reads each stream whole, sized by Stat. A file without a Summary stream leaves that vector
// empty. EXPECT rather than ASSERT is used because gtest's ASSERT macros need a function that
// returns void.
PracticeStreams streamsOf(const fs::path& path)
{
    PracticeStreams streams;
    auto root = platform::storage::openCompoundFile(path);
    EXPECT_TRUE(root.hasValue());
    for (auto [name, bytes] : {std::pair{u"Contents", &streams.contents}, {u"Summary", &streams.summary}}) {
        platform::com::ComPtr<IStream> stream;
        STATSTG stat{};
        if (SUCCEEDED((*root)->OpenStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE, stream.put())) &&
            SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
            bytes->resize(stat.size);
            EXPECT_HR(S_OK, stream->Read(bytes->data(), static_cast<ULONG>(stat.size), nullptr));
        }
    }
    return streams;
}

// Replaces the file and writes only the non-empty streams. An empty summary therefore gives a file
// with Contents alone.
void writeStreams(const fs::path& path, const PracticeStreams& streams)
{
    auto root = platform::storage::createCompoundFile(path, platform::storage::CreateMode::CreateOrReplace);
    ASSERT_TRUE(root.hasValue());
    ASSERT_HR(S_OK, (*root)->SetClass(talvodata::CLSID_TalvoDocument));
    for (auto [name, bytes] : {std::pair{u"Contents", &streams.contents}, {u"Summary", &streams.summary}}) {
        platform::com::ComPtr<IStream> stream;
        if (!bytes->empty()) {
            ASSERT_HR(S_OK, (*root)->CreateStream(name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, stream.put()));
            ASSERT_HR(S_OK, stream->Write(bytes->data(), static_cast<ULONG>(bytes->size()), nullptr));
        }
    }
    ASSERT_HR(S_OK, (*root)->Commit(STGC_DEFAULT));
}

/// A summary of `contents` that proves it, with figures of the forger's choosing.
std::vector<std::uint8_t> forgedSummary(const PracticeStreams& streams,
                                        const std::function<void(talvodata::DocumentSummary&)>& forge)
{
    auto saved = platform::com::makeComObject<platform::com::MemoryStream>(streams.summary);
    talvodata::DocumentSummary summary;
    talvodata::ContentsProof proof;
    // The proof that is read here is never used. The forged summary is written with a fresh proof
    // of these contents, so it matches them and only its figures differ.
    EXPECT_HR(S_OK, talvodata::readSummary(saved.get(), summary, proof));
    forge(summary);
    auto contents = platform::com::makeComObject<platform::com::MemoryStream>(streams.contents);
    auto forged = platform::com::makeComObject<platform::com::MemoryStream>();
    EXPECT_HR(S_OK, talvodata::writeSummary(forged.get(), summary, talvodata::proveContents(*contents).value()));
    return forged->bytes();
}

/// What a catalog lists of a practice that opening shows too: whether it is one, its shooter, date, match shots
/// and totals.
using Shown = std::tuple<RecordState, std::u16string, double, std::int32_t, std::int32_t, float>;

// Every record that is not a document becomes the same "Other" value. Only the figures that
// opening also yields are compared.
Shown shownBy(const CatalogRecord& record)
{
    if (record.state != RecordState::Document) {
        return {RecordState::Other, {}, 0, 0, 0, 0};
    }
    return {record.state, record.shooter, record.date, record.matchShots, record.integerTotal, record.decimalTotal};
}

/// What opening the practice shows; a practice that does not open is "other".
Shown openedAs(const fs::path& path)
{
    // Opens the practice through the document class. A failed name, load or validity check makes
    // it "Other", just as shownBy treats a record that is not a document.
    auto document = talvodata::CTalvoDocument::create().value();
    VARIANT_BOOL valid = VARIANT_FALSE;
    if (FAILED(document->put_FileName(platform::com::Bstr(path.string()).get())) || FAILED(document->Load()) ||
        FAILED(document->get_Valid(&valid)) || valid != VARIANT_TRUE) {
        return {RecordState::Other, {}, 0, 0, 0, 0};
    }
    // These figures come from the loaded document itself, not from its stored summary, so a forged
    // summary cannot reach them.
    const talvodata::DocumentSummary summary = talvodata::summariseDocument(*document);
    return {RecordState::Document, summary.shooter,      summary.date,
            summary.matchShots,    summary.integerTotal, summary.decimalTotal};
}

/// The process's events read from a copy of the installed files for one test, which may change them.
class EventFolderCopy {
public:
    // Copies only the .evl files, then points TALVO_EVENTS_DIR at the copy. That variable is
    // process-wide, so the destructor points it back and rereads the definitions. Copying is
    // deleted so that the restore happens only once.
    explicit EventFolderCopy(const fs::path& folder) : m_folder(folder), m_installed(talvodata::eventsFolder())
    {
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(m_installed)) {
            if (entry.path().extension() == ".evl") {
                fs::copy_file(entry.path(), folder / entry.path().filename());
            }
        }
        use(folder);
    }
    ~EventFolderCopy() { use(m_installed); }
    EventFolderCopy(const EventFolderCopy&) = delete;
    EventFolderCopy& operator=(const EventFolderCopy&) = delete;

    /// Widens the shots of an event, as a corrected definition might: the same breaches score higher.
    void widenShots(const char* shortName) const
    {
        const fs::path file = m_folder / (std::string(shortName) + ".evl");
        auto event = talvodata::readEventFile(file).value();
        float calibre = 0;
        ASSERT_HR(S_OK, event->get_Caliber(&calibre));
        // The calibre is multiplied by four, so 5 becomes 20. It is written to the copy only,
        // never to the installed file.
        ASSERT_HR(S_OK, event->put_Caliber(calibre * 4));
        ASSERT_HR(S_OK, talvodata::writeEventFile(file, static_cast<IEventParams*>(event.get())));
    }

private:
    static void use(const fs::path& folder)
    {
        ::setenv("TALVO_EVENTS_DIR", folder.c_str(), 1);
        talvodata::rereadEventDefinitions();
    }

    fs::path m_folder;
    fs::path m_installed;
};

class CatalogWorkerTest : public ::testing::Test {
protected:
    // The generation page and the guard live in "run", and the cache file sits beside that folder.
    // The cache opens over the page, and tests count its writes through m_page->generation().
    CatalogWorkerTest()
    {
        std::filesystem::create_directories(m_catalog);
        std::filesystem::create_directories(m_temp / "run");
        m_page.emplace(catalogcache::GenerationPage::create(m_temp / "run" / "TALVOWATCHIM").value());
        m_guard = platform::kernel::SwmrgGuard::CreateGuard(m_temp / "run", catalogcache::kGuardName).value();
        m_cache = catalogcache::CatalogCache::open(m_temp / "talvowatch.tmp", *m_page).value();
    }

    // Each shorter overload fills in one of the fixture's defaults. Every worker shares the guard,
    // the tray, the clock and the notification sink that appends to m_sent.
    CatalogWorker worker(const std::filesystem::path& folder) { return worker(*m_cache, m_changes, folder); }
    CatalogWorker worker(catalogcache::CatalogCache& cache, ChangeSource& changes, const std::filesystem::path& folder)
    {
        return worker(cache, changes, folder, m_events);
    }
    CatalogWorker worker(catalogcache::CatalogCache& cache, ChangeSource& changes, const std::filesystem::path& folder,
                         EventDefinitions& events)
    {
        return CatalogWorker(WorkerServices{cache, *m_guard, changes, m_tray, m_clock, events,
                                            [this](const ShellNotification& sent) { m_sent.push_back(sent); }},
                             folder);
    }
    std::filesystem::path addPractice(const std::string& name, const PracticeSpec& spec = {})
    {
        const std::filesystem::path path = m_catalog / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(testsupport::writePractice(path, spec).hasValue());
        return path;
    }
    /// The live records, paths relative to the temporary folder.
    std::vector<CatalogRecord> records() const { return records(*m_cache); }
    std::vector<CatalogRecord> records(const catalogcache::CatalogCache& cache) const
    {
        std::vector<CatalogRecord> records;
        // Appending "" adds the trailing separator. Erasing that many characters turns
        // "<temp>/catalog/a.talvo" into "catalog/a.talvo".
        const std::u16string prefix = platform::com::utf8ToUtf16((m_temp.path() / "").string());
        // Records are returned in the cache's offset order, and several tests check that order.
        for (const std::size_t offset : cache.liveOffsets()) {
            records.push_back(cache.record(offset));
            records.back().path.erase(0, prefix.size());
        }
        return records;
    }
    Names paths() const
    {
        Names paths;
        for (const CatalogRecord& record : records()) {
            paths.push_back(record.path);
        }
        return paths;
    }
    std::vector<Seen> takeNotifications()
    {
        std::vector<Seen> seen;
        const std::u16string prefix = platform::com::utf8ToUtf16((m_temp.path() / "").string());
        for (const ShellNotification& sent : m_sent) {
            Names names = catalogcache::catalogItemNames(sent.idList);
            // The first two names belong to the root. A file's notification then keeps three
            // names, the event, the shooter and the path, and only that last one is shortened.
            names.erase(names.begin(), names.begin() + 2);
            if (names.size() == 3) {
                names[2].erase(0, prefix.size());
            }
            seen.push_back({sent.change, names});
        }
        m_sent.clear();
        return seen;
    }

    // m_temp comes first. Members below are built from it, and it is destroyed last, after the
    // cache and the page that use its files.
    platform::fs::testing::TemporaryFolder m_temp;
    std::filesystem::path m_catalog = m_temp / "catalog";
    std::optional<catalogcache::GenerationPage> m_page;
    std::unique_ptr<platform::kernel::SwmrgGuard> m_guard;
    std::unique_ptr<catalogcache::CatalogCache> m_cache;
    platform::time::ManualClock m_clock;
    testsupport::ScriptedChanges m_changes{m_clock, m_catalog};
    TrayModel m_tray;
    EventDefinitions m_events{m_temp / "talvowatch.events"};
    std::vector<ShellNotification> m_sent;
};

TEST_F(CatalogWorkerTest, ScanIndexesEveryListedFileDepthFirst)
{
    PracticeSpec ann = byShooter(u"Ann");
    ann.matchShots = 4;
    ann.comments = u"windy";
    addPractice("AR/ann.talvo", ann);
    PracticeSpec nameless = byShooter(u"");
    nameless.matchShots = 0;
    nameless.sightingShots = 2;
    nameless.firstShot = 46100;
    addPractice("AR/sub/nameless.talvo", nameless);
    addPractice(".hidden.talvo");
    addPractice(".folder/inside.talvo");
    platform::fs::testing::writeText(m_catalog / "notes.txt", "not a practice");
    // Names that start with a dot are skipped, both files and folders, so neither hidden practice
    // is indexed.
    worker(m_catalog).rescan();

    // Files at one level come before those in its subfolders: the root's notes.txt comes first,
    // then AR's file, then the file in AR/sub.
    EXPECT_EQ((Names{u"catalog/notes.txt", u"catalog/AR/ann.talvo", u"catalog/AR/sub/nameless.talvo"}), paths());
    const std::vector<CatalogRecord> found = records();
    EXPECT_EQ(RecordState::Other, found[0].state);
    EXPECT_EQ(0, found[0].fileVersion);
    EXPECT_TRUE(found[0].event.empty());
    // 14 is the length of "not a practice". A file that is not a practice keeps its size but gets
    // no version or event.
    EXPECT_EQ(14, found[0].fileSize);

    const CatalogRecord& annRecord = found[1];
    EXPECT_EQ(RecordState::Document, annRecord.state);
    EXPECT_EQ(10, annRecord.fileVersion);
    EXPECT_EQ(u"Air Rifle 10 Meters", annRecord.event);
    EXPECT_EQ(u"Ann", annRecord.shooter);
    EXPECT_EQ(u"windy", annRecord.comments);
    EXPECT_EQ(4, annRecord.matchShots);
    EXPECT_DOUBLE_EQ(46000.5, annRecord.date);
    EXPECT_EQ(12, annRecord.coefficient);
    EXPECT_LE(annRecord.integerTotal, static_cast<int>(annRecord.decimalTotal));
    EXPECT_EQ(static_cast<std::int32_t>(std::filesystem::file_size(m_catalog / "AR/ann.talvo")), annRecord.fileSize);

    const CatalogRecord& namelessRecord = found[2];
    EXPECT_EQ(u"Unknown", namelessRecord.shooter);
    EXPECT_EQ(0, namelessRecord.matchShots);
    EXPECT_DOUBLE_EQ(46100, namelessRecord.date); // From the first sighting shot.

    EXPECT_EQ(TrayIcon::Idle, m_tray.icon());
    // Only the two practices are counted. notes.txt is in the catalog but not in the count.
    EXPECT_EQ(u"Talvo catalog - 2 file(s)", m_tray.tip());
    // One generation for each record written: three listed files.
    EXPECT_EQ(3U, m_page->generation());
}

TEST_F(CatalogWorkerTest, NotificationsFollowTheFoldersAPracticeFillsOrEmpties)
{
    const auto folder = [](const std::u16string& shooter) { return Names{u"Air Rifle 10 Meters", shooter}; };
    const auto file = [](const std::u16string& shooter, const std::u16string& path) {
        return Names{u"Air Rifle 10 Meters", shooter, u"catalog/" + path};
    };
    CatalogWorker watcher = worker(m_catalog);
    const auto ann = addPractice("a1.talvo", byShooter(u"Ann"));
    watcher.rescan();
    ASSERT_EQ(1U, records().size());
    const Names event{records()[0].event};
    ASSERT_EQ(u"Air Rifle 10 Meters", event[0]);
    EXPECT_EQ((std::vector<Seen>{{ShellChange::MkDir, event}, {ShellChange::MkDir, folder(u"Ann")}}),
              takeNotifications());

    const auto bob = addPractice("b1.talvo", byShooter(u"Bob"));
    watcher.rescan();
    EXPECT_EQ((std::vector<Seen>{{ShellChange::MkDir, folder(u"Bob")}}), takeNotifications());
    const auto bob2 = addPractice("b2.talvo", byShooter(u"Bob"));
    watcher.rescan();
    // Bob's folder already exists, so only the new file is announced.
    EXPECT_EQ((std::vector<Seen>{{ShellChange::Create, file(u"Bob", u"b2.talvo")}}), takeNotifications());

    std::filesystem::remove(bob);
    watcher.rescan();
    // b2 still fills Bob's folder, so only the file's removal is announced.
    EXPECT_EQ((std::vector<Seen>{{ShellChange::Delete, file(u"Bob", u"b1.talvo")}}), takeNotifications());
    std::filesystem::remove(ann);
    std::filesystem::remove(bob2);
    watcher.rescan();
    // Emptied folders go shooters first, then the event that held them.
    EXPECT_EQ((std::vector<Seen>{{ShellChange::RmDir, folder(u"Ann")},
                                 {ShellChange::RmDir, folder(u"Bob")},
                                 {ShellChange::RmDir, event}}),
              takeNotifications());
    EXPECT_EQ(u"Talvo catalog - 0 file(s)", m_tray.tip());
}

TEST_F(CatalogWorkerTest, RescanReadsOnlyNewAndChangedFiles)
{
    addPractice("a.talvo");
    const auto touched = addPractice("b.talvo");
    platform::fs::testing::writeText(m_catalog / "c.txt", "other");
    CatalogWorker watcher = worker(m_catalog);
    watcher.rescan();
    const std::uint32_t generation = m_page->generation();
    watcher.rescan();
    // An unchanged folder is walked without rewriting any record.
    EXPECT_EQ(generation, m_page->generation()); // Nothing was read again or written.

    const auto before = records()[1].fileTime;
    std::filesystem::last_write_time(touched, std::filesystem::last_write_time(touched) + 1h);
    addPractice("d.talvo");
    watcher.rescan();
    // The touched file's record is deleted and appended again, and d.talvo is appended: three
    // writes.
    EXPECT_EQ(generation + 3, m_page->generation()); // The touched file deleted and appended, one new file.
    // The rewritten b.talvo now follows c.txt because its record was appended at the end.
    EXPECT_EQ((Names{u"catalog/a.talvo", u"catalog/c.txt", u"catalog/b.talvo", u"catalog/d.talvo"}), paths());
    // One hour in 100-nanosecond ticks: 3600 × 10,000,000 = 36,000,000,000.
    EXPECT_EQ(before + 36000000000ULL, records()[2].fileTime);
}

TEST_F(CatalogWorkerTest, RecordsOutsideTheCatalogFolderAreDropped)
{
    addPractice("a.talvo");
    const std::filesystem::path other = m_temp / "catalog2";
    std::filesystem::create_directories(other);
    ASSERT_TRUE(testsupport::writePractice(other / "x.talvo", {}).hasValue());
    worker(m_catalog).rescan();
    worker(other).rescan();
    // The worker on catalog2 drops a.talvo's record because it lies outside its folder, and the
    // same holds the other way at the next step.
    EXPECT_EQ((Names{u"catalog2/x.talvo"}), paths());
    worker(m_catalog).rescan();
    EXPECT_EQ((Names{u"catalog/a.talvo"}), paths());
}

TEST_F(CatalogWorkerTest, ABurstOfChangesGivesOneRescanOnceTheFolderIsQuiet)
{
    // Twenty-one changes, 3 s apart, from 10 s to 70 s. Each one restarts the quiet wait, so the
    // only rescan comes kSettlePeriod after the last change.
    for (auto when = 10s; when <= 70s; when += 3s) {
        m_changes.changes.push_back(when);
    }
    m_changes.stopAt = 200s;
    std::vector<std::chrono::milliseconds> scanned; // Told of the first scan only: the tray loads then.
    worker(m_catalog).run([&] { scanned.push_back(m_clock.steadyNow()); });
    EXPECT_EQ((std::vector<std::chrono::milliseconds>{0s}), scanned);
    EXPECT_EQ((std::vector<std::chrono::milliseconds>{0s, 70s + kSettlePeriod}), m_changes.scans);
    EXPECT_EQ(TrayIcon::Idle, m_tray.icon());
}

TEST_F(CatalogWorkerTest, WithoutFolderNotificationsTheCatalogIsRescannedEveryMinute)
{
    m_changes.watchesFail = true;
    m_changes.stopAt = 150s;
    std::vector<std::chrono::milliseconds> scans; // Scans leave no watches now: the tray shows them.
    m_tray.setObserver([&] {
        // One scan may notify several times, so a Busy snapshot is recorded only once for each
        // clock reading.
        if (m_tray.takeSnapshot().icon == TrayIcon::Busy && (scans.empty() || scans.back() != m_clock.steadyNow())) {
            scans.push_back(m_clock.steadyNow());
        }
    });
    worker(m_catalog).run();
    m_tray.setObserver({});
    // Without watches, rescans come every 60 s until the stop at 150 s: at 0, 60 and 120 s.
    EXPECT_EQ((std::vector<std::chrono::milliseconds>{0s, 60s, 120s}), scans);
    EXPECT_EQ(u"Talvo catalog - 0 file(s)\nFolder changes cannot be watched: rescanning every minute", m_tray.tip());
}

TEST_F(CatalogWorkerTest, StopEndsTheSettleWaitAtOnce)
{
    m_changes.changes = {10s};
    m_changes.stopAt = 12s;
    worker(m_catalog).run();
    // The stop at 12 s ends the wait begun by the change at 10 s, with no second scan.
    EXPECT_EQ(12s, m_clock.steadyNow());
    EXPECT_EQ((std::vector<std::chrono::milliseconds>{0s}), m_changes.scans);
    // The change was seen but never indexed, so the icon and the "busy" tip stay.
    EXPECT_EQ(TrayIcon::ChangeSeen, m_tray.icon());
    EXPECT_EQ(u"Talvo catalog busy - 0 file(s)", m_tray.tip());
}

TEST_F(CatalogWorkerTest, RescansOfTheChangedFoldersIndexWhatAFullWalkWould)
{
    using Step = std::function<void(const fs::path& catalog, const fs::path& outside)>;
    struct Scenario {
        const char* name;
        std::vector<Step> steps; // Each followed by a rescan of what it changed.
        bool lost = false;       // The changes are lost as in a queue overflow.
    };
    const auto practice = [](const fs::path& path) {
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(testsupport::writePractice(path, byShooter(path.parent_path().filename().u16string())).hasValue());
    };
    const auto touch = [](const fs::path& path) { fs::last_write_time(path, fs::last_write_time(path) + 1h); };
    // Each step is followed by a rescan of only what the real folder watch reported. The result
    // must then equal what a fresh full walk finds.
    const Scenario scenarios[] = {
        {"new practice", {[&](auto& c, auto&) { practice(c / "AR/Ann/new.talvo"); }}},
        {"practice rewritten, other file deleted", {[&](auto& c, auto&) {
             touch(c / "AR/Ann/a.talvo");
             fs::remove(c / "notes.txt");
         }}},
        {"practice renamed", {[&](auto& c, auto&) { fs::rename(c / "AR/Bob/c.talvo", c / "AR/Bob/d.talvo"); }}},
        {"folder made with practices", {[&](auto& c, auto&) {
             practice(c / "AR/Cy/x.talvo");
             practice(c / "New/Deep/y.talvo");
         }}},
        {"folder renamed, then a practice saved into it",
         {[&](auto& c, auto&) { fs::rename(c / "AR/Ann", c / "AR/Anna"); },
          [&](auto& c, auto&) { practice(c / "AR/Anna/z.talvo"); }}},
        {"folder deleted, then made again",
         {[&](auto& c, auto&) { fs::remove_all(c / "AR"); }, [&](auto& c, auto&) { practice(c / "AR/Ann/a.talvo"); }}},
        {"folder moved out, then written to",
         {[&](auto& c, auto& o) { fs::rename(c / "AR/Bob", o / "Bob"); },
          [&](auto&, auto& o) { practice(o / "Bob/e.talvo"); }}},
        {"folder moved in", {[&](auto& c, auto& o) {
             practice(o / "Dan/f.talvo");
             fs::rename(o / "Dan", c / "AR/Dan");
         }}},
        {"hidden folder and file", {[&](auto& c, auto&) {
             practice(c / ".partial/g.talvo");
             practice(c / "AR/.h.talvo");
         }}},
        {"catalog folder deleted, then made again",
         {[&](auto& c, auto&) { fs::remove_all(c); }, [&](auto& c, auto&) { practice(c / "AR/Eve/i.talvo"); }}},
        {"catalog folder moved away, then written to",
         {[&](auto& c, auto& o) { fs::rename(c, o / "moved"); },
          [&](auto&, auto& o) { practice(o / "moved/AR/Ann/j.talvo"); }}},
        {"changes lost",
         {[&](auto& c, auto&) {
             practice(c / "AR/Cy/x.talvo");
             fs::remove_all(c / "AR/Bob");
             touch(c / "AR/Ann/b.talvo");
         }},
         true},
    };
    const fs::path outside = m_temp / "outside";
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        fs::remove_all(m_catalog);
        fs::remove_all(outside);
        fs::create_directories(outside);
        practice(m_catalog / "AR/Ann/a.talvo");
        practice(m_catalog / "AR/Ann/b.talvo");
        practice(m_catalog / "AR/Bob/c.talvo");
        platform::fs::testing::writeText(m_catalog / "notes.txt", "not a practice");

        // The cache is released before its file is deleted, so each scenario starts with an empty
        // cache.
        m_cache.reset();
        fs::remove(m_temp / "talvowatch.tmp");
        m_cache = catalogcache::CatalogCache::open(m_temp / "talvowatch.tmp", *m_page).value();
        // Here a real folder watch reports the changes, not the scripted source.
        FolderWatchSource changes(platform::kernel::FolderWatch::create().value());
        CatalogWorker watcher = worker(*m_cache, changes, m_catalog);
        watcher.rescan();
        for (const Step& step : scenario.steps) {
            step(m_catalog, outside);
            (void)changes.wait(0ms);
            ChangeSource::Changes changed = changes.takeChanges();
            if (scenario.lost) {
                // Dropping the changes and setting overflowed leaves the worker only the overflow
                // to act on.
                changed = {};
                changed.overflowed = true;
            }
            watcher.rescan(changed);
        }

        fs::remove(m_temp / "walked.tmp");
        // A second cache, filled by one full walk, is the reference. The scripted source is enough
        // for it, because only rescan is called.
        const auto walked = catalogcache::CatalogCache::open(m_temp / "walked.tmp", *m_page).value();
        worker(*walked, m_changes, m_catalog).rescan();
        // The two caches may hold their records in different orders, so both are sorted by path
        // before they are compared.
        const auto byPath = [](std::vector<CatalogRecord> records) {
            std::sort(records.begin(), records.end(), [](auto& a, auto& b) { return a.path < b.path; });
            return records;
        };
        EXPECT_EQ(byPath(records(*walked)), byPath(records()));
        const std::uint32_t generation = m_page->generation();
        watcher.rescan();
        EXPECT_EQ(generation, m_page->generation()); // A full walk finds nothing left to do.
    }
}

TEST_F(CatalogWorkerTest, ACacheTornWhileCompactingIsRebuiltWithEveryFileOnce)
{
    Names expected;
    // Writes 400 files, f1000 to f1399. Only the odd ones are kept, and those 200 are the expected
    // result after the even ones are deleted.
    for (int i = 0; i < 400; ++i) {
        const std::string name = "f" + std::to_string(1000 + i);
        platform::fs::testing::writeText(m_catalog / name, "x");
        if (i % 2 == 1) {
            expected.push_back(u"catalog/" + platform::com::utf8ToUtf16(name));
        }
    }
    worker(m_catalog).rescan();
    for (int i = 0; i < 400; i += 2) {
        fs::remove(m_catalog / ("f" + std::to_string(1000 + i)));
    }
    worker(m_catalog).rescan();
    ASSERT_EQ(200, m_cache->header().deleted);

    // The watcher dies where compaction first writes to a page it may only read: the records before it have moved
    // down over deleted ones, those after it have not.
    const std::size_t length = catalogcache::recordLength(m_cache->record(m_cache->liveOffsets().front()));
    // Rounds down to the start of the page that holds the end of the 100th record. For example, a
    // sum of 9000 gives 8192. Records before that page can be moved and the ones on it cannot.
    const std::size_t page = (catalogcache::kHeaderSize + 100 * length) / 4096 * 4096;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A write to the read-only page ends the child with status 0. Status 1 means that mprotect
        // failed or that compaction finished.
        std::signal(SIGSEGV, [](int) { _exit(0); });
        auto* view = const_cast<std::uint8_t*>(m_cache->bytes().data());
        if (::mprotect(view + page, 4096, PROT_READ) == 0) {
            m_cache->compact();
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 1); // Compaction did stop part-way.

    m_cache.reset();
    m_cache = catalogcache::CatalogCache::open(m_temp / "talvowatch.tmp", *m_page).value();
    // The torn cache is not reused. The rescan that follows must list each kept file exactly once.
    EXPECT_FALSE(m_cache->wasReused());
    worker(m_catalog).rescan();
    Names found = paths();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(expected, found);
}

TEST_F(CatalogWorkerTest, AChangedEventDefinitionListsWhatOpeningShowsWithOrWithoutASummary)
{
    for (const bool restarted : {true, false}) {
        SCOPED_TRACE(restarted ? "changed while no watcher ran" : "changed while the watcher runs");
        // A new temporary folder in each pass gives a fresh definitions store and a fresh copy of
        // the events.
        platform::fs::testing::TemporaryFolder temp;
        const EventFolderCopy events(temp / "events");
        PracticeSpec spec;
        spec.grouped = true;
        const fs::path summarised = addPractice("summarised.talvo", spec);
        spec.shooter = u"Bob";
        const fs::path old = addPractice("old.talvo", spec);
        // Rewrites the second practice with its contents only, so one record comes from a summary
        // and the other from the contents.
        writeStreams(old, PracticeStreams{streamsOf(old).contents, {}}); // As saved before summaries were.
        EventDefinitions definitions(temp / "talvowatch.events");
        CatalogWorker watcher = worker(*m_cache, m_changes, m_catalog, definitions);
        watcher.rescan();
        const std::vector<CatalogRecord> before = records();

        events.widenShots("AR10");
        if (restarted) {
            // The restarted pass reads the changed definitions into the process and a new store.
            // The live pass instead reports the events folder as changed.
            talvodata::rereadEventDefinitions(); // What a new watcher reads at its start.
            EventDefinitions reread(temp / "talvowatch.events");
            worker(*m_cache, m_changes, m_catalog, reread).rescan();
        } else {
            watcher.rescan(ChangeSource::Changes{false, {temp / "events"}, {}});
        }
        ASSERT_EQ(2U, records().size());
        for (const CatalogRecord& record : records()) {
            SCOPED_TRACE(platform::com::utf16ToUtf8(record.path));
            EXPECT_EQ(openedAs(m_temp / platform::com::utf16ToUtf8(record.path)), shownBy(record));
            // Records may be in a different order after the rescan, so the earlier record is found
            // by its path.
            EXPECT_GT(record.decimalTotal, before[record.path == before[0].path ? 0 : 1].decimalTotal);
        }
        // Removed so that the next pass writes both practices again into the shared catalog.
        fs::remove(summarised);
        fs::remove(old);
    }
}

TEST_F(CatalogWorkerTest, ForgedOrDamagedSummariesListAsOpeningShowsOrAsUnreadable)
{
    PracticeSpec ann;
    ann.grouped = true;
    PracticeSpec bob = ann;
    bob.shooter = u"Bob";
    bob.matchShots = 7;
    const PracticeStreams annStreams = streamsOf(addPractice("ann.talvo", ann));
    const PracticeStreams bobStreams = streamsOf(addPractice("bob.talvo", bob));
    const auto forged = [&](const std::function<void(talvodata::DocumentSummary&)>& forge) {
        return PracticeStreams{annStreams.contents, forgedSummary(annStreams, forge)};
    };
    // The first half of Ann's contents, paired with her full summary below.
    const std::vector<std::uint8_t> half(annStreams.contents.begin(),
                                         annStreams.contents.begin() + annStreams.contents.size() / 2);
    const std::pair<const char*, PracticeStreams> cases[] = {
        {"another practice's summary", {bobStreams.contents, annStreams.summary}},
        {"an unknown event", forged([](auto& summary) { summary.eventShortName = u"NOSUCH"; })},
        {"contents cut in half", {half, annStreams.summary}},
        {"more shots than the contents hold", forged([](auto& summary) { summary.matchShots = 1000000; })},
        {"a negative total", forged([](auto& summary) { summary.integerTotal = -5; })},
        {"a total beyond the shots", forged([](auto& summary) { summary.decimalTotal = 1e6F; })},
        {"a date past the year 9999", forged([](auto& summary) { summary.date = 1e7; })},
    };
    for (const auto& [name, streams] : cases) {
        writeStreams(m_catalog / (std::string(name) + ".talvo"), streams);
    }
    worker(m_catalog).rescan();
    const std::vector<CatalogRecord> listed = records();
    // Every damaged case plus the real Ann and Bob must be listed. Each one must match what
    // opening shows, or be "Other" where the file does not open.
    ASSERT_EQ(std::size(cases) + 2, listed.size());
    for (const CatalogRecord& record : listed) {
        SCOPED_TRACE(platform::com::utf16ToUtf8(record.path));
        EXPECT_EQ(openedAs(m_temp / platform::com::utf16ToUtf8(record.path)), shownBy(record));
    }
}

} // namespace
} // namespace talvowatch
