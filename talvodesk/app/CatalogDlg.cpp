/*
 * Runs a two-pane open dialog over the catalog's shell folders. On the left is a folder tree,
 * listed lazily as items expand; on the right is a shell view of the chosen folder, for which the
 * dialog acts as IShellBrowser and ICommDlgBrowser. DoModal runs OnInitDialog, which finds the
 * root, fills the top level, selects a start folder and registers for folder changes. Choosing a
 * tree item queues BrowseTo, which swaps in a new view, and the view's callbacks set m_path, which
 * enables Open. Folder changes restart a single-shot timer whose refresh rebuilds the tree and
 * reselects the folder shown.
 */
#include "talvodesk/app/CatalogDlg.h"

#include "platform/com/LittleEndian.h"
#include "platform/shell/ChangeNotify.h"
#include "platform/shell/Computer.h"
#include "talvodesk/app/ResText.h"
#include "talvodesk/app/internal/DialogParts.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/core/options/StringIds.h"
#include "talvodesk/core/program/ShellItems.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace talvodesk {

using namespace platform::shell;
using platform::com::ComPtr;

namespace {

// Name of the value under m_settingsRoot that holds the window's rectangle, written on every close
// and read on opening.
constexpr std::u16string_view kRectValue = u"WindowRectOpen";
constexpr std::size_t kTreeNameLength = 520;
constexpr std::size_t kPathLength = 32768;
constexpr FOLDERSETTINGS kStartSettings{FVM_SMALLICON, 0xC1};
// Only folder creation, removal and update under the root restart the refresh timer, since the
// tree lists folders only.
constexpr LONG kTreeEvents = SHCNE_MKDIR | SHCNE_RMDIR | SHCNE_UPDATEDIR;
// The dialog's size in dialog units.
constexpr int kWidthUnits = 351;
constexpr int kHeightUnits = 188;

// The caller keeps at + 4 within the block.
std::uint32_t loadU32(const std::vector<std::uint8_t>& block, std::size_t at)
{
    return platform::com::loadLittleEndian<std::uint32_t>(block.data() + at);
}

/// The item list at `offset` of a "Shell IDList Array", when it lies wholly inside the block.
LPCITEMIDLIST listAt(const std::vector<std::uint8_t>& block, std::size_t offset)
{
    // Each item ID begins with its 16-bit size, that field included, and a zero size ends the
    // list. Example: items of 20 and 14 bytes at offset 40 put the terminator at 74, so the block
    // needs at least 76 bytes; otherwise the result is nullptr.
    std::size_t at = offset;
    while (at + 2 <= block.size()) {
        const std::size_t size = platform::com::loadLittleEndian<std::uint16_t>(block.data() + at);
        if (size == 0) {
            return reinterpret_cast<LPCITEMIDLIST>(block.data() + offset);
        }
        at += size;
    }
    return nullptr;
}

} // namespace

// Open ends the dialog with 1 and Cancel with 2, and Open stays disabled until SetPath receives a
// non-empty path. The view area holds a framed placeholder until a folder view replaces it, and
// expanding a tree item lists its children on demand.
CCatalogDlg::CCatalogDlg(QWidget* parent, const CTalvoAppModule* module)
    : QDialog(parent), m_tree(new QTreeWidget(this)), m_viewArea(new QWidget(this)),
      m_viewLayout(new QVBoxLayout(m_viewArea)), m_placeholder(new QFrame(m_viewArea)),
      m_open(new QPushButton(ResText(ModuleOrEnglish(module), strings::kOpenCaption), this)),
      m_folderSettings(kStartSettings)
{
    setWindowTitle(m_open->text());
    setSizeGripEnabled(true);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    static_cast<QFrame*>(m_placeholder)->setFrameShape(QFrame::StyledPanel);
    m_viewLayout->setContentsMargins(0, 0, 0, 0);
    m_viewLayout->addWidget(m_placeholder);
    auto* panes = new QHBoxLayout;
    panes->addWidget(m_tree, 149);
    panes->addWidget(m_viewArea, 185);
    auto* cancel = new QPushButton(ResText(ModuleOrEnglish(module), strings::kCancelText), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_open);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);
    m_open->setDefault(true);
    m_open->setEnabled(false);
    connect(m_open, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { ListChildren(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { SelectionChanged(item); });
    setMinimumSize(TemplateMinimumSize(*this, kWidthUnits, kHeightUnits));
    resize(minimumSize());
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshMilliseconds);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { OnRefreshTimer(); });
}

