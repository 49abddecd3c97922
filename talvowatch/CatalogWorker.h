#pragma once

#include "talvowatch/ChangeSource.h"
#include "talvowatch/DocumentFolders.h"
#include "talvowatch/ShellNotifications.h"
#include "talvowatch/SummaryPrefetch.h"

#include "catalogcache/CatalogCache.h"
#include "catalogcache/CatalogRecord.h"
#include "platform/com/Result.h"
#include "talvodata/DocumentSummary.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform::kernel {
class SwmrgGuard;
}
namespace platform::time {
class Clock;
}

namespace talvowatch {

class EventDefinitions;
class TrayModel;

/// The quiet time after the last folder change before the catalog is rescanned.
inline constexpr std::chrono::milliseconds kSettlePeriod{5000};
/// How often the catalog is rescanned when folder changes cannot be watched.
inline constexpr std::chrono::milliseconds kPeriodicRescan{60000};

/// What the worker works with; all outlive it.
struct WorkerServices {
    catalogcache::CatalogCache& cache;
    platform::kernel::SwmrgGuard& guard;
    ChangeSource& changes;
    TrayModel& tray;
    platform::time::Clock& clock;
    EventDefinitions& events;
    NotificationSink notify;
};

/// Keeps the catalog cache current with the catalog folder: a rescan drops the records of files that are gone or
/// lie outside the folder, then indexes, depth first, every file whose record is missing, differs in file time
/// or size, or was scored with an event definition that has changed since (names beginning with "." are
/// skipped). Between rescans it waits for folder changes, and once the folder has been quiet for the settle period
/// it looks again at only the folders that changed; the whole tree is walked at start, after lost changes, after
/// the event files changed and, when changes cannot be watched, every minute. A catalog folder that is missing is
/// made at start; one that cannot be made, or goes away, is waited for. It alone writes records, each under the
/// guard's writer side.
/// Thread rule: the worker thread only.
class CatalogWorker {
public:
    /// `folder` is the catalog folder; its records count from the cache as it is.
    CatalogWorker(WorkerServices services, std::filesystem::path folder);

    /// Makes the catalog folder when it is missing, rescans, calls `scanned` (when given), then waits for changes
    /// and rescans until stop is requested.
    void run(const std::function<void()>& scanned = {});
    /// A full rescan; ends early when stop is requested.
    void rescan();
    /// Looks again at the folders and trees that `changes` name, or at everything when changes were lost or
    /// cannot be watched.
    void rescan(const ChangeSource::Changes& changes);

private:
    enum class Notify { No, Yes };
    enum class Depth { Files, Tree };
    /// A file the scan found, as its record will name it.
    struct ListedFile {
        std::string path; // Kept as text: most files are only compared, never opened.
        std::u16string recordPath;
        std::uint64_t fileTime;
        std::int32_t fileSize;
    };

    /// What a scan found: its files in scan order, and which of them are to be indexed, their summaries read ahead
    /// while the scan goes on.
    struct Listing {
        std::vector<ListedFile> files;
        std::vector<std::size_t> outdated; // Indices into `files`, in order: the summaries' list.
        SummaryPrefetch summaries{SummaryPrefetch::kIndexHelpers};
    };

    void makeFolder();
    /// Lists the files of `folder` (and, for a tree, of its subfolders depth first: a folder's files before its
    /// subfolders, each in name order), watching each folder of a tree it enters. False when `folder` cannot be
    /// read.
    bool listFolder(const std::filesystem::path& folder, const std::u16string& recordFolder, Depth depth,
                    Listing& listing);
    /// A folder of the catalog that scans enter (no name in it begins with ".").
    bool isListedFolder(const std::filesystem::path& folder) const;
    /// Brings the records under `folder` (a folder of the catalog) in line with what it holds.
    void rescanFolder(const std::filesystem::path& folder, Depth depth);
    /// Drops those of the `known` records that are not listed (or lie outside the catalog), then indexes `files`.
    /// For Depth::Files only the records directly in `recordFolder` count.
    void update(const std::vector<std::size_t>& known, const std::u16string& recordFolder, Depth depth,
                Listing& listing);
    /// Watches the nearest folder above the missing catalog folder, to learn when it appears.
    void awaitFolder();
    void stopAwaiting();
    /// Whether `file` has no record, or one that no longer holds for it.
    bool isOutdated(const ListedFile& file) const;
    /// Indexes the listing's outdated files, in their order.
    void indexFiles(Listing& listing);
    catalogcache::CatalogRecord recordOf(const ListedFile& file, platform::Result<talvodata::DocumentSummary> saved);
    /// Puts `records` in the cache in their order, each in place of a record of its path, under one hold of the
    /// guard's writer side.
    void writeRecords(const std::vector<catalogcache::CatalogRecord>& records);
    void removeRecord(std::size_t offset, const catalogcache::CatalogRecord& record, Notify notify);
    /// What follows the removal of `record` from the cache, and the appending of `record`.
    void removed(const catalogcache::CatalogRecord& record, Notify notify);
    void appended(const catalogcache::CatalogRecord& record, catalogcache::CatalogCache::Append outcome);
    bool isInsideFolder(const std::u16string& path) const;
    void watch(const std::filesystem::path& folder);
    /// Tells the shell; only called when there is one to tell.
    void send(const std::vector<ShellNotification>& notifications) const;

    WorkerServices m_services;
    std::filesystem::path m_folder;
    std::u16string m_folderPrefix; // The folder with its separator, as record paths begin.
    DocumentFolders m_folders;
    std::filesystem::path m_eventsFolder; // Where the event files live, watched for corrections.
    std::filesystem::path m_awaited;      // Watched while the catalog folder is missing.
    bool m_periodic = false;              // Folder changes cannot be watched.
};

} // namespace talvowatch
