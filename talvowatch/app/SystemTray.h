#pragma once

#include "talvowatch/TrayModel.h"

#include "platform/ui/LanguageWatch.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace talvowatch {

/// Shows the tray model in the desktop's tray: the icon of the state and the tip, and a message when a problem with
/// the catalog folder appears. A double-click, or "Open catalog" in its menu, opens the catalog browser when it is
/// installed; "Quit" ends the watcher. Its texts are the model's, which follow a switch of the language the user
/// chose for the product while the tray runs. A tray that appears after the start gets the icon then. Changes are
/// shown a moment after the model tells of them, together with those that follow meanwhile, so that an index never
/// waits on the desktop.
/// Thread rule: GUI thread; the model may change on any thread (refreshes are queued here).
class SystemTray : public QObject {
public:
    explicit SystemTray(TrayModel& model);
    ~SystemTray() override;

    /// The tray icon's menu.
    QMenu* menu() const { return m_menu.get(); }

private:
    void refresh();
    void openCatalogBrowser() const;
    QString text(std::uint32_t id) const;
    void useLanguage(std::uint32_t lcid);
    /// The menu's texts and direction in the model's language.
    void nameMenu();

    TrayModel& m_model;
    std::unique_ptr<QMenu> m_menu;    // A menu has no parent here: the icon does not own it.
    QSystemTrayIcon* m_tray;          // Child of this object.
    QTimer* m_refresh;                // Child of this object.
    QAction* m_openCatalog = nullptr; // Of the menu.
    QAction* m_quit = nullptr;        // Of the menu.
    std::array<QIcon, 3> m_icons;     // By TrayIcon.
    TrayModel::Snapshot m_shown;
    platform::ui::LanguageWatch m_language;
};

} // namespace talvowatch