// Deregisters first, since the registered callback holds this. The view is released, saving its
// folder settings, before the tree records that hold the shell folders are cleared.
CCatalogDlg::~CCatalogDlg()
{
    if (m_notify != 0) {
        SHChangeNotifyDeregister(m_notify);
    }
    ReleaseView();
    ClearTree();
}

void CCatalogDlg::SetStartFolder(std::u16string event, std::u16string shooter)
{
    m_startEvent = std::move(event);
    m_startShooter = std::move(shooter);
}

void CCatalogDlg::done(int result)
{
    // Every close routed through done stores the window rectangle first, including Open, Cancel
    // and QDialog::reject.
    StoreWindowRect(*this, m_settingsRoot, kRectValue);
    QDialog::done(result);
}

int CCatalogDlg::DoModal()
{
    OnInitDialog();
    // Any result other than 1, a window closed by reject included, is reported as 2.
    return exec() == 1 ? 1 : 2;
}

void CCatalogDlg::OnInitDialog()
{
    CentreOnOwner(*this);
    (void)RestoreWindowRect(*this, m_settingsRoot, kRectValue); // else it stays centred
    if (!RefreshTree()) {
        return; // No catalog: an empty dialog that can only be cancelled.
    }
    // The browse queued by making the first folder current has not run yet, so a start folder
    // selected below replaces it, and the first folder's view is never built.
    if (m_tree->topLevelItemCount() > 0) {
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    }
    // The start list is the root's list, then an item for the event and, when one is given, one
    // for the shooter. SelectTreeItem lists the tree down to it, and nothing changes when no such
    // folder exists.
    if (!m_startEvent.empty()) {
        ItemIdPtr list(ILClone(m_root.get()));
        list.reset(ILAppend(list.release(), ItemIdPtr(MakeCatalogItem(1, m_startEvent)).get()));
        if (!m_startShooter.empty()) {
            list.reset(ILAppend(list.release(), ItemIdPtr(MakeCatalogItem(1, m_startShooter)).get()));
        }
        SelectTreeItem(list.get(), true);
    }
    m_notify = SHChangeNotifyRegister(m_root.get(), true, kTreeEvents, [this](LONG, LPCITEMIDLIST) {
        m_refreshTimer.start(); // A burst of changes refreshes once, after the last.
    });
}

void CCatalogDlg::OnRefreshTimer()
{
    m_refreshTimer.stop();
    // The shown folder's list is taken before ReleaseView clears m_current, so the same folder can
    // be found again in the rebuilt tree; if it is gone, nothing is selected here.
    ItemIdPtr shown = std::move(m_current);
    ReleaseView();
    if (RefreshTree() && shown) {
        SelectTreeItem(shown.get(), true);
    }
}

