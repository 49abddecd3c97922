/*
 * Keeps the catalog cache in step with the practice files under one catalog folder. run does a
 * full scan, reports that it ended, then waits on the change source. Changes are debounced until
 * the folder has been quiet for kSettlePeriod, then only the changed folders are rescanned. When
 * watches fail, a periodic full rescan takes their place. Scans list files in name order, remove
 * records whose files are gone or lie outside the folder, and rewrite outdated records in batches
 * under the writer side of the guard. Folder counts are kept in m_folders and reported to the tray
 * and through shell notifications.
 */
#include "talvowatch/CatalogWorker.h"

#include "talvowatch/ChangeSource.h"
#include "talvowatch/EventDefinitions.h"
#include "talvowatch/PracticeSummary.h"
#include "talvowatch/TrayModel.h"

#include "catalogcache/CatalogCache.h"
#include "catalogcache/CatalogEnglish.h"
#include "platform/com/Bstr.h"
#include "platform/kernel/SwmrgGuard.h"
#include "platform/time/Clock.h"
#include "talvodata/EventsFolder.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace talvowatch {

using catalogcache::CatalogCache;
using catalogcache::CatalogRecord;
using catalogcache::RecordState;
using platform::com::utf16ToUtf8;
using platform::com::utf8ToUtf16;
using std::chrono::milliseconds;

namespace {

// Records written under one hold of the writer side: readers wait for a batch, not for every record.
constexpr std::size_t kWriteBatch = 64;

// Seconds from 1601-01-01 to 1970-01-01: file times count 100-nanosecond intervals from 1601.
constexpr std::int64_t kEpochDifference = 11644473600;

std::uint64_t fileTimeOf(const struct stat& status)
{
    // Converts the modification time to 100-nanosecond ticks from 1601: a time of 0 seconds since
    // 1970 gives 11644473600 × 10000000 = 116444736000000000.
    const std::int64_t ticks = (status.st_mtim.tv_sec + kEpochDifference) * 10000000 + status.st_mtim.tv_nsec / 100;
    // Times before 1601 come out negative and are clamped to 0.
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, ticks));
}

