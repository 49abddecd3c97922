/*
 * Presents the catalog tree as a shell folder: each CTalvoFolder is bound to an absolute list and
 * answers for the items under it, looking nodes up in the shared catalog under its lock.
 * EnumObjects refreshes the catalog before it enumerates. Views, context menus and icon extractors
 * are made as separate objects that share the services. Items are ordered by CompareCatalogKeys,
 * except that a radix sort by date is used when every item is a dated practice file. Renaming a
 * folder saves each practice file in it under the new name.
 */
#include "talvoshell/TalvoFolder.h"

#include "platform/shell/Computer.h"
#include "platform/text/CaseFolding.h"
#include "platform/time/OleDate.h"
#include "talvoshell/CatalogFiles.h"
#include "talvoshell/ContextMenu.h"
#include "talvoshell/ExtractIcon.h"
#include "talvoshell/TalvoView.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace talvoshell {

using namespace platform::shell;
using platform::com::ComPtr;
using platform::com::makeComObject;

namespace {

// The root folder's attributes, returned when no items are asked about.
constexpr ULONG kRootAttributes = SFGAO_HASSUBFOLDER | SFGAO_FOLDER | SFGAO_BROWSABLE | SFGAO_DROPTARGET;
constexpr ULONG kFixedAttributes = SFGAO_FOLDER | SFGAO_BROWSABLE | SFGAO_CANLINK;
// Folders that are not fixed may also be renamed.
constexpr ULONG kFolderAttributes = kFixedAttributes | SFGAO_CANRENAME;

HRESULT orderResult(int order)
{
    // Only the sign is kept, in the low word: -5 gives 0xFFFF, 0 gives 0 and 7 gives 1.
    return makeHresult(static_cast<std::uint16_t>(order < 0 ? -1 : order > 0 ? 1 : 0));
}

int compareIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    // Both names are case-folded first and then compared as plain strings.
    return platform::text::foldCase(a).compare(platform::text::foldCase(b));
}

/// A date as an unsigned integer in the opposite order: newest smallest. Both zeros are one date.
std::uint64_t newestFirstBits(double date)
{
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    // -0.0 compares equal to 0.0 and is replaced by it, so both zeros get one key.
    const auto bits = std::bit_cast<std::uint64_t>(date == 0.0 ? 0.0 : date);
    // Positive doubles get the sign bit set and negative ones are inverted, so their bits order
    // like their values; the final inversion reverses that order, giving 2.0 a smaller key than
    // 1.0.
    return ~((bits & kSign) != 0 ? ~bits : bits | kSign);
}

struct RadixItem {
    std::uint64_t key;
    std::size_t place;
};

/// Stable, least significant byte first; a byte that every key shares costs no pass (dates share their high ones).
void radixSort(std::vector<RadixItem>& items)
{
    std::vector<RadixItem> moved(items.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 256> starts{};
        for (const RadixItem& item : items) {
            // Counts how many keys have each value of this byte.
            ++starts[(item.key >> shift) & 0xff];
        }
        // When one bucket holds every key, this byte cannot change the order, so the pass is
        // skipped; an empty vector skips every pass.
        if (std::ranges::find(starts, items.size()) != starts.end()) {
            continue;
        }
        std::size_t start = 0;
        for (std::size_t& count : starts) {
            // Turns the counts into starting places: counts 2, 0, 3 become 0, 2, 2.
            start += std::exchange(count, start);
        }
        for (const RadixItem& item : items) {
            // Items are moved in their current order, which keeps each pass stable.
            moved[starts[(item.key >> shift) & 0xff]++] = item;
        }
        items.swap(moved);
    }
}

} // namespace

std::vector<std::size_t> CatalogOrder(std::vector<std::pair<CatalogOrderKey, std::size_t>> items)
{
    std::vector<std::size_t> places;
    places.reserve(items.size());
    // The radix path needs every item to be a found node that is a file with a version; an empty
    // list also takes it and gives an empty order.
    const bool allDated = std::ranges::all_of(
        items, [](const auto& item) { return item.first.node && !item.first.isFolder && item.first.hasVersion; });
    if (allDated) {
        std::vector<RadixItem> keyed;
        keyed.reserve(items.size());
        for (const auto& [key, place] : items) {
            // The key is the date alone, so dated files come out newest first, with equal dates in
            // their given order.
            keyed.push_back({newestFirstBits(key.date), place});
        }
        radixSort(keyed);
        for (const RadixItem& item : keyed) {
            places.push_back(item.place);
        }
        return places;
    }
    // Otherwise a stable sort keeps items of equal key in their given order.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return CompareCatalogKeys(a.first, b.first) < 0; });
    for (const auto& [key, place] : items) {
        places.push_back(place);
    }
    return places;
}

