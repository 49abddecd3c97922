/*
 * Builds the shell context menu for one catalog node, named by an absolute list, and carries out
 * its commands by starting other programs or deleting practice files. Create checks that the node
 * exists and records whether it is a folder. QueryContextMenu inserts Open, New practice (folders
 * only) and Delete and records their offsets, and InvokeCommand maps an offset back to a command.
 * Each command finds the node again under the catalog's lock, collects what it needs, and starts
 * programs or deletes files only after the lock is released.
 */
#include "talvoshell/ContextMenu.h"

#include "catalogcache/CatalogEnglish.h"
#include "platform/com/Bstr.h"
#include "talvoshell/CatalogFiles.h"

#include <algorithm>

namespace talvoshell {

using namespace platform::shell;
using platform::com::ComPtr;
using platform::com::utf16ToUtf8;

namespace {

void collectPractices(const TreeNode& node, std::vector<std::u16string>& paths)
{
    // Takes the node's own name when it is a file, then every file below it, depth first.
    if (node.isFile) {
        paths.emplace_back(node.name);
    }
    for (const auto& child : node.children) {
        collectPractices(*child, paths);
    }
}

} // namespace

ComPtr<CContextMenu> CContextMenu::Create(std::shared_ptr<const CatalogServices> services, LPCITEMIDLIST absolute)
{
    bool isFolder = false;
    {
        // The node is looked up under the catalog's lock; a list that names no node gives no menu.
        auto guard = services->catalog->Lock();
        const TreeNode* node = services->catalog->FindNode(absolute);
        if (!node) {
            return nullptr;
        }
        isFolder = node->isFolder;
    }
    ItemIdPtr copy(ILClone(absolute));
    return copy ? platform::com::makeComObject<CContextMenu>(std::move(services), std::move(copy), isFolder) : nullptr;
}

CContextMenu::CContextMenu(std::shared_ptr<const CatalogServices> services, ItemIdPtr absolute, bool isFolder)
    : m_services(std::move(services)), m_idList(std::move(absolute)), m_isFolder(isFolder)
{
}

HRESULT CContextMenu::QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT, UINT uFlags)
{
    if (!hmenu) {
        return E_INVALIDARG;
    }
    auto guard = lock();
    // Items go at indexMenu, clamped to the menu's end, each next one right after the last
    // inserted.
    UINT position = std::min<UINT>(indexMenu, static_cast<UINT>(hmenu->size()));
    auto insert = [&](int offset, std::u16string text, bool isDefault) {
        hmenu->insert(hmenu->begin() + position++, MenuItem{idCmdFirst + offset, std::move(text), isDefault});
    };
    int offset = kOpenOffset;
    insert(offset++, CatalogText(*m_services, catalogcache::kOpenText), true);
    // -1 marks New practice as not offered by this call of QueryContextMenu.
    m_newOffset = -1;
    // New practice is offered only for folders, and not when only the default item is asked for.
    if (m_isFolder && (uFlags & CMF_DEFAULTONLY) == 0) {
        m_newOffset = offset++;
        insert(m_newOffset, CatalogText(*m_services, catalogcache::kNewPracticeText), false);
    }
    m_deleteOffset = offset++;
    insert(m_deleteOffset, CatalogText(*m_services, catalogcache::kDeleteText), false);
    // Returns one past the last offset used: for a folder, Open, New practice and Delete take
    // three offsets counted from kOpenOffset.
    return makeHresult(static_cast<std::uint32_t>(offset));
}

HRESULT CContextMenu::InvokeCommand(const CMINVOKECOMMANDINFO* pici)
{
    if (!pici) {
        return E_INVALIDARG;
    }
    // An integer verb is the offset from idCmdFirst.
    const int offset = IsIntVerb(pici->lpVerb) ? static_cast<int>(reinterpret_cast<std::uintptr_t>(pici->lpVerb))
                                               : kOpenOffset; // A verb by name opens.
    int newPractice = 0;
    int remove = 0;
    {
        // The offsets are copied under the object's lock, because QueryContextMenu writes them
        // under it.
        auto guard = lock();
        newPractice = m_newOffset;
        remove = m_deleteOffset;
    }
    if (offset == kOpenOffset) {
        Open();
    } else if (offset == newPractice) {
        NewPractice();
    } else if (offset == remove) {
        Delete(pici->hwnd);
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

void CContextMenu::Open()
{
    std::vector<std::string> argv;
    {
        auto guard = m_services->catalog->Lock();
        const TreeNode* node = m_services->catalog->FindNode(m_idList.get());
        if (!node) {
            return;
        }
        if (node->isFile) {
            // A practice file opens in talvodesk, with the node's name as its one argument.
            argv = {ProgramPath("talvodesk").string(), utf16ToUtf8(node->name)};
        } else {
            // A folder opens in a browser window of its own.
            argv = {ProgramPath("talvo-catalog").string()};
            // The names after the computer's and the root's items are passed one per argument,
            // from the root down.
            for (LPCITEMIDLIST item = ILNext(ILNext(m_idList.get())); item; item = ILNext(item)) {
                argv.push_back(utf16ToUtf8(ILItemName(item)));
            }
        }
    }
    // Started only after the catalog's lock is released.
    m_services->launcher->Start(argv);
}

void CContextMenu::NewPractice()
{
    std::vector<std::string> argv;
    {
        auto guard = m_services->catalog->Lock();
        const CCatalog& catalog = *m_services->catalog;
        const TreeNode* node = catalog.FindNode(m_idList.get());
        if (!node || !node->isFolder) {
            return;
        }
        // A folder that has a parent is taken as a shooter under that event; a folder without one
        // is taken as the event, with an empty shooter.
        const TreeNode* event = catalog.FindParent(*node);
        const std::u16string_view eventName = event ? event->name : node->name;
        const std::u16string_view shooter = event ? node->name : u"";
        argv = {ProgramPath("talvodesk").string(), "/n", utf16ToUtf8(eventName), utf16ToUtf8(shooter)};
    }
    m_services->launcher->Start(argv);
}

void CContextMenu::Delete(HWND owner)
{
    // When there is no way to ask, nothing is deleted, and a no returns the same way.
    if (!m_services->confirm || !m_services->confirm(owner, CatalogText(*m_services, catalogcache::kDeleteQuestionText),
                                                     CatalogText(*m_services, catalogcache::kCatalogCaptionText))) {
        return;
    }
    std::vector<std::u16string> paths;
    {
        auto guard = m_services->catalog->Lock();
        if (const TreeNode* node = m_services->catalog->FindNode(m_idList.get())) {
            collectPractices(*node, paths);
        }
    }
    // Files are deleted with the catalog's lock released.
    for (const std::u16string& path : paths) {
        DeleteCatalogFile(path);
    }
}

} // namespace talvoshell
