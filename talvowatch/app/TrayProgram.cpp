#include "talvowatch/app/TrayProgram.h"

#include "talvowatch/app/SystemTray.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <type_traits>

namespace {

/// How long a watcher that cannot start stays to show why in the tray.
constexpr int kFailureShownMs = 5000;

} // namespace

extern "C" int talvowatchRunTray(int argc, char** argv, talvowatch::TrayModel& tray, int stopSignals,
                                 talvowatch::TrayRun run)
{
    static_assert(std::is_same_v<decltype(talvowatchRunTray), talvowatch::RunTray>);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (stopSignals >= 0) {
        // Also a signal caught before the loop ran ends it, from the GUI thread.
        auto* notifier = new QSocketNotifier(stopSignals, QSocketNotifier::Read, &application);
        QObject::connect(notifier, &QSocketNotifier::activated, &application, &QApplication::quit);
    }
    const talvowatch::SystemTray shown(tray);
    switch (run) {
    case talvowatch::TrayRun::UntilQuit:
        return QApplication::exec();
    case talvowatch::TrayRun::FailureShown:
        if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
            QTimer::singleShot(kFailureShownMs, &QApplication::quit);
            return QApplication::exec();
        }
        return 0;
    }
    return 0;
}