bool isRegularFile(const std::u16string& path)
{
    struct stat status {};
    return ::stat(utf16ToUtf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

/// A name the catalog lists: not hidden, and one that survives the trip through UTF-16 that records take. ASCII
/// always does, and most names are ASCII: they skip the two conversions.
bool isListedName(const std::string& name)
{
    // Names starting with a dot are skipped, which also drops the "." and ".." entries that
    // readdir returns.
    const bool ascii = std::ranges::all_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !name.starts_with(".") && (ascii || utf16ToUtf8(utf8ToUtf16(name)) == name);
}

/// `path` is `folder` or lies below it.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // Paths are compared by component, so "/a/b" does not contain "/a/bc". A folder with a
    // trailing separator ends in an empty component and would match nothing below it, which is why
    // folders are passed through withoutTrailingSeparator first.
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

std::filesystem::path withoutTrailingSeparator(std::filesystem::path folder)
{
    folder = folder.lexically_normal();
    // lexically_normal keeps a trailing separator as an empty file name, so "/x/y/" has no
    // filename and its parent_path gives "/x/y".
    return folder.has_filename() ? folder : folder.parent_path();
}

} // namespace

// m_folderPrefix ends in a separator, so the prefix test in isInsideFolder does not accept a
// sibling such as "/x/yz/".
CatalogWorker::CatalogWorker(WorkerServices services, std::filesystem::path folder)
    : m_services(std::move(services)), m_folder(withoutTrailingSeparator(std::move(folder))),
      m_folderPrefix(utf8ToUtf16((m_folder / "").string())),
      m_eventsFolder(withoutTrailingSeparator(talvodata::eventsFolder()))
{
    // The folder counts are seeded from the Document records already in the cache, so the first
    // scan's notifications compare against what was cataloged before.
    for (const std::size_t offset : m_services.cache.liveOffsets()) {
        const CatalogRecord record = m_services.cache.record(offset);
        if (record.state == RecordState::Document) {
            m_folders.add(record.event, record.shooter);
        }
    }
}

void CatalogWorker::run(const std::function<void()>& scanned)
{
    makeFolder();
    // Without a watch on them, corrected event files are found at the next start.
    (void)m_services.changes.watchFolder(m_eventsFolder);
    rescan();
    if (scanned) {
        scanned();
    }
    // Each change pushes this deadline kSettlePeriod past the moment it was seen, so a burst of
    // changes leads to one rescan after the burst.
    std::optional<milliseconds> settled; // When the folder will have been quiet long enough.
    milliseconds lastRescan = m_services.clock.steadyNow();
    for (;;) {
        // A pending settle deadline takes precedence; the periodic deadline applies only when none
        // is pending and watches have failed.
        std::optional<milliseconds> due = settled;
        if (!due && m_periodic) {
            due = lastRescan + kPeriodicRescan;
        }
        const milliseconds now = m_services.clock.steadyNow();
        // A deadline already passed gives a zero wait, and no deadline waits until a change or a
        // stop arrives.
        const platform::kernel::Timeout timeout =
            due ? std::max(milliseconds(0), *due - now) : platform::kernel::kWaitForever;
        switch (m_services.changes.wait(timeout)) {
        case ChangeSource::Wake::Stop:
            return;
        case ChangeSource::Wake::Change:
            m_services.tray.setIcon(TrayIcon::ChangeSeen);
            settled = m_services.clock.steadyNow() + kSettlePeriod;
            break;
        case ChangeSource::Wake::TimedOut:
            // A timeout before the deadline only loops again. With changes pending, only they are
            // rescanned; with none pending, the periodic deadline gives a full rescan.
            if (due && m_services.clock.steadyNow() >= *due) {
                if (settled) {
                    rescan(m_services.changes.takeChanges());
                } else {
                    rescan();
                }
                settled.reset();
                lastRescan = m_services.clock.steadyNow();
            }
            break;
        }
    }
}

void CatalogWorker::makeFolder()
{
    std::error_code error;
    // create_directories returns false without an error when the folder already exists, so both
    // that case and creation return here.
    if (std::filesystem::create_directories(m_folder, error) || !error) {
        return;
    }
    std::u16string text = m_services.tray.texts().format(
        catalogcache::kFolderProblemText, {utf8ToUtf16(m_folder.string()), utf8ToUtf16(error.message())});
    (void)platform::reportFailure(platform::Error{STG_E_PATHNOTFOUND, utf16ToUtf8(text)}); // Logged; the tray shows it.
    m_services.tray.setProblem(std::move(text));
}

void CatalogWorker::rescan()
{
    m_services.tray.setCount(m_services.cache.header().liveDocuments);
    m_services.tray.setIcon(TrayIcon::Busy);
    std::error_code error;
    if (std::filesystem::is_directory(m_folder, error)) {
        // The watch on an awaited ancestor is dropped once the folder exists, so it does not
        // overlap the watches the walk puts on the tree.
        stopAwaiting(); // Before the walk watches the folder's tree, which lies below the awaited folder.
    }
    Listing listing;
    // A successful listing clears any problem shown earlier; a failure unwatches the folder and
    // waits on its nearest existing ancestor.
    if (listFolder(m_folder, m_folderPrefix, Depth::Tree, listing)) {
        m_services.tray.setProblem({});
    } else {
        m_services.changes.unwatchFolder(m_folder); // Its folders may live on elsewhere.
        awaitFolder();
    }
    // The live records as they are now: deleting some while walking must not end the walk early.
    update(m_services.cache.liveOffsets(), m_folderPrefix, Depth::Tree, listing);
    // After a stop the scan may be partial, so the events are not committed and the icon stays
    // busy.
    if (!m_services.changes.stopRequested()) {
        m_services.events.commit(); // Every record now holds what the installed definitions score.
        m_services.tray.setIcon(TrayIcon::Idle);
    }
}

void CatalogWorker::rescan(const ChangeSource::Changes& changes)
{
    // An overflow means changes were lost, so the event definitions are reread as well.
    const bool eventsChanged =
        changes.folders.contains(m_eventsFolder) || changes.trees.contains(m_eventsFolder) || changes.overflowed;
    if (eventsChanged) {
        m_services.events.reread();
    }
    // A full rescan is needed after lost changes, in periodic mode, while waiting for the folder
    // to appear, when the folder's whole tree changed, or when the event definitions differ from
    // those the records were scored with.
    if (changes.overflowed || m_periodic || !m_awaited.empty() || changes.trees.contains(m_folder) ||
        m_services.events.changedSinceRecorded()) {
        rescan();
        return;
    }
    m_services.tray.setCount(m_services.cache.header().liveDocuments);
    m_services.tray.setIcon(TrayIcon::Busy);
    // The set lists a folder right before the folders below it: only the outermost trees are walked.
    std::vector<std::filesystem::path> trees;
    for (const std::filesystem::path& tree : changes.trees) {
        // A tree within the last kept tree is already covered by it, so it is skipped.
        if ((trees.empty() || !isWithin(tree, trees.back())) && isListedFolder(tree)) {
            trees.push_back(tree);
        }
    }
    for (const std::filesystem::path& tree : trees) {
        rescanFolder(tree, Depth::Tree);
    }
    for (const std::filesystem::path& folder : changes.folders) {
        const bool walked =
            std::any_of(trees.begin(), trees.end(), [&](const auto& tree) { return isWithin(folder, tree); });
        // A folder inside a tree already walked was listed with that tree and is not listed again.
        if (!walked && isListedFolder(folder)) {
            rescanFolder(folder, Depth::Files);
        }
    }
    if (!m_services.changes.stopRequested()) {
        m_services.tray.setIcon(TrayIcon::Idle);
    }
}

bool CatalogWorker::isListedFolder(const std::filesystem::path& folder) const
{
    if (!isWithin(folder, m_folder)) {
        return false;
    }
    // For the catalog folder itself the relative path is ".", which the check accepts.
    const std::filesystem::path inside = folder.lexically_relative(m_folder);
    return std::all_of(inside.begin(), inside.end(),
                       [](const std::filesystem::path& name) { return name == "." || isListedName(name.string()); });
}

void CatalogWorker::rescanFolder(const std::filesystem::path& folder, Depth depth)
{
    const std::u16string recordFolder = utf8ToUtf16((folder / "").string());
    Listing listing;
    // Only a tree walk drops the watch; a one-folder listing never watches.
    if (!listFolder(folder, recordFolder, depth, listing) && depth == Depth::Tree) {
        m_services.changes.unwatchFolder(folder); // It may live on outside the catalog.
    }
    update(m_services.cache.liveUnder(recordFolder), recordFolder, depth, listing);
}

void CatalogWorker::update(const std::vector<std::size_t>& known, const std::u16string& recordFolder, Depth depth,
                           Listing& listing)
{
    // The views point into the strings in listing.files, which stays unchanged until indexFiles
    // below.
    std::unordered_set<std::u16string_view> listed;
    for (const ListedFile& file : listing.files) {
        listed.insert(file.recordPath);
    }
    for (const std::size_t offset : known) {
        if (m_services.changes.stopRequested()) {
            // A stop returns before indexFiles, leaving outdated files unwritten until the next
            // scan.
            return;
        }
        // The listing has just found most files; any other is looked for by its exact path. Records of an earlier
        // catalog folder go too, or its practices would stay listed for ever.
        const std::u16string path = m_services.cache.path(offset);
        // For a one-folder listing, a slash after the folder prefix marks a record in a subfolder:
        // with "/c/a/", the path "/c/a/b/x" has a slash at index 7 and is skipped.
        if (depth == Depth::Files && path.find(u'/', recordFolder.size()) != std::u16string::npos) {
            continue; // In a subfolder.
        }
        if (!isInsideFolder(path) || (!listed.contains(path) && !isRegularFile(path))) {
            removeRecord(offset, m_services.cache.record(offset), Notify::Yes);
        }
    }
    indexFiles(listing);
}

void CatalogWorker::awaitFolder()
{
    if (m_periodic) {
        return; // The periodic rescan finds the folder.
    }
    std::filesystem::path above = m_folder.parent_path();
    std::error_code error;
    // Climbs to the nearest existing ancestor; has_relative_path stops the climb at the root.
    while (!std::filesystem::is_directory(above, error) && above.has_relative_path()) {
        above = above.parent_path();
    }
    // Waiting on the same ancestor again would add a second watch, so it returns here instead.
    if (above == m_awaited) {
        return;
    }
    stopAwaiting();
    m_awaited = above;
    watch(m_awaited);
}

void CatalogWorker::stopAwaiting()
{
    if (!m_awaited.empty()) {
        m_services.changes.unwatchFolder(m_awaited);
        m_awaited.clear();
    }
}

bool CatalogWorker::listFolder(const std::filesystem::path& folder, const std::u16string& recordFolder, Depth depth,
                               Listing& listing)
{
    if (depth == Depth::Tree) {
        watch(folder); // Before listing, so that no change after the listing goes unseen.
    }
    // A folder that cannot be opened returns false, which callers treat as the folder being gone.
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) {
        return false;
    }
    const int folderFd = ::dirfd(entries.get());
    std::vector<ListedFile> found;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(entries.get())) {
        if (m_services.changes.stopRequested()) {
            // A stop returns true so that callers do not take the folder for missing.
            return true;
        }
        const std::string name = entry->d_name;
        if (!isListedName(name)) {
            continue;
        }
        struct stat status {};
        // When d_type is unknown, lstat semantics decide, so a symbolic link is never taken for a
        // folder; the file test then follows links, so a link to a regular file is listed.
        const bool isFolder =
            entry->d_type == DT_UNKNOWN
                ? ::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)
                : entry->d_type == DT_DIR;
        if (isFolder) {
            folders.push_back(name);
        } else if (::fstatat(folderFd, entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode)) {
            // The size keeps only its low 32 bits, as the record field is a 32-bit integer.
            found.push_back(ListedFile{folder.native() + "/" + name, recordFolder + utf8ToUtf16(name),
                                       fileTimeOf(status),
                                       static_cast<std::int32_t>(static_cast<std::uint32_t>(status.st_size))});
        }
    }
    // Name order, so that a scan is the same on every run. The files share their folder, so their whole paths sort
    // as their names do, without the component-wise comparison of paths.
    std::sort(found.begin(), found.end(), [](const ListedFile& a, const ListedFile& b) { return a.path < b.path; });
    for (ListedFile& file : found) {
        if (isOutdated(file)) {
            // Outdated files are recorded by their index in listing.files. summaries.add is called
            // in the same order, so indexFiles can pair outdated[i] with take(i).
            listing.outdated.push_back(listing.files.size());
            listing.summaries.add(file.path);
        }
        listing.files.push_back(std::move(file));
    }
    if (depth == Depth::Files) {
        return true;
    }
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : folders) {
        // A subfolder that fails to list does not fail its parent; the walk goes on with the next
        // one.
        listFolder(folder / name, recordFolder + utf8ToUtf16(name) + u"/", Depth::Tree, listing);
    }
    return true;
}

