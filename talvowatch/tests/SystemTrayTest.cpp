/*
 * Builds a SystemTray over a TrayModel in an offscreen QApplication and checks the tray menu's
 * actions and the model's tip. The first test triggers Quit from inside the event loop and expects
 * exec to return 0, with a ten-second timer returning 1 otherwise. The second test feeds a parsed
 * language table into the model. It expects the menu and tip to use that table's texts, and
 * English where the table has none.
 */
#include "talvowatch/app/SystemTray.h"

#include "talvowatch/TrayModel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace talvowatch {
namespace {

TEST(SystemTrayTest, ItsMenuOpensTheCatalogAndQuitsTheWatcher)
{
    // This must be set before the QApplication is built for the offscreen platform to take effect.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "talvowatch";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TrayModel model;
    SystemTray tray(model);
    ASSERT_NE(nullptr, tray.menu());
    QStringList texts;
    for (const QAction* action : tray.menu()->actions()) {
        // Separators are recorded as "-" so the expected list also shows the menu's layout.
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ((QStringList{"Open catalog", "-", "Quit"}), texts);

    // The zero-delay timer fires only once exec runs, so Quit, the last action, is triggered
    // inside a running event loop.
    QTimer::singleShot(0, &application, [&tray] { tray.menu()->actions().back()->trigger(); });
    QTimer::singleShot(10000, &application, [] { QCoreApplication::exit(1); }); // Quit did nothing.
    EXPECT_EQ(0, QApplication::exec());
}

TEST(SystemTrayTest, MenuAndTipSpeakTheLanguageOfTheTable)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "talvowatch";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TrayModel model(catalogcache::CatalogTexts(
        platform::lang::LanguageTable::parse("37100\tX-Open catalog\n37101\tX-Quit\n37104\tX-busy %i\n"
                                             "37105\tX-rescanning\n")
            .value()));
    SystemTray tray(model);
    QStringList texts;
    for (const QAction* action : tray.menu()->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ((QStringList{"X-Open catalog", "-", "X-Quit"}), texts);
    model.setCount(3);
    model.setIcon(TrayIcon::Busy);
    model.setPeriodicRescan(true);
    // Text 37104 is filled with the count in place of %i, and the rescan text 37105 follows on a
    // second line.
    EXPECT_EQ(u"X-busy 3\nX-rescanning", model.tip());
    model.setIcon(TrayIcon::Idle); // No text of its own: English.
    EXPECT_EQ(u"Talvo catalog - 3 file(s)\nX-rescanning", model.tip());
}

} // namespace
} // namespace talvowatch
