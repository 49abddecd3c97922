#pragma once

#include "catalogcache/CatalogRecord.h"
#include "interfaces/talvodata/IEventManager.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace talvowatch {

/// The installed shooting events the catalog's totals are scored with, and those its records were indexed with,
/// kept in a small file beside the cache. A record indexed with a definition that has changed since (a program
/// update, a corrected event file) is stale: its practice is read again. So are the "other" records once an event
/// is installed that they may be practices of.
/// Thread rule: the worker thread (after construction).
class EventDefinitions {
public:
    struct Installed {
        std::u16string listedName; ///< The name records carry: the event's name, or its short name without one.
        std::uint64_t identity = 0;
    };

    /// The definitions the process's event manager holds now, and those last recorded in `record` (none when it
    /// is missing or unreadable: every record is then stale once).
    explicit EventDefinitions(std::filesystem::path record);

    /// The installed event of a short name (or a synonym of one); none when it is not installed.
    std::optional<Installed> find(std::u16string_view shortName) const;
    /// Whether any record may have been indexed with a definition that is not installed now.
    bool changedSinceRecorded() const { return m_installed != m_recorded; }
    /// Whether the practice of `record` must be read again to be scored as the installed definitions score it.
    bool isStale(const catalogcache::CatalogRecord& record) const;
    /// Reads the definitions again into the process's event manager, after the event files changed.
    void reread();
    /// Records the installed definitions as those the records were indexed with; after a whole rescan. A record that
    /// cannot be written leaves every record stale at the next start, which only costs reading them again.
    void commit();

private:
    using Identities = std::map<std::u16string, std::uint64_t>; // By listed name.
    void readInstalled();

    std::filesystem::path m_record;
    platform::com::ComPtr<IEventManager> m_manager;
    Identities m_installed;
    Identities m_recorded;
    /// What find answered, by the short name asked: every practice of an event asks again.
    mutable std::unordered_map<std::u16string, std::optional<Installed>> m_found;
};

} // namespace talvowatch