bool CatalogWorker::isOutdated(const ListedFile& file) const
{
    const auto offset = m_services.cache.find(file.recordPath);
    // A file is outdated when it has no record, when its time or size differs from the recorded
    // stamp, or when the definitions changed and its record is stale under them.
    return !offset || m_services.cache.stamp(*offset) != catalogcache::FileStamp{file.fileTime, file.fileSize} ||
           (m_services.events.changedSinceRecorded() && m_services.events.isStale(m_services.cache.record(*offset)));
}

void CatalogWorker::indexFiles(Listing& listing)
{
    std::vector<CatalogRecord> batch;
    for (std::size_t i = 0; i < listing.outdated.size() && !m_services.changes.stopRequested(); ++i) {
        // Each pass checks for a stop, and the batch gathered so far is still written after the
        // loop.
        batch.push_back(recordOf(listing.files[listing.outdated[i]], listing.summaries.take(i)));
        if (batch.size() == kWriteBatch) {
            writeRecords(batch);
            batch.clear();
        }
    }
    writeRecords(batch);
}

CatalogRecord CatalogWorker::recordOf(const ListedFile& file, platform::Result<talvodata::DocumentSummary> saved)
{
    // The summary is computed from the file on disk, then the path and stamp from the listing
    // replace whatever it set.
    CatalogRecord record = summarisePractice(std::filesystem::path(file.path), std::move(saved), m_services.events);
    record.path = file.recordPath;
    record.fileTime = file.fileTime;
    record.fileSize = file.fileSize;
    return record;
}

