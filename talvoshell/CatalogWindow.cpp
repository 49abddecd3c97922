/*
 * Hosts one shell view of the catalog at a time inside a main window and acts as that view's
 * browser. Navigate binds the folder an absolute list names, creates its view and puts it in place
 * of the old one, keeping the display settings the old view last reported. BrowseObject is called
 * from inside the view, so it hands Navigate to the event loop. Up cuts the last item off the
 * current list. The toolbar and caption come from the texts in force, and Retranslate sets them
 * again.
 */
#include "talvoshell/CatalogWindow.h"

#include "catalogcache/CatalogEnglish.h"
#include "platform/shell/Computer.h"

#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>

namespace talvoshell {

using namespace platform::shell;
using platform::com::ComPtr;

namespace {

/// The computer's and the root's items.
constexpr int kRootDepth = 2;

int depthOf(LPCITEMIDLIST list)
{
    // Counts the items one by one until the list ends; a list whose size is zero counts as depth
    // zero.
    int depth = 0;
    for (LPCITEMIDLIST item = ILGetSize(list) > 0 ? list : nullptr; item; item = ILNext(item)) {
        ++depth;
    }
    return depth;
}

} // namespace

CatalogWindow::CatalogWindow(catalogcache::SharedCatalogTexts texts)
    : m_texts(std::move(texts)), m_tools(addToolBar(QString())),
      m_up(m_tools->addAction(QString(), this, [this] { Up(); })), m_area(new QWidget(this)),
      m_layout(new QVBoxLayout(m_area))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_area);
    // Sets the toolbar and caption texts; no folder is shown yet, so Retranslate makes no view
    // here.
    Retranslate();
    resize(640, 420);
}

void CatalogWindow::Retranslate()
{
    m_tools->setWindowTitle(text(catalogcache::kFoldersText));
    m_up->setText(text(catalogcache::kUpText));
    if (m_current) {
        (void)Navigate(m_current.get()); // A folder that went keeps its view as it was.
    }
    ShowTitle();
}

void CatalogWindow::ShowTitle()
{
    QString title = text(catalogcache::kCatalogCaptionText);
    // Skips the computer's and the root's items, so the list computer/root/Event/Shooter gives the
    // caption text followed by " - Event - Shooter".
    for (LPCITEMIDLIST item = m_current ? ILNext(ILNext(m_current.get())) : nullptr; item; item = ILNext(item)) {
        title += QStringLiteral(" - ") + QString::fromStdU16String(ILItemName(item));
    }
    setWindowTitle(title);
}

CatalogWindow::~CatalogWindow()
{
    ReleaseView();
}

bool CatalogWindow::Navigate(LPCITEMIDLIST absolute)
{
    ComPtr<IShellFolder> folder;
    ComPtr<IShellView> view;
    if (FAILED(BindToFolder(absolute, folder.put())) ||
        FAILED(folder->CreateViewObject(this, IShellView::kIid, view.putVoid()))) {
        return false;
    }
    // The old view is released only once the new view object exists, and its GetCurrentInfo leaves
    // m_settings holding its mode for the next CreateViewWindow.
    ReleaseView();
    HWND window = nullptr;
    if (FAILED(view->CreateViewWindow(nullptr, &m_settings, this, m_area, &window))) {
        return false;
    }
    m_layout->addWidget(window);
    m_view = std::move(view);
    m_current.reset(ILClone(absolute));
    ShowTitle();
    return true;
}

void CatalogWindow::Up()
{
    // Up does nothing at the root or above, which is a depth of 2 or less (the computer's and the
    // root's items).
    if (depthOf(m_current.get()) <= kRootDepth) {
        return;
    }
    LPCITEMIDLIST last = ILFindLastID(m_current.get());
    ItemIdPtr parent(ILClone(m_current.get()));
    // The last item starts at the whole size less the last item's size; writing a zero-sized
    // terminator there makes the clone end at the parent.
    std::memset(parent->bytes + (ILGetSize(m_current.get()) - ILGetSize(last)), 0, 2);
    Navigate(parent.get());
}

HRESULT CatalogWindow::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject) {
        return E_POINTER;
    }
    if (riid != IUnknown::kIid && riid != IShellBrowser::kIid) {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IShellBrowser*>(this);
    return S_OK;
}

HRESULT CatalogWindow::GetWindow(HWND* phwnd)
{
    if (!phwnd) {
        return E_POINTER;
    }
    *phwnd = this;
    return S_OK;
}

HRESULT CatalogWindow::BrowseObject(LPCITEMIDLIST pidl, UINT wFlags)
{
    if (!pidl) {
        return E_INVALIDARG;
    }
    // A relative list is appended to the folder shown; any other list is taken as absolute.
    ItemIdPtr list((wFlags & SBSP_RELATIVE) != 0 ? ILCombine(m_current.get(), pidl) : ILClone(pidl));
    // The view answers the user from its own events: it must not be destroyed under them.
    QMetaObject::invokeMethod(
        this,
        [this, shown = std::shared_ptr<ITEMIDLIST>(list.release(), ItemIdListDeleter())] { Navigate(shown.get()); },
        Qt::QueuedConnection);
    return S_OK;
}

void CatalogWindow::ReleaseView()
{
    if (m_view) {
        (void)m_view->GetCurrentInfo(&m_settings); // Fails only for a null pointer.
        (void)m_view->DestroyViewWindow();         // Always S_OK.
        m_view.reset();
    }
}

} // namespace talvoshell