HRESULT CCatalogDlg::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject) {
        return E_POINTER;
    }
    if (riid == IUnknown::kIid || riid == IShellBrowser::kIid) {
        *ppvObject = static_cast<IShellBrowser*>(this);
    } else if (riid == ICommDlgBrowser::kIid) {
        *ppvObject = static_cast<ICommDlgBrowser*>(this);
    } else {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT CCatalogDlg::GetWindow(HWND* phwnd)
{
    if (!phwnd) {
        return E_POINTER;
    }
    *phwnd = this;
    return S_OK;
}

// A relative list is appended to the folder shown, so it fails when none is shown. The result goes
// through the tree: a list not found there, or equal to the folder shown, changes nothing, yet
// S_OK is still returned.
HRESULT CCatalogDlg::BrowseObject(LPCITEMIDLIST pidl, UINT wFlags)
{
    if (!pidl) {
        return E_INVALIDARG;
    }
    ItemIdPtr list;
    if ((wFlags & SBSP_RELATIVE) != 0) {
        if (!m_current) {
            return E_UNEXPECTED;
        }
        list.reset(ILCombine(m_current.get(), pidl));
    } else {
        list.reset(ILClone(pidl));
    }
    SelectTreeItem(list.get(), false);
    return S_OK;
}

HRESULT CCatalogDlg::OnDefaultCommand(IShellView*)
{
    const std::vector<Selected> selected = ReadSelection();
    if (std::any_of(selected.begin(), selected.end(), [](const Selected& item) { return item.isFolder; })) {
        return S_FALSE; // The view opens the folder itself.
    }
    // With files only, the first selected path becomes the result and Open is clicked through the
    // event queue, after this callback has returned to the view. S_OK tells the view the command
    // was handled, even when nothing was chosen.
    if (!selected.empty() && !selected.front().path.empty()) {
        SetPath(selected.front().path);
        QMetaObject::invokeMethod(m_open, &QPushButton::click, Qt::QueuedConnection);
    }
    return S_OK;
}

// Open follows the first selected non-folder item that has a path; a selection of folders only, or
// of nothing, leaves the path empty and Open disabled.
HRESULT CCatalogDlg::OnStateChange(IShellView*, ULONG uChange)
{
    if (uChange != CDBOSC_SELCHANGE) {
        return S_OK;
    }
    SetPath({});
    for (const Selected& item : ReadSelection()) {
        if (!item.isFolder && !item.path.empty()) {
            SetPath(item.path);
            break;
        }
    }
    return S_OK;
}

bool CCatalogDlg::RefreshTree()
{
    ClearTree();
    // The root folder and its list are found once and kept for later refreshes; without a root,
    // the tree stays empty.
    if (!m_rootFolder && !FindCatalogRoot(m_rootFolder, m_root)) {
        return false;
    }
    FillTreeLevel(*m_rootFolder, m_root.get(), nullptr);
    return true;
}

void CCatalogDlg::FillTreeLevel(IShellFolder& folder, LPCITEMIDLIST parentList, QTreeWidgetItem* parentItem)
{
    ComPtr<IEnumIDList> items;
    if (FAILED(folder.EnumObjects(this, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, items.put()))) {
        return;
    }
    std::vector<QTreeWidgetItem*> added;
    std::vector<QTreeWidgetItem*> toExpand;
    LPITEMIDLIST next = nullptr;
    while (items->Next(1, &next, nullptr) == S_OK) {
        ItemIdPtr item(next);
        const LPCITEMIDLIST one[] = {item.get()};
        // In-out value: it asks for just these two attributes. A non-folder, or an item whose
        // attributes or name cannot be read, is skipped.
        ULONG attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
        char16_t name[kTreeNameLength] = {};
        if (FAILED(folder.GetAttributesOf(1, one, &attributes)) || (attributes & SFGAO_FOLDER) == 0 ||
            !GetItemDisplayName(folder, item.get(), SHGDN_NORMAL, name, kTreeNameLength)) {
            continue;
        }
        std::u16string text(name);
        // Top-level items are event folders. The filter compares the folder's own name before the
        // namer renames it, and a name the namer does not know stays as it is.
        if (!parentItem) {
            if (!m_eventFilter.empty() && m_eventFilter != text) {
                continue;
            }
            if (m_eventNamer) {
                text = m_eventNamer(text).value_or(text);
            }
        }
        auto record = std::make_unique<TreeRecord>();
        record->parent = ComPtr<IShellFolder>(&folder);
        // The absolute list must be built from item before item is moved into relative.
        record->absolute.reset(ILCombine(parentList, item.get()));
        record->relative = std::move(item);
        // A folder with subfolders keeps an expander until ListChildren lists it and clears this
        // flag.
        record->unlisted = (attributes & SFGAO_HASSUBFOLDER) != 0;
        auto* treeItem = new QTreeWidgetItem(QStringList{QString::fromStdU16String(text)});
        treeItem->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        treeItem->setChildIndicatorPolicy(record->unlisted ? QTreeWidgetItem::ShowIndicator
                                                           : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        m_records.emplace(treeItem, std::move(record));
        added.push_back(treeItem);
        if (!parentItem && !m_eventFilter.empty()) {
            toExpand.push_back(treeItem);
        }
    }
    // The folder's own order; a failing comparison counts as equal.
    std::stable_sort(added.begin(), added.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const TreeRecord& first = *m_records.at(a);
        const HRESULT order = first.parent->CompareIDs(0, first.relative.get(), m_records.at(b)->relative.get());
        // CompareIDs gives the order in its low 16 bits as a signed value. A result of 0x0000FFFF
        // reads as -1 and puts a before b.
        return SUCCEEDED(order) && static_cast<std::int16_t>(order & 0xFFFF) < 0;
    });
    for (QTreeWidgetItem* item : added) {
        if (parentItem) {
            parentItem->addChild(item);
        } else {
            m_tree->addTopLevelItem(item);
        }
    }
    // Expanding emits itemExpanded, so each event folder matching the filter has its children
    // listed at once.
    for (QTreeWidgetItem* item : toExpand) {
        item->setExpanded(true);
    }
}

void CCatalogDlg::ListChildren(QTreeWidgetItem* item)
{
    // Each item is listed at most once: the flag is cleared before binding, so a failed bind
    // leaves the item childless and is not retried.
    auto found = m_records.find(item);
    if (found == m_records.end() || !found->second->unlisted) {
        return;
    }
    TreeRecord& record = *found->second;
    record.unlisted = false;
    ComPtr<IShellFolder> folder;
    if (SUCCEEDED(record.parent->BindToObject(record.relative.get(), nullptr, IShellFolder::kIid, folder.putVoid()))) {
        FillTreeLevel(*folder, record.absolute.get(), item);
    }
}

bool CCatalogDlg::SelectTreeItem(LPCITEMIDLIST list, bool force)
{
    // Unless forced, asking for the folder already shown does nothing.
    if (!force && ILIsEqual(list, m_current.get())) {
        return false;
    }
    std::vector<QTreeWidgetItem*> roots;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        roots.push_back(m_tree->topLevelItem(i));
    }
    QTreeWidgetItem* item = FindTreeItem(list, roots);
    if (!item) {
        return false;
    }
    if (m_tree->currentItem() == item) {
        SelectionChanged(item); // Shown again after a refresh.
    } else {
        m_tree->setCurrentItem(item);
    }
    return true;
}