void CatalogWorker::writeRecords(const std::vector<CatalogRecord>& records)
{
    if (records.empty()) {
        return;
    }
    std::vector<std::optional<CatalogRecord>> replaced(records.size());
    std::vector<CatalogCache::Append> outcomes(records.size());
    {
        // Replacing a record means removing the one with the same path and appending the new one,
        // both under one hold of the writer side. Notifications are sent after the lock is
        // released.
        const platform::kernel::WriteLock lock(m_services.guard);
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (const auto offset = m_services.cache.find(records[i].path)) {
                replaced[i] = m_services.cache.record(*offset);
                m_services.cache.remove(*offset);
            }
            outcomes[i] = m_services.cache.append(records[i]);
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (replaced[i]) {
            // A replacement counts the old record out without notifying, so only the append's
            // notifications are sent for it.
            removed(*replaced[i], Notify::No);
        }
        appended(records[i], outcomes[i]);
    }
}

void CatalogWorker::removeRecord(std::size_t offset, const CatalogRecord& record, Notify notify)
{
    {
        const platform::kernel::WriteLock lock(m_services.guard);
        m_services.cache.remove(offset);
    }
    removed(record, notify);
}

void CatalogWorker::removed(const CatalogRecord& record, Notify notify)
{
    // Only Document records enter the folder counts, so others are removed without counts or
    // notifications.
    if (record.state != RecordState::Document) {
        return;
    }
    // The counts are taken before the change so the notifications can compare old and new.
    const FolderCounts before = m_folders.counts(record.event, record.shooter);
    m_folders.remove(record.event, record.shooter);
    m_services.tray.setCount(m_services.cache.header().liveDocuments);
    if (notify == Notify::Yes && m_services.notify) {
        send(deletionNotifications(before, record));
    }
}

