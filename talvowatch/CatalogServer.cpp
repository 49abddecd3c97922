/*
 * Starts and stops the watcher process's catalog service. Start takes the per-user instance lock,
 * creates the generation page, the writer guard and a folder watch, opens the cache under the
 * writer lock, raises the ready flag and runs a CatalogWorker on its own thread. Each failure
 * returns early and sets the caller's exit status. Destruction reverses this: it stops the change
 * source, joins the thread, lowers the ready flag and closes the cache under the writer lock.
 */
#include "talvowatch/CatalogServer.h"

#include "talvowatch/CatalogWorker.h"
#include "talvowatch/ChangeSource.h"
#include "talvowatch/EventDefinitions.h"
#include "talvowatch/TrayModel.h"

#include "catalogcache/CatalogCache.h"
#include "catalogcache/GenerationPage.h"
#include "platform/kernel/Event.h"
#include "platform/kernel/FileLock.h"
#include "platform/kernel/SwmrgGuard.h"
#include "platform/time/Clock.h"

#include <optional>
#include <system_error>
#include <thread>

namespace talvowatch {

using catalogcache::CatalogCache;
using catalogcache::GenerationPage;
using catalogcache::WatcherExit;
using platform::Error;
using platform::kernel::FileLock;
using platform::kernel::SwmrgGuard;

namespace {

// How long start waits for the instance lock, long enough to outlast a reader that holds it
// briefly to check for a running watcher.
constexpr platform::kernel::Timeout kInstanceLockWait{500};

} // namespace

// Holds everything the server owns, so the worker thread can use one stable pointer. Members are
// destroyed in reverse order of declaration: the worker goes before the events, clock, changes,
// cache and guard it refers to, and the instance lock is released last.
struct CatalogServer::Parts {
    Parts(FileLock instanceLock, GenerationPage page, std::unique_ptr<SwmrgGuard> writerGuard,
          std::unique_ptr<platform::kernel::FolderWatch> watch)
        : instance(std::move(instanceLock)), generation(std::move(page)), guard(std::move(writerGuard)),
          changes(std::make_unique<FolderWatchSource>(std::move(watch)))
    {
    }

    FileLock instance;
    GenerationPage generation;
    std::unique_ptr<SwmrgGuard> guard;
    std::unique_ptr<CatalogCache> cache;
    std::unique_ptr<FolderWatchSource> changes;
    platform::time::SystemClock clock;
    std::optional<EventDefinitions> events;
    std::optional<CatalogWorker> worker;
    platform::kernel::Event scanned{platform::kernel::EventReset::Manual}; // The first scan has ended.
    std::thread thread;
};

platform::Result<std::unique_ptr<CatalogServer>> CatalogServer::start(const catalogcache::CatalogLocation& location,
                                                                      const std::filesystem::path& catalogFolder,
                                                                      TrayModel& tray, NotificationSink notify,
                                                                      WatcherExit* exit)
{
    // With no caller status given, the outcome is written to a local value and discarded.
    WatcherExit ignored{};
    WatcherExit& ending = exit ? *exit : ignored;
    // Every early return reports Failed unless a later step sets a more precise cause.
    ending = WatcherExit::Failed;
    auto instance = FileLock::open(location.instanceLock());
    if (!instance) {
        return instance.error();
    }
    // A reader that checks whether a watcher runs holds the lock for a moment only.
    if (!instance->lock(platform::kernel::LockMode::Exclusive, kInstanceLockWait)) {
        ending = WatcherExit::Stopped; // The one that runs keeps the catalog.
        return Error{E_ACCESSDENIED, "another watcher runs"};
    }
    auto generation = GenerationPage::create(location.generationPage());
    if (!generation) {
        ending = generation.code() == STG_E_MEDIUMFULL ? WatcherExit::RuntimeFolderFull : WatcherExit::Failed;
        return generation.error();
    }
    auto guard = SwmrgGuard::CreateGuard(location.runtimeFolder, catalogcache::kGuardName);
    if (!guard) {
        return guard.error();
    }
    auto watch = platform::kernel::FolderWatch::create();
    if (!watch) {
        return watch.error();
    }
    auto parts = std::make_unique<Parts>(std::move(instance).value(), std::move(generation).value(),
                                         std::move(guard).value(), std::move(watch).value());
    {
        // The cache is opened under the writer side, so no reader sees it while it is being
        // created or checked.
        const platform::kernel::WriteLock lock(*parts->guard);
        auto cache = CatalogCache::open(location.cacheFile, parts->generation);
        if (!cache) {
            ending = cache.code() == STG_E_MEDIUMFULL ? WatcherExit::CacheFolderFull : WatcherExit::Failed;
            return cache.error();
        }
        parts->cache = std::move(cache).value();
    }
    // The ready flag rises only once the cache is open.
    parts->generation.setReady(true);
    // What the records were scored with is kept beside them.
    parts->events.emplace(location.cacheFile.parent_path() / "talvowatch.events");
    // The worker is given references into the same Parts, which outlives it.
    parts->worker.emplace(WorkerServices{*parts->cache, *parts->guard, *parts->changes, tray, parts->clock,
                                         *parts->events, std::move(notify)},
                          catalogFolder);
    std::unique_ptr<CatalogServer> server(new CatalogServer(std::move(parts)));
    try {
        // The thread captures the raw Parts pointer; this is valid because the destructor joins
        // the thread before Parts is freed.
        server->m_parts->thread = std::thread([parts = server->m_parts.get()] {
            parts->worker->run([parts] { parts->scanned.set(); });
            // The event is manual-reset: setting it twice does no harm, and once set it stays set,
            // so every later awaitFirstScan returns true. This second set releases waiters even
            // when the worker stopped before its first scan ended.
            parts->scanned.set(); // Also when it stopped first.
        });
    } catch (const std::system_error& error) {
        // Returning here destroys the server: its destructor stops the changes, skips the join
        // because no thread exists, lowers the flag and closes the cache.
        return Error{E_OUTOFMEMORY, std::string("cannot start the catalog worker: ") + error.what()};
    }
    // Stopped is reported only after a successful start, or earlier when another watcher already
    // holds the lock.
    ending = WatcherExit::Stopped;
    return server;
}

CatalogServer::CatalogServer(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}

bool CatalogServer::awaitFirstScan(std::chrono::milliseconds limit)
{
    return m_parts->scanned.wait(limit);
}

CatalogServer::~CatalogServer()
{
    // Stopping the change source first makes the worker's wait return Stop and its loops end at
    // their next stopRequested check, so the join below returns.
    m_parts->changes->stop();
    if (m_parts->thread.joinable()) {
        m_parts->thread.join();
    }
    // Readers see the flag lowered before the cache goes away.
    m_parts->generation.setReady(false);
    // The cache is closed under the writer side, so no reader is inside it at that moment.
    const platform::kernel::WriteLock lock(*m_parts->guard);
    m_parts->cache.reset();
}

} // namespace talvowatch
