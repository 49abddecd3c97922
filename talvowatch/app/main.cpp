#include "talvowatch/app/TrayProgram.h"

#include "talvowatch/CatalogServer.h"
#include "talvowatch/TrayModel.h"

#include "catalogcache/CatalogLocation.h"
#include "catalogcache/CatalogTexts.h"
#include "catalogcache/WatcherExit.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/kernel/SignalPipe.h"
#include "talvodata/CatalogPath.h"
#include "talvodata/Register.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <filesystem>
#include <poll.h>

namespace {

using catalogcache::WatcherExit;
using talvowatch::TrayRun;

/// The longest the tray waits for the first scan: a catalog that takes longer to index shows its tray meanwhile.
constexpr std::chrono::milliseconds kTrayWaitLimit{500};

/// SIGTERM (the session ending), SIGINT and SIGHUP as bytes to read, so that the worker is never killed mid-write.
/// Without the pipe (logged) they keep ending the watcher at once; -1 is then the descriptor that never becomes
/// readable.
std::unique_ptr<platform::kernel::SignalPipe> catchStopSignals()
{
    auto caught = platform::kernel::SignalPipe::catchSignals({SIGTERM, SIGINT, SIGHUP});
    if (!caught) {
        (void)platform::reportFailure(caught.error()); // Logged; the signals still stop the watcher.
        return nullptr;
    }
    return std::move(caught).value();
}

/// Without its tray the watcher still keeps the catalog, until a stop signal.
int awaitStopSignal(int stopSignals)
{
    // A negative descriptor is never ready: the poll then waits until a signal ends the watcher.
    pollfd signalled{stopSignals, POLLIN, 0};
    while (::poll(&signalled, 1, -1) < 0 && errno == EINTR) {
    }
    return 0;
}

/// The tray module's entry point; it brings the desktop's libraries with it. Null, and logged, when the module
/// cannot be loaded: the watcher then runs unseen.
talvowatch::RunTray* trayProgram()
{
    // The module lies beside the program's libraries, built or installed. It is found by a library's own path,
    // not by the search path: a sanitizer's dlopen searches its own.
    Dl_info library{};
    const std::filesystem::path module =
        ::dladdr(reinterpret_cast<void*>(&talvodata::registerClasses), &library) != 0 && library.dli_fname
            ? std::filesystem::path(library.dli_fname).parent_path() / talvowatch::kTrayModule
            : std::filesystem::path(talvowatch::kTrayModule);
    void* loaded = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = loaded ? ::dlsym(loaded, talvowatch::kRunTray) : nullptr;
    if (!entry) {
        const char* why = ::dlerror();
        const platform::Error noTray{E_FAIL, std::string("no tray: ") + (why ? why : "")};
        (void)platform::reportFailure(noTray); // Logged: the watcher goes on indexing without its tray.
        return nullptr;
    }
    return reinterpret_cast<talvowatch::RunTray*>(entry);
}

/// Tells why the watcher cannot start, on the error output and, while its message shows, in the tray; the exit
/// status tells a program that started the watcher.
int reportStartFailure(int argc, char** argv, talvowatch::TrayModel& tray, int stopSignals,
                       const catalogcache::CatalogLocation& location, const platform::Error& error, WatcherExit exit)
{
    (void)platform::reportFailure(error); // Logged; the status and the tray tell the rest.
    tray.setProblem(catalogcache::watcherFailureText(tray.texts(), exit, location, error.detail));
    if (talvowatch::RunTray* run = trayProgram()) {
        (void)run(argc, argv, tray, stopSignals, TrayRun::FailureShown); // The status is the failure's.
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
    const auto stopPipe = catchStopSignals(); // Before the worker starts.
    const int stopSignals = stopPipe ? stopPipe->readEnd() : -1;
    talvowatch::TrayModel tray(catalogcache::CatalogTexts::forUser());
    const std::filesystem::path folder(platform::com::utf16ToUtf8(talvodata::catalogPath()));
    // The index starts before the desktop's libraries are even loaded: the tray only shows what it has done.
    WatcherExit exit = WatcherExit::Failed;
    auto server = talvowatch::CatalogServer::start(*location, folder, tray, {}, &exit);
    if (!server && exit == WatcherExit::Stopped) {
        return 0; // A second watcher leaves the first one alone.
    }
    if (!server) {
        return reportStartFailure(argc, argv, tray, stopSignals, *location, server.error(), exit);
    }
    // Loading them takes a processor from the index, so they load once the first scan is done; a stop signal
    // meanwhile waits in the pipe for the tray.
    (void)(*server)->awaitFirstScan(kTrayWaitLimit); // Done or not, the tray loads; the index goes on behind it.
    talvowatch::RunTray* run = trayProgram();
    const int result = run ? run(argc, argv, tray, stopSignals, TrayRun::UntilQuit) : awaitStopSignal(stopSignals);
    server->reset(); // Stops the worker before the classes it may create go.
    platform::com::ClassTable::instance().clear();
    return result;
}
