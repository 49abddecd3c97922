#include "talvodesk/app/CatalogFolder.h"

#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/TextFormat.h"

#include "catalogcache/CatalogEnglish.h"
#include "catalogcache/CatalogTexts.h"
#include "interfaces/talvodata/Guids.h"
#include "interfaces/talvodata/IEventManager.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/shell/Computer.h"
#include "platform/ui/QtText.h"
#include "talvoshell/CatalogMonitor.h"
#include "talvoshell/Launcher.h"
#include "talvoshell/TalvoFolder.h"

#include <QApplication>

namespace talvodesk {

CatalogFolderRegistration::CatalogFolderRegistration(const CTalvoAppModule& module)
    : m_texts(catalogcache::CatalogTexts::forUser()),
      m_language([this](std::uint32_t lcid) { m_texts.use(catalogcache::CatalogTexts::forLocale(lcid)); }),
      m_services(talvoshell::MakeCatalogServices(
          m_texts,
          // Told as every message of the program: from its language table, under its name. The catalog names a
          // watcher that would not start by the watcher's path, with the cause (a full folder) on the lines after
          // its first; a failure to read the cache comes worded from the language tables already, the step that
          // failed first and its cause after it. The dialog that read the catalog goes on without it, and so does
          // the practice.
          [&module, watcher = talvoshell::ProgramPath("talvowatch").u16string()](const std::u16string& message,
                                                                                 const std::u16string& caption) {
              if (caption != watcher) {
                  ShowError(module, QApplication::activeModalWidget(), platform::ui::qtext(message));
                  return;
              }
              QString text = platform::ui::qtext(module.LoadString(catalogcache::kUnableToInitText));
              if (const auto cause = message.find(u'\n'); cause != std::u16string::npos) {
                  text += QString::fromStdU16String(message.substr(cause));
              }
              ShowError(module, QApplication::activeModalWidget(), text);
          }))
{
    m_services->text = [&module](std::uint32_t id) { return std::u16string(module.LoadString(id)); };
    talvoshell::RegisterCatalogFolder(m_services);
    m_firstRead.setInterval(talvoshell::CatalogMonitor::kPollMilliseconds);
    QObject::connect(&m_firstRead, &QTimer::timeout, [this] {
        if (m_services->catalog->TreeVersion() == 0) {
            return;
        }
        m_firstRead.stop();
        m_monitor = std::make_unique<talvoshell::CatalogMonitor>(m_services);
        m_monitor->Poll();
    });
    m_firstRead.start();
}

CatalogFolderRegistration::~CatalogFolderRegistration()
{
    platform::shell::UnregisterComputerFolder(talvoshell::kCatalogRootName);
}

std::unique_ptr<CatalogFolderRegistration> RegisterCatalogFolder(const CTalvoAppModule& module)
{
    return std::make_unique<CatalogFolderRegistration>(module);
}

CCatalogDlg::EventNamer CatalogEventNamer(const CTalvoAppModule& module)
{
    platform::com::ComPtr<IEventManager> manager;
    if (FAILED(CoCreateInstance(talvodata::CLSID_EventManager, nullptr, CLSCTX_ALL, IEventManager::kIid,
                                manager.putVoid()))) {
        return {};
    }
    return [manager, &module](const std::u16string& name) -> std::optional<std::u16string> {
        // The watcher names an event's folder by its name, or by its short name when it has none.
        const platform::com::Bstr wanted(name);
        platform::com::ComPtr<IEventParams> event;
        if (manager->Find(wanted.get(), event.put()) != S_OK &&
            manager->FindByShortName(wanted.get(), event.put()) != S_OK) {
            return std::nullopt;
        }
        std::u16string text;
        if (!event || !GetEventDisplayName(*event, module, text)) {
            return std::nullopt;
        }
        return DirectionIsolated(text, module.m_bRTL); // A tree item drawn in the dialog's direction.
    };
}

} // namespace talvodesk