QTreeWidgetItem* CCatalogDlg::FindTreeItem(LPCITEMIDLIST list, const std::vector<QTreeWidgetItem*>& level)
{
    // The whole level is checked before any descent, then each item is listed and searched below
    // in turn. A list found nowhere therefore lists every folder that has subfolders.
    for (QTreeWidgetItem* item : level) {
        if (ILIsEqual(m_records.at(item)->absolute.get(), list)) {
            return item;
        }
    }
    for (QTreeWidgetItem* item : level) {
        ListChildren(item);
        if (QTreeWidgetItem* found = FindTreeItem(list, ChildrenOf(item))) {
            return found;
        }
    }
    return nullptr;
}

std::vector<QTreeWidgetItem*> CCatalogDlg::ChildrenOf(QTreeWidgetItem* item) const
{
    std::vector<QTreeWidgetItem*> children;
    for (int i = 0; i < item->childCount(); ++i) {
        children.push_back(item->child(i));
    }
    return children;
}

void CCatalogDlg::SelectionChanged(QTreeWidgetItem* item)
{
    auto found = m_records.find(item);
    // Items without a record, such as a null item, are ignored, and so is the folder already
    // shown.
    if (found == m_records.end() || ILIsEqual(found->second->absolute.get(), m_current.get())) {
        return;
    }
    // Several changes before the queued call runs still lead to one browse: the first call takes
    // the latest m_pending, and later ones find it empty.
    m_pending.reset(ILClone(found->second->absolute.get()));
    // Shown once the tree has settled, as a posted message would be.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (ItemIdPtr pending = std::move(m_pending)) {
                BrowseTo(pending.get());
            }
        },
        Qt::QueuedConnection);
}

