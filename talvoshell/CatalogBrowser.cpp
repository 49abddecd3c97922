/*
 * Sets up the catalog browser: its services, the shell folder registration, the change monitor and
 * the window, all following the user's language choice.
 */
#include "talvoshell/CatalogBrowser.h"

#include "platform/lang/LanguageChoice.h"
#include "platform/shell/Computer.h"
#include "talvoshell/CatalogMonitor.h"
#include "talvoshell/CatalogWindow.h"
#include "talvoshell/TalvoFolder.h"

#include <QApplication>

namespace talvoshell {

using namespace platform::shell;

// m_texts is declared before m_services, so it exists when the services capture it. The window is
// made last and opened at the computer, the catalog root, then each given name in turn.
CatalogBrowser::CatalogBrowser(const std::vector<std::u16string>& folderNames)
    : m_services(MakeCatalogServices(m_texts, ShowCatalogFailure)),
      m_language([this](std::uint32_t lcid) { useLanguage(lcid); })
{
    useLanguage(m_language.locale());
    RegisterCatalogFolder(m_services);
    m_monitor = std::make_unique<CatalogMonitor>(m_services);
    ItemIdPtr list = ComputerIdList();
    list.reset(ILAppend(list.release(), ItemIdPtr(MakeCatalogItem(1, kCatalogRootName)).get()));
    for (const std::u16string& name : folderNames) {
        list.reset(ILAppend(list.release(), ItemIdPtr(MakeCatalogItem(1, name)).get()));
    }
    m_window = std::make_unique<CatalogWindow>(m_texts);
    (void)m_window->Navigate(list.get()); // Always a catalog list: it binds.
}

// The window and then the monitor are destroyed before the catalog root name is unregistered.
CatalogBrowser::~CatalogBrowser()
{
    m_window.reset();
    m_monitor.reset();
    UnregisterComputerFolder(kCatalogRootName);
}

// On the first call, from the constructor, no window exists yet, so only later language switches
// retranslate it.
void CatalogBrowser::useLanguage(std::uint32_t lcid)
{
    (void)m_qtLanguage.use(lcid); // without Qt's translations its few texts stay English
    QApplication::setLayoutDirection(platform::lang::readsRightToLeft(lcid) ? Qt::RightToLeft : Qt::LeftToRight);
    m_texts.use(catalogcache::CatalogTexts::forLocale(lcid));
    if (m_window) {
        m_window->Retranslate();
    }
}

} // namespace talvoshell
