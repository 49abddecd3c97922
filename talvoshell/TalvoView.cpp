/*
 * Shows a catalog folder's items in a Qt list inside a file browser or file dialog. CTalvoView
 * owns a CatalogItemModel built on its folder. When the browser asks for a window, the view
 * creates a TalvoViewWidget around that model. The widget passes activation, selection changes and
 * context-menu requests back to the view, which answers them through the folder, the browser or
 * the dialog. Refresh fills the model, and the change notifications registered on the folder's ID
 * list call it again. CreateViewWindow must run before anything uses the widget, and
 * DestroyViewWindow, which the destructor also calls, undoes it.
 */
#include "talvoshell/TalvoView.h"

#include "platform/shell/ChangeNotify.h"
#include "talvoshell/CatalogItemModel.h"
#include "talvoshell/ContextMenu.h"
#include "talvoshell/DataObject.h"
#include "talvoshell/TalvoFolder.h"

#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

namespace talvoshell {

using namespace platform::shell;
using platform::com::ComPtr;

namespace {

// The events under the folder's ID list that trigger a refresh: items or folders created or
// deleted, and folder or item updates.
constexpr LONG kViewEvents =
    SHCNE_CREATE | SHCNE_DELETE | SHCNE_MKDIR | SHCNE_RMDIR | SHCNE_UPDATEDIR | SHCNE_UPDATEITEM;
// The id range given to QueryContextMenu. The chosen id minus this first id is the verb's offset,
// so with 0 the id is the offset itself.
constexpr UINT kFirstMenuId = 0;
constexpr UINT kLastMenuId = 100;

} // namespace

// m_list is parented to this widget, so Qt deletes it along with the widget.
TalvoViewWidget::TalvoViewWidget(CTalvoView& view, CatalogItemModel* model, QWidget* parent)
    : QWidget(parent), m_view(view), m_list(new QTreeView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setModel(model);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->header()->setSectionsClickable(false);
    m_list->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the widget passes on to the list.
    setFocusProxy(m_list);
    FitColumns();
    // Every Fill can change the content, so the widths are fitted again after each reset.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { FitColumns(); });
    connect(m_list, &QAbstractItemView::activated, this, [this] { m_view.Activate(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_view.SelectionChanged(); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowContextMenu(at); });
}

// Each column keeps at least its kColumnWidths minimum and grows to fit its content: a minimum of
// 80 with content 120 wide gives 120.
void TalvoViewWidget::FitColumns()
{
    for (int column = 0; column < m_list->model()->columnCount(); ++column) {
        m_list->resizeColumnToContents(column); // The title's and the values' width.
        m_list->setColumnWidth(column, std::max(CatalogItemModel::kColumnWidths[column], m_list->columnWidth(column)));
    }
}

// Report style shows the header and every column after the first; otherwise only the first column
// is visible.
void TalvoViewWidget::SetReportStyle(bool report)
{
    m_list->setHeaderHidden(!report);
    for (int column = 1; column < m_list->model()->columnCount(); ++column) {
        m_list->setColumnHidden(column, !report);
    }
}

// The rows are sorted ascending, so callers that take front() get the topmost selected row.
std::vector<int> TalvoViewWidget::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TalvoViewWidget::ShowContextMenu(const QPoint& at)
{
    ComPtr<IContextMenu> menu = m_view.ContextMenu();
    std::vector<MenuItem> items;
    // With no menu, or a menu that fails to fill, no popup is shown.
    if (!menu || FAILED(menu->QueryContextMenu(&items, 0, kFirstMenuId, kLastMenuId, CMF_NORMAL))) {
        return;
    }
    QMenu popup(this);
    for (const MenuItem& item : items) {
        QAction* action = popup.addAction(QString::fromStdU16String(item.text));
        // The id is kept on the action so the choice can be mapped back to a verb.
        action->setData(item.id);
        if (item.isDefault) {
            popup.setDefaultAction(action);
        }
    }
    // exec blocks until an entry is chosen, and returns null when the menu is dismissed.
    QAction* chosen = popup.exec(m_list->viewport()->mapToGlobal(at));
    if (!chosen) {
        return;
    }
    CMINVOKECOMMANDINFO command;
    command.hwnd = this;
    command.lpVerb = MakeIntVerb(chosen->data().toUInt() - kFirstMenuId);
    (void)menu->InvokeCommand(&command); // A vanished item does nothing.
}

// The model is built on the same folder, so it lists that folder's items.
CTalvoView::CTalvoView(ComPtr<CTalvoFolder> folder)
    : m_folder(std::move(folder)), m_model(std::make_unique<CatalogItemModel>(m_folder))
{
}

// The notification callback captures this, so it is deregistered here before the view goes away.
CTalvoView::~CTalvoView()
{
    (void)DestroyViewWindow(); // Always S_OK.
}

HRESULT CTalvoView::GetWindow(HWND* phwnd)
{
    if (!phwnd) {
        return E_POINTER;
    }
    *phwnd = m_widget.data();
    // phwnd is written even when there is no widget; it then receives null along with E_FAIL.
    return m_widget ? S_OK : E_FAIL;
}

HRESULT CTalvoView::UIActivate(UINT uState)
{
    // Only records the state; nothing else reads the activation here.
    m_uiState = uState;
    return S_OK;
}

HRESULT CTalvoView::Refresh()
{
    // With no dialog every item is listed; with one, only the items for which IncludeObject
    // returns exactly S_OK.
    m_model->Fill([this](LPCITEMIDLIST item) { return !m_dialog || m_dialog->IncludeObject(this, item) == S_OK; });
    if (m_widget) {
        // The header and the extra columns are shown only when the listing holds practices.
        m_widget->SetReportStyle(m_model->HoldsPractices());
    }
    return S_OK;
}

HRESULT CTalvoView::CreateViewWindow(IShellView*, const FOLDERSETTINGS* pfs, IShellBrowser* psb, HWND parent,
                                     HWND* phWnd)
{
    if (!psb || !phWnd) {
        return E_INVALIDARG;
    }
    // The browser is kept so that Activate can browse into folders.
    m_browser = ComPtr<IShellBrowser>(psb);
    if (pfs) {
        m_settings = *pfs;
    }
    (void)psb->QueryInterface(ICommDlgBrowser::kIid, m_dialog.putVoid()); // A plain browser has none.
    // The widget is created before Refresh, so that Refresh can apply the report style to it.
    m_widget = new TalvoViewWidget(*this, m_model.get(), parent);
    // Registered only after the widget exists, because each notification calls Refresh, which
    // reaches the widget.
    m_notify = SHChangeNotifyRegister(m_folder->FolderIdList(), false, kViewEvents,
                                      [this](LONG, LPCITEMIDLIST) { (void)Refresh(); }); // Always S_OK.
    // As above.
    (void)Refresh();
    m_widget->show();
    *phWnd = m_widget.data();
    return S_OK;
}

HRESULT CTalvoView::DestroyViewWindow()
{
    // A zero id means nothing is registered, so a second call skips the deregistration.
    if (m_notify != 0) {
        SHChangeNotifyDeregister(m_notify);
        m_notify = 0;
    }
    delete m_widget.data();
    m_browser.reset();
    m_dialog.reset();
    return S_OK;
}

HRESULT CTalvoView::GetCurrentInfo(FOLDERSETTINGS* pfs)
{
    if (!pfs) {
        return E_POINTER;
    }
    *pfs = m_settings;
    return S_OK;
}

HRESULT CTalvoView::GetItemObject(UINT uItem, REFIID riid, void** ppv)
{
    if (!ppv) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // Only a data object is offered, and only for the selection or for all items; every other
    // request gets E_NOINTERFACE.
    if (riid != IDataObject::kIid || (uItem != SVGIO_SELECTION && uItem != SVGIO_ALLVIEW)) {
        return E_NOINTERFACE;
    }
    std::vector<LPCITEMIDLIST> items;
    if (uItem == SVGIO_SELECTION) {
        // With no window there is no selection, so SVGIO_SELECTION gives an empty data object.
        for (int row : m_widget ? m_widget->SelectedRows() : std::vector<int>()) {
            items.push_back(m_model->Item(row));
        }
    } else {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            items.push_back(m_model->Item(row));
        }
    }
    auto data = platform::com::makeComObject<CTalvoDataObject>(m_folder->FolderIdList(), items);
    return data->QueryInterface(riid, ppv);
}

void CTalvoView::Activate()
{
    const std::vector<int> rows = m_widget ? m_widget->SelectedRows() : std::vector<int>();
    if (rows.empty()) {
        return;
    }
    // In a file dialog, S_OK means the dialog took the default command itself, and the view does
    // nothing more.
    if (m_dialog && m_dialog->OnDefaultCommand(this) == S_OK) {
        return;
    }
    // A copy of the first selected row's item, owned here and freed on return.
    ItemIdPtr item(ILClone(m_model->Item(rows.front())));
    ULONG attributes = 0;
    const LPCITEMIDLIST items[] = {item.get()};
    // A vanished item reads as no folder, and opening it then does nothing.
    (void)m_folder->GetAttributesOf(1, items, &attributes);
    // Folders are browsed into relative to the current folder; any other item is opened through
    // its context menu.
    if ((attributes & SFGAO_FOLDER) != 0) {
        if (m_browser) {
            (void)m_browser->BrowseObject(item.get(), SBSP_RELATIVE); // Fails only for a null item.
        }
        return;
    }
    // The context menu needs an absolute ID list: the folder's own list with the item appended.
    ItemIdPtr absolute(ILCombine(m_folder->FolderIdList(), item.get()));
    if (ComPtr<CContextMenu> menu = CContextMenu::Create(m_folder->SharedServices(), absolute.get())) {
        CMINVOKECOMMANDINFO open;
        open.lpVerb = "open";
        (void)menu->InvokeCommand(&open); // A verb by name always opens.
    }
}

void CTalvoView::SelectionChanged()
{
    if (m_dialog) {
        (void)m_dialog->OnStateChange(this, CDBOSC_SELCHANGE); // The dialog's answer is advisory.
    }
}

ComPtr<IContextMenu> CTalvoView::ContextMenu()
{
    ComPtr<IContextMenu> menu;
    // With a selection the menu is the first selected item's; otherwise it is the folder's
    // background menu from CreateViewObject.
    const std::vector<int> rows = m_widget ? m_widget->SelectedRows() : std::vector<int>();
    if (!rows.empty()) {
        const LPCITEMIDLIST items[] = {m_model->Item(rows.front())};
        // Null on failure: no menu.
        (void)m_folder->GetUIObjectOf(m_widget, 1, items, IContextMenu::kIid, nullptr, menu.putVoid());
    } else {
        (void)m_folder->CreateViewObject(m_widget, IContextMenu::kIid, menu.putVoid()); // As above.
    }
    // Null when the folder gave no menu; ShowContextMenu then shows nothing.
    return menu;
}

} // namespace talvoshell
