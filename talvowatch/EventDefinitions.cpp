/*
 * Holds two maps of event identities by listed name: the installed one, read from the event
 * manager at construction and on reread, and the recorded one, parsed from the record file at
 * construction and replaced by the installed one once commit writes it. isStale compares the two
 * for a record, so records stay stale until commit. find answers short-name lookups from a cache
 * that is emptied each time the installed definitions are read.
 */
#include "talvowatch/EventDefinitions.h"

#include "talvodata/DocumentSummary.h"
#include "talvodata/EventManager.h"

#include "interfaces/talvodata/Guids.h"
#include "interfaces/talvodata/IEventManager.h"
#include "interfaces/talvodata/IEventParams.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/fs/AtomicWrite.h"
#include "platform/fs/ReadFile.h"

#include <charconv>

namespace talvowatch {

using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// The record of definitions is a line per listed name: the identity in hexadecimal, a tab, the name in UTF-8.
constexpr std::size_t kLargestRecord = 1 << 20;

ComPtr<IEventManager> eventManager()
{
    ComPtr<IEventManager> manager;
    // A failed creation leaves a null manager; readInstalled then finds no events, and find
    // answers none for every name.
    if (FAILED(CoCreateInstance(talvodata::CLSID_EventManager, nullptr, CLSCTX_ALL, IEventManager::kIid,
                                manager.putVoid()))) {
        return nullptr;
    }
    return manager;
}

std::u16string listedNameOf(IEventParams& event)
{
    Bstr name;
    // A failed or empty name falls back to the short name; if that call fails too, the listed name
    // is empty.
    if (SUCCEEDED(event.get_Name(name.put())) && name.length() > 0) {
        return std::u16string(name.view());
    }
    Bstr shortName;
    (void)event.get_ShortName(shortName.put()); // None: an event no practice can name.
    return std::u16string(shortName.view());
}

} // namespace

EventDefinitions::EventDefinitions(std::filesystem::path record)
    : m_record(std::move(record)), m_manager(eventManager())
{
    readInstalled();
    const auto bytes = platform::fs::readWholeFile(m_record, kLargestRecord);
    const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    // Each line must hold only hexadecimal digits up to its tab, or it is skipped, and a later
    // line of the same name wins; a last line without a newline still counts because end is
    // clamped to the size. For example "1a\tRifle" records identity 0x1a under "Rifle".
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::size_t tab = text.find('\t', at);
        std::uint64_t identity = 0;
        if (tab < end && std::from_chars(text.data() + at, text.data() + tab, identity, 16).ptr == text.data() + tab) {
            m_recorded[platform::com::utf8ToUtf16(text.substr(tab + 1, end - tab - 1))] = identity;
        }
        at = end + 1;
    }
}

void EventDefinitions::readInstalled()
{
    m_installed.clear();
    m_found.clear();
    LONG count = 0;
    if (!m_manager || FAILED(m_manager->get_Count(&count))) {
        return;
    }
    // The manager's items count from 1.
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IEventParams> event;
        if (SUCCEEDED(m_manager->get_Item(i, event.put())) && event) {
            // Two events listed under one name share their records: a change of either changes the name's.
            std::uint64_t& identity = m_installed[listedNameOf(*event)];
            // The first event of a name turns the zero into its own identity; each further one of
            // that name multiplies it and mixes in its own, so the result depends on their order.
            identity = identity * 0x9E3779B97F4A7C15u ^ talvodata::eventIdentity(*event);
        }
    }
}

std::optional<EventDefinitions::Installed> EventDefinitions::find(std::u16string_view shortName) const
{
    // Only the first ask of a short name reaches the manager; later ones, misses included, answer
    // from the cache. Only S_OK counts as found.
    const auto [known, added] = m_found.try_emplace(std::u16string(shortName));
    ComPtr<IEventParams> event;
    if (added && m_manager && m_manager->FindByShortName(Bstr(shortName).get(), event.put()) == S_OK && event) {
        known->second = Installed{listedNameOf(*event), talvodata::eventIdentity(*event)};
    }
    return known->second;
}

bool EventDefinitions::isStale(const catalogcache::CatalogRecord& record) const
{
    if (record.state == catalogcache::RecordState::Document) {
        const auto installed = m_installed.find(record.event);
        const auto recorded = m_recorded.find(record.event);
        return installed == m_installed.end() || recorded == m_recorded.end() || installed->second != recorded->second;
    }
    // A file of an event that was missing may be a practice now.
    for (const auto& [name, identity] : m_installed) {
        if (!m_recorded.contains(name)) {
            return true;
        }
    }
    return false;
}

void EventDefinitions::reread()
{
    talvodata::rereadEventDefinitions();
    readInstalled();
}

void EventDefinitions::commit()
{
    if (!changedSinceRecorded()) {
        return;
    }
    std::string text;
    for (const auto& [name, identity] : m_installed) {
        char number[17];
        // Seventeen characters hold the sixteen hexadecimal digits of any 64-bit identity; no
        // leading zeros are written, which the constructor's parse accepts.
        const auto end = std::to_chars(number, number + sizeof number, identity, 16).ptr;
        text += std::string(number, end) + "\t" + platform::com::utf16ToUtf8(name) + "\n";
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (const platform::Status written =
            platform::fs::writeFileAtomically(m_record, bytes, platform::fs::WriteMode::Replace);
        !written) {
        (void)platform::reportFailure(written.error()); // The records stay right; the next start reads them again.
        return;
    }
    // The recorded map changes only after a successful write, so a failed one leaves
    // changedSinceRecorded true and the next commit tries again.
    m_recorded = m_installed;
}

} // namespace talvowatch