// A null node gives a key that is not a folder, has no version and has a date of zero.
CatalogOrderKey::CatalogOrderKey(const TreeNode* of)
    : node(of), isFolder(of && of->isFolder), hasVersion(of && of->fileVersion != 0), date(of ? of->date : 0.0)
{
}

int CompareCatalogNames(const TreeNode& first, const TreeNode& second)
{
    return compareIgnoringCase(first.name, second.name);
}

int CompareCatalogNodes(const TreeNode* first, const TreeNode* second)
{
    return CompareCatalogKeys(CatalogOrderKey(first), CatalogOrderKey(second));
}

namespace {

ULONG attributesOf(const TreeNode* node)
{
    // Items that are not folders, and items that were not found, contribute no attributes.
    if (!node || !node->isFolder) {
        return 0;
    }
    ULONG attributes = node->isFixed ? kFixedAttributes : kFolderAttributes;
    // SFGAO_HASSUBFOLDER is set as soon as one child is found to be a folder.
    for (const auto& child : node->children) {
        if (child->isFolder) {
            attributes |= SFGAO_HASSUBFOLDER;
            break;
        }
    }
    return attributes;
}

} // namespace

std::u16string PracticeDisplayName(double date, const QLocale& locale)
{
    auto time = platform::time::toCalendarTime(date);
    // A date that cannot be turned into calendar time gives an empty name.
    if (!time) {
        return {};
    }
    const QDate day(time.value().year, time.value().month, time.value().day);
    const QTime clock(time.value().hour, time.value().minute, time.value().second);
    // The short date and the short time in the given locale, with a space between them.
    const QString text =
        locale.toString(day, QLocale::ShortFormat) + u' ' + locale.toString(clock, QLocale::ShortFormat);
    return text.toStdU16String();
}

CTalvoFolder::CTalvoFolder(std::shared_ptr<const CatalogServices> services) : m_services(std::move(services)) {}

HRESULT CTalvoFolder::ParseDisplayName(HWND, const char16_t*, LPITEMIDLIST*)
{
    return E_NOTIMPL;
}

HRESULT CTalvoFolder::EnumObjects(HWND, DWORD, IEnumIDList** out)
{
    CCatalog& catalog = *m_services->catalog;
    // The catalog is refreshed before the lock is taken for the enumeration.
    catalog.Refresh();
    auto guard = catalog.Lock();
    return catalog.CreateEnumIDList(m_folderIdList.get(), out);
}

HRESULT CTalvoFolder::BindToObject(LPCITEMIDLIST pidl, void*, REFIID riid, void** ppv)
{
    if (!ppv) {
        return E_POINTER;
    }
    *ppv = nullptr;
    if (riid != IShellFolder::kIid) {
        return E_NOINTERFACE;
    }
    // The new folder's list is this folder's list with pidl appended, set directly rather than
    // through Initialize.
    auto folder = makeComObject<CTalvoFolder>(m_services);
    ItemIdPtr list(ILCombine(m_folderIdList.get(), pidl));
    if (!list) {
        return E_OUTOFMEMORY;
    }
    folder->m_folderIdList = std::move(list);
    return folder->QueryInterface(riid, ppv);
}

