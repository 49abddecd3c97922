#pragma once

#include "catalogcache/CatalogTexts.h"
#include "platform/ui/LanguageWatch.h"
#include "platform/ui/QtLanguage.h"

#include <memory>
#include <string>
#include <vector>

namespace talvoshell {

struct CatalogServices;
class CatalogMonitor;
class CatalogWindow;

/// talvo-catalog: the catalog's shell folder over the user's catalog (its watcher started when none runs), the
/// announcer of its changes and the window, opened at the folder the names give (an event, then a shooter). It
/// speaks the language the user chose for the product, Qt's own texts and number and date formats too, and follows a
/// switch of that choice while it runs. Lists the folder for as long as it lives. Thread rule: the user-interface
/// thread.
class CatalogBrowser {
public:
    explicit CatalogBrowser(const std::vector<std::u16string>& folderNames);
    ~CatalogBrowser();
    CatalogBrowser(const CatalogBrowser&) = delete;
    CatalogBrowser& operator=(const CatalogBrowser&) = delete;

    CatalogWindow& window() const { return *m_window; }

private:
    void useLanguage(std::uint32_t lcid);

    platform::ui::QtLanguage m_qtLanguage;
    catalogcache::SharedCatalogTexts m_texts;
    std::shared_ptr<CatalogServices> m_services;
    std::unique_ptr<CatalogMonitor> m_monitor;
    std::unique_ptr<CatalogWindow> m_window;
    platform::ui::LanguageWatch m_language;
};

} // namespace talvoshell
