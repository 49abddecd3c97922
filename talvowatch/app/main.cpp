#include "talvowatch/app/SystemTray.h"

#include "talvowatch/CatalogServer.h"
#include "talvowatch/TrayModel.h"

#include "catalogcache/CatalogLocation.h"
#include "catalogcache/CatalogTexts.h"
#include "catalogcache/WatcherExit.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "talvodata/CatalogPath.h"
#include "talvodata/Register.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

using catalogcache::WatcherExit;

/// How long a watcher that cannot start stays to show why in the tray.
constexpr int kFailureShownMs = 5000;

int s_signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char signalled = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &signalled, 1);
}

/// Catches SIGTERM (the session ending), SIGINT and SIGHUP, for quitOnStopSignals to end the event loop with.
void catchStopSignals()
{
    if (::pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

/// Ends the event loop on a caught stop signal, also one caught before the loop ran, from the GUI thread.
void quitOnStopSignals(QApplication& application)
{
    if (s_signalPipe[0] < 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, &QApplication::quit);
}

/// Tells why the watcher cannot start, on the error output and, while its message shows, in the tray; the exit
/// status tells a program that started the watcher.
int reportStartFailure(talvowatch::TrayModel& tray, const catalogcache::CatalogLocation& location,
                       const platform::Error& error, WatcherExit exit)
{
    (void)platform::reportFailure(error); // Logged; the status and the tray tell the rest.
    tray.setProblem(
        platform::com::utf16ToUtf8(catalogcache::watcherFailureText(tray.texts(), exit, location, error.detail)));
    const talvowatch::SystemTray shown(tray);
    if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
        QTimer::singleShot(kFailureShownMs, &QApplication::quit);
        QApplication::exec();
    }
    return static_cast<int>(exit);
}

} // namespace

int main(int argc, char** argv)
{
    talvodata::registerClasses(platform::com::ClassTable::instance());
    const auto location = catalogcache::defaultCatalogLocation();
    if (!location) {
        (void)platform::reportFailure(location.error()); // No folder to keep a catalog in: nothing more to tell.
        return static_cast<int>(WatcherExit::Failed);
    }
    catchStopSignals(); // Before the worker starts, so that no stop signal can kill it mid-write.
    talvowatch::TrayModel tray(catalogcache::CatalogTexts::forUser());
    const std::filesystem::path folder(platform::com::utf16ToUtf8(talvodata::catalogPath()));
    // The index starts before the desktop is reached: the tray only shows what it has done.
    WatcherExit exit = WatcherExit::Failed;
    auto server = talvowatch::CatalogServer::start(*location, folder, tray, {}, &exit);
    if (!server && exit == WatcherExit::Stopped) {
        return 0; // A second watcher leaves the first one alone.
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (!server) {
        return reportStartFailure(tray, *location, server.error(), exit);
    }
    quitOnStopSignals(application);
    talvowatch::SystemTray systemTray(tray);
    const int result = QApplication::exec();
    server->reset(); // Stops the worker while the icon it reports to still exists.
    platform::com::ClassTable::instance().clear();
    return result;
}