bool CCatalogDlg::BrowseTo(LPCITEMIDLIST list)
{
    // The old view is released, saving its settings, before anything new is built. On failure
    // m_current stays empty and the placeholder shows.
    SetPath({});
    ReleaseView();
    ComPtr<IShellFolder> folder;
    ComPtr<IShellView> view;
    HWND window = nullptr;
    // Each step needs the one before it: bind to the folder, create its view with the dialog as
    // browser, then create its window in the view area with the last folder settings.
    if (SUCCEEDED(BindToFolder(list, folder.put())) &&
        SUCCEEDED(folder->CreateViewObject(this, IShellView::kIid, view.putVoid())) &&
        SUCCEEDED(view->CreateViewWindow(nullptr, &m_folderSettings, this, m_viewArea, &window)) && window) {
        m_currentFolder = std::move(folder);
        m_view = std::move(view);
        m_viewWindow = window;
        m_current.reset(ILClone(list));
        m_placeholder->hide();
        m_viewLayout->addWidget(window);
        window->show();
        return true;
    }
    if (view) {
        (void)view->DestroyViewWindow(); // Best effort: the view is dropped either way.
    }
    m_placeholder->show();
    return false;
}

void CCatalogDlg::ReleaseView()
{
    if (m_view) {
        (void)m_view->GetCurrentInfo(&m_folderSettings); // Unread: the next view takes the last settings.
        (void)m_view->DestroyViewWindow();               // Best effort: the view is released either way.
    }
    m_view.reset();
    m_currentFolder.reset();
    m_viewWindow = nullptr;
    m_current.reset();
    m_placeholder->show();
}

std::vector<CCatalogDlg::Selected> CCatalogDlg::ReadSelection()
{
    std::vector<Selected> selected;
    ComPtr<IDataObject> selection;
    if (!m_view || !m_currentFolder ||
        FAILED(m_view->GetItemObject(SVGIO_SELECTION, IDataObject::kIid, selection.putVoid()))) {
        return selected;
    }
    FORMATETC format;
    format.cfFormat = RegisterClipboardFormat(u"Shell IDList Array");
    STGMEDIUM medium;
    // A block under 4 bytes has no count to read.
    if (FAILED(selection->GetData(&format, &medium)) || medium.hGlobal.size() < 4) {
        return selected;
    }
    const std::vector<std::uint8_t>& block = medium.hGlobal;
    // After the count come count + 1 offsets, and the first, the parent folder's, is skipped. The
    // check keeps every offset read inside the block: with 16 bytes, (16 - 4) / 4 - 1 = 2 items,
    // whose offsets end at byte 16.
    const std::size_t count = loadU32(block, 0);
    if (count > (block.size() - 4) / 4 - 1) {
        return selected;
    }
    for (std::size_t i = 1; i <= count; ++i) {
        LPCITEMIDLIST item = listAt(block, loadU32(block, 4 + 4 * i));
        if (!item) {
            continue;
        }
        ULONG attributes = SFGAO_FOLDER;
        (void)m_currentFolder->GetAttributesOf(1, &item, &attributes); // A failure reads as no folder.
        std::u16string path(kPathLength, u'\0');
        if (!GetItemDisplayName(*m_currentFolder, item, SHGDN_FORPARSING, path.data(), path.size())) {
            continue;
        }
        // Cuts the buffer back to the name written, at its first NUL.
        path.resize(std::char_traits<char16_t>::length(path.c_str()));
        selected.push_back({(attributes & SFGAO_FOLDER) != 0, std::move(path)});
    }
    return selected;
}

void CCatalogDlg::SetPath(std::u16string path)
{
    m_path = std::move(path);
    m_open->setEnabled(!m_path.empty());
}

void CCatalogDlg::ClearTree()
{
    // Clearing the tree deletes its items, which are the keys of m_records, so the records must go
    // too.
    m_tree->clear();
    m_records.clear();
}

} // namespace talvodesk