HRESULT CTalvoFolder::BindToStorage(LPCITEMIDLIST, void*, REFIID, void** ppv)
{
    if (ppv) {
        *ppv = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CTalvoFolder::CompareIDs(LPARAM, LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2)
{
    auto guard = m_services->catalog->Lock();
    // Items that are not found are compared as null nodes.
    return orderResult(CompareCatalogNodes(NodeOf(pidl1), NodeOf(pidl2)));
}

HRESULT CTalvoFolder::CreateViewObject(HWND, REFIID riid, void** ppv)
{
    if (!ppv) {
        return E_POINTER;
    }
    *ppv = nullptr;
    if (riid == IShellView::kIid) {
        // The view holds a reference to this folder.
        auto view = makeComObject<CTalvoView>(ComPtr<CTalvoFolder>(this));
        return view->QueryInterface(riid, ppv);
    }
    if (riid == IContextMenu::kIid) {
        // The menu for the folder itself, named by the folder's own list.
        ComPtr<CContextMenu> menu = CContextMenu::Create(m_services, m_folderIdList.get());
        return menu ? menu->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    return E_NOINTERFACE;
}

HRESULT CTalvoFolder::GetAttributesOf(UINT cidl, const LPCITEMIDLIST* apidl, ULONG* rgfInOut)
{
    if (!rgfInOut) {
        return E_POINTER;
    }
    if (cidl == 0) {
        *rgfInOut = kRootAttributes;
        return S_OK;
    }
    auto guard = m_services->catalog->Lock();
    // Starts with every bit set and keeps only the bits that all items share, so one file among
    // them gives zero.
    ULONG attributes = ~0U;
    for (UINT i = 0; i < cidl; ++i) {
        attributes &= attributesOf(NodeOf(apidl[i]));
    }
    *rgfInOut = attributes;
    return S_OK;
}

HRESULT CTalvoFolder::GetUIObjectOf(HWND, UINT cidl, const LPCITEMIDLIST* apidl, REFIID riid, UINT*, void** ppv)
{
    if (!ppv) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // Only a single item is served.
    if (cidl != 1 || !apidl) {
        return E_NOTIMPL;
    }
    if (riid == IExtractIconA::kIid) {
        auto guard = m_services->catalog->Lock();
        const TreeNode* node = NodeOf(apidl[0]);
        // An icon is offered only for a node with a positive closed-icon index.
        if (!node || node->iconClosed <= 0) {
            return E_NOTIMPL;
        }
        return makeComObject<CTalvoExtractIcon>(node->iconClosed, node->iconOpen)->QueryInterface(riid, ppv);
    }
    if (riid == IContextMenu::kIid) {
        // The menu needs an absolute list, which is this folder's list with the item appended.
        ItemIdPtr list(ILCombine(m_folderIdList.get(), apidl[0]));
        ComPtr<CContextMenu> menu = CContextMenu::Create(m_services, list.get());
        return menu ? menu->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    return E_NOTIMPL;
}

HRESULT CTalvoFolder::GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD uFlags, STRRET* pName)
{
    if (!pName) {
        return E_POINTER;
    }
    std::u16string name;
    {
        auto guard = m_services->catalog->Lock();
        if (const TreeNode* node = NodeOf(pidl)) {
            // Folders, parsing requests and files without a version show the node's name; other
            // files show their date in the current locale.
            const bool asPath = node->isFolder || (uFlags & SHGDN_FORPARSING) != 0 || node->fileVersion == 0;
            name = asPath ? std::u16string(node->name) : PracticeDisplayName(node->date, QLocale());
        }
    }
    // An item that is not found gets an empty name.
    return StrRetFromText(name, pName);
}

HRESULT CTalvoFolder::SetNameOf(HWND, LPCITEMIDLIST pidl, const char16_t* name, DWORD, LPITEMIDLIST* ppidlOut)
{
    // A null name is taken as empty.
    const std::u16string newName = name ? name : u"";
    std::vector<std::u16string> practices;
    {
        auto guard = m_services->catalog->Lock();
        const TreeNode* node = NodeOf(pidl);
        // Only direct children that are files are renamed; an item that is not a folder renames
        // nothing, yet the call still succeeds.
        if (node && node->isFolder) {
            for (const auto& child : node->children) {
                if (child->isFile) {
                    practices.emplace_back(child->name);
                }
            }
        }
    }
    // Files are loaded and written with the catalog's lock released.
    for (const std::u16string& path : practices) {
        // Each practice is saved under the new name in the catalog folder and its saved path
        // returned; an empty result leaves the old file in place.
        const std::u16string saved = RenameCatalogFile(path, newName, m_services->catalogFolder);
        // The old name must not take the new file with it.
        if (!saved.empty() && saved.compare(0, path.size(), path) != 0) {
            DeleteCatalogFile(path);
        }
    }
    if (ppidlOut) {
        *ppidlOut = MakeCatalogItem(1, newName);
    }
    return S_OK;
}

HRESULT CTalvoFolder::GetClassID(CLSID* pClassID)
{
    if (!pClassID) {
        return E_POINTER;
    }
    *pClassID = CLSID_TalvoFolder;
    return S_OK;
}

HRESULT CTalvoFolder::Initialize(LPCITEMIDLIST pidl)
{
    ItemIdPtr copy(ILClone(pidl));
    // A null pidl is accepted and leaves the list empty; only a failed copy of a non-null list is
    // an error.
    if (pidl && !copy) {
        return E_OUTOFMEMORY;
    }
    m_folderIdList = std::move(copy);
    return S_OK;
}

const TreeNode* CTalvoFolder::NodeOf(LPCITEMIDLIST item) const
{
    // Each caller in this file holds the catalog's lock around this lookup.
    return m_services->catalog->FindItem(m_folderIdList.get(), item);
}

void RegisterCatalogFolder(std::shared_ptr<const CatalogServices> services)
{
    // Each absolute list under the root name gets a new folder bound to it; a failed Initialize
    // gives a null folder.
    RegisterComputerFolder(kCatalogRootName, [services](LPCITEMIDLIST absolute) {
        auto folder = makeComObject<CTalvoFolder>(services);
        if (FAILED(folder->Initialize(absolute))) {
            return ComPtr<IShellFolder>();
        }
        return ComPtr<IShellFolder>(folder.get());
    });
}

} // namespace talvoshell
