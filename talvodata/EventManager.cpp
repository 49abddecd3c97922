/*
 * Keeps the process's list of event definitions. readFolder collects the readable "*.evl" files of
 * a folder in name order, and reread swaps them in under the lock while keeping events made by Add
 * after them. The lookups walk that one list front to back, so an event read from the folder is
 * found before an added one with the same name. m_readCount marks where the folder's events end,
 * and only reread moves it; events leave through handOut as IEventParams references.
 */
#include "talvodata/EventManager.h"

#include "talvodata/EventFile.h"
#include "talvodata/EventsFolder.h"
#include "talvodata/ShortNameMatch.h"

#include "platform/com/ClassTable.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/Property.h"
#include "platform/text/Ascii.h"

#include <algorithm>
#include <system_error>

namespace talvodata {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::copyProperty;
using platform::com::isOneBasedIndex;
using platform::com::Variant;

namespace {

// Hidden files, other extensions and anything that is not a regular file are left out; the
// error_code overload of is_regular_file returns false when the status cannot be read.
bool isEventFile(const std::filesystem::directory_entry& entry)
{
    const std::string name = entry.path().filename().string();
    std::error_code error;
    // Names beginning with "." are the temporary files of saves still in progress.
    return platform::text::equalsIgnoringAsciiCase(entry.path().extension().string(), ".evl") &&
           !name.starts_with(".") && entry.is_regular_file(error);
}

// A failed read and a value that is not a string both give a null Bstr.
Bstr synonymsOf(IEventParams& event)
{
    Variant synonyms;
    if (FAILED(event.get_Value(Bstr("synonym").get(), synonyms.put())) || synonyms.type() != VT_BSTR) {
        return Bstr();
    }
    return Bstr::copyOf(synonyms.get().bstrVal);
}

HRESULT handOut(const ComPtr<CEventParams>& event, IEventParams** pVal)
{
    return ComPtr<IEventParams>(event).copyTo(pVal);
}

} // namespace

ComPtr<CEventManager> CEventManager::create()
{
    return createFromFolder(eventsFolder());
}

ComPtr<CEventManager> CEventManager::createFromFolder(const std::filesystem::path& folder)
{
    ComPtr<CEventManager> manager(new CEventManager());
    manager->reread(folder);
    return manager;
}

void CEventManager::reread(const std::filesystem::path& folder)
{
    // The folder is read before the lock is taken, so reading files never holds up other callers.
    // Example: with 3 events read and 2 added, a folder now holding 4 gives those 4 followed by
    // the 2 added, and m_readCount becomes 4.
    std::vector<ComPtr<CEventParams>> events = readFolder(folder);
    auto guard = lock();
    const std::size_t readCount = events.size();
    events.insert(events.end(), m_events.begin() + static_cast<std::ptrdiff_t>(m_readCount), m_events.end());
    m_events = std::move(events);
    m_readCount = readCount;
}

std::vector<ComPtr<CEventParams>> CEventManager::readFolder(const std::filesystem::path& folder)
{
    std::vector<ComPtr<CEventParams>> events;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // A folder that cannot be opened sets `error` and yields no entries, so the list comes back
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (isEventFile(entry)) {
            files.push_back(entry.path());
        }
    }
    // Name order, as the designed platform lists a folder, so the first of two events with one short name is
    // the same on every machine.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // Files that readEventFile rejects are dropped without an error.
        if (auto event = readEventFile(file)) {
            events.push_back(std::move(event.value()));
        }
    }
    return events;
}

HRESULT CEventManager::get_Item(LONG nIndex, IEventParams** pVal)
{
    auto guard = lock();
    // The out pointer must be non-null and must not hold a reference yet.
    if (!pVal || *pVal) {
        return E_POINTER;
    }
    if (!isOneBasedIndex(nIndex, m_events.size())) {
        return E_INVALIDARG;
    }
    return handOut(m_events[nIndex - 1], pVal);
}

HRESULT CEventManager::get_Count(LONG* pVal)
{
    auto guard = lock();
    return copyProperty(static_cast<LONG>(m_events.size()), pVal);
}

HRESULT CEventManager::Add(BSTR ShortName, IEventParams** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    auto event = CEventParams::create();
    // A short name the event refuses leaves the list unchanged.
    RETURN_IF_FAILED(event->put_ShortName(ShortName));
    m_events.push_back(event);
    return handOut(event, pVal);
}

HRESULT CEventManager::Find(BSTR Name, IEventParams** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    const Bstr wanted = Bstr::copyOf(Name);
    for (const auto& event : m_events) {
        Bstr name;
        // Names compare exactly, and a null name on either side matches nothing; S_FALSE with
        // *pVal null means no event has the name.
        if (SUCCEEDED(event->get_Name(name.put())) && !name.isNull() && !wanted.isNull() && name == wanted) {
            return handOut(event, pVal);
        }
    }
    return S_FALSE;
}

HRESULT CEventManager::FindByShortName(BSTR ShortName, IEventParams** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    const Bstr wanted = Bstr::copyOf(ShortName);
    for (const auto& event : m_events) {
        Bstr shortName;
        if (FAILED(event->get_ShortName(shortName.put()))) {
            continue;
        }
        // The first event in list order whose short name or synonyms match is returned; events
        // whose short name cannot be read are passed over.
        if (isShortName(wanted.view(), shortName.view()) || isSynonym(wanted.view(), synonymsOf(*event).view())) {
            return handOut(event, pVal);
        }
    }
    return S_FALSE;
}

HRESULT CEventManager::get__NewEnum(IUnknown** pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    std::vector<Variant> items;
    items.reserve(m_events.size());
    for (const auto& event : m_events) {
        items.push_back(Variant::fromDispatch(event.get()));
    }
    *pVal = platform::com::makeComObject<platform::com::EnumVariant>(std::move(items)).detach()->unknown();
    return S_OK;
}

HRESULT CEventManager::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IEventManager::kIid ? S_OK : S_FALSE;
}

void rereadEventDefinitions()
{
    ComPtr<IEventManager> manager;
    if (SUCCEEDED(CoCreateInstance(CLSID_EventManager, nullptr, CLSCTX_ALL, IEventManager::kIid, manager.putVoid()))) {
        // Only the concrete manager can be reread; any other object behind the interface is left
        // as it is.
        if (auto* events = dynamic_cast<CEventManager*>(manager.get())) {
            events->reread(eventsFolder());
        }
    }
}

} // namespace talvodata