void CatalogWorker::appended(const CatalogRecord& record, CatalogCache::Append outcome)
{
    if (outcome == CatalogCache::Append::Dropped) {
        // Without a record the file is tried again at the next rescan.
        (void)platform::reportFailure(
            platform::Error{STG_E_MEDIUMFULL, "the catalog cache cannot grow: " + utf16ToUtf8(record.path)});
        return;
    }
    // Records with a file version below 1 stay in the cache but are not counted or announced.
    if (record.fileVersion < 1) {
        return;
    }
    const FolderCounts before = m_folders.counts(record.event, record.shooter);
    m_folders.add(record.event, record.shooter);
    m_services.tray.setCount(m_services.cache.header().liveDocuments);
    if (m_services.notify) {
        send(appendNotifications(before, record));
    }
}

bool CatalogWorker::isInsideFolder(const std::u16string& path) const
{
    return path.starts_with(m_folderPrefix);
}

void CatalogWorker::watch(const std::filesystem::path& folder)
{
    if (m_periodic) {
        return;
    }
    // A failed watch other than a missing folder switches the worker to periodic rescans, and
    // nothing here switches it back.
    if (const platform::Status watched = m_services.changes.watchFolder(folder); !watched) {
        if (watched.code() == STG_E_PATHNOTFOUND) {
            return; // The folder went away: whoever lists it finds that.
        }
        (void)platform::reportFailure(watched.error()); // Logged; periodic rescans stand in for the watch.
        m_periodic = true;
        m_services.tray.setPeriodicRescan(true);
    }
}

void CatalogWorker::send(const std::vector<ShellNotification>& notifications) const
{
    for (const ShellNotification& notification : notifications) {
        // Notifications are sent one by one, in the order given.
        m_services.notify(notification);
    }
}

} // namespace talvowatch
