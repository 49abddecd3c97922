/*
 * Announces catalog changes to the shell and builds the services the catalog folder uses. A timer
 * calls Poll, which refreshes the catalog. When the tree version has moved, Poll lists every
 * folder's absolute item list, root first. It sends a remove notice for each folder sent last time
 * that is now gone and an update notice for every current folder, then keeps the list for the next
 * poll. MakeCatalogServices wires in a watcher start that spawns the watcher and waits for it.
 */
#include "talvoshell/CatalogMonitor.h"

#include "catalogcache/CatalogReader.h"
#include "catalogcache/WatcherExit.h"
#include "platform/shell/ChangeNotify.h"
#include "platform/shell/Computer.h"
#include "talvodata/CatalogPath.h"
#include "talvoshell/TalvoFolder.h"

#include <QMessageBox>

#include <algorithm>

#include <chrono>
#include <thread>

namespace talvoshell {

using namespace platform::shell;

namespace {

constexpr auto kWatcherWait = std::chrono::milliseconds(60000);

// Walks depth-first, skipping files, and appends each folder before its subfolders, so a parent's
// list is built first and serves as the prefix of its children's lists. The vector holds owning
// pointers, so the list behind each one stays put as the vector grows.
void collectFolders(const TreeList& level, LPCITEMIDLIST parent, std::vector<ItemIdPtr>& folders)
{
    for (const auto& node : level) {
        if (!node->isFolder) {
            continue;
        }
        ItemIdPtr item(MakeCatalogItem(1, node->name));
        folders.emplace_back(ILCombine(parent, item.get()));
        LPCITEMIDLIST list = folders.back().get();
        collectFolders(node->children, list, folders);
    }
}

QString text(const std::u16string& value)
{
    return QString::fromStdU16String(value);
}

} // namespace

CatalogMonitor::CatalogMonitor(std::shared_ptr<const CatalogServices> services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    connect(&m_timer, &QTimer::timeout, this, &CatalogMonitor::Poll);
    m_timer.start(kPollMilliseconds);
}

void CatalogMonitor::Poll()
{
    CCatalog& catalog = *m_services->catalog;
    catalog.Refresh();
    const std::uint64_t version = catalog.TreeVersion();
    // An unchanged version means no rebuild since the last poll, so nothing is announced.
    if (version == m_treeVersion) {
        return;
    }
    m_treeVersion = version;
    ItemIdPtr item(MakeCatalogItem(1, kCatalogRootName));
    std::vector<ItemIdPtr> folders;
    folders.emplace_back(ILCombine(ComputerIdList().get(), item.get()));
    {
        auto guard = catalog.Lock();
        collectFolders(catalog.Head(), folders.front().get(), folders);
    }
    // A folder whose last practice went is gone from the tree, but a view may still show it: it hears of it too.
    for (ItemIdPtr& shown : m_folders) {
        const bool kept = std::any_of(folders.begin(), folders.end(), [&shown](const ItemIdPtr& folder) {
            return ILIsEqual(folder.get(), shown.get());
        });
        if (!kept) {
            SHChangeNotify(SHCNE_RMDIR, shown.get());
        }
    }
    // Listeners refill from the tree: they are told with the catalog's lock released.
    for (const ItemIdPtr& folder : folders) {
        SHChangeNotify(SHCNE_UPDATEDIR, folder.get());
    }
    // Kept so the next changed poll can tell which folders have disappeared.
    m_folders = std::move(folders);
}

void ShowCatalogFailure(const std::u16string& text, const std::u16string& caption)
{
    QMessageBox::warning(nullptr, QString::fromStdU16String(caption), QString::fromStdU16String(text));
}

std::shared_ptr<CatalogServices> MakeCatalogServices(const catalogcache::SharedCatalogTexts& texts,
                                                     CCatalog::FailureReporter report)
{
    auto services = std::make_shared<CatalogServices>();
    services->launcher = std::make_shared<SpawnLauncher>();
    const std::string watcher = ProgramPath("talvowatch").string();
    auto location = catalogcache::defaultCatalogLocation();
    // Without a default location, both the start closure and the catalog use an empty
    // CatalogLocation.
    catalogcache::CatalogLocation where = location ? location.value() : catalogcache::CatalogLocation{};
    // The closure owns copies of the path, location and texts. It spawns the watcher, then checks
    // every 50 ms for up to kWatcherWait, about 1200 checks in 60 s, and returns ready as soon as
    // it is.
    auto startWatcher = [watcher, where, texts] {
        const auto started = Spawn({watcher});
        const auto until = std::chrono::steady_clock::now() + kWatcherWait;
        while (started && std::chrono::steady_clock::now() <= until) {
            if (catalogcache::CatalogReader::isWatcherReady(where)) {
                return CCatalog::WatcherStart{true, {}};
            }
            // A watcher that cannot start ends at once, its status telling why.
            if (const auto status = started->ExitStatus()) {
                const auto exit = static_cast<catalogcache::WatcherExit>(*status);
                return CCatalog::WatcherStart{false, catalogcache::watcherFailureText(texts.current(), exit, where)};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // A failed spawn, or a watcher neither ready nor ended in time, gives not ready with no
        // cause, so the catalog shows only its generic text.
        return CCatalog::WatcherStart{};
    };
    services->catalog =
        std::make_shared<CCatalog>(where, startWatcher, platform::com::utf8ToUtf16(watcher), std::move(report), texts);
    // Reads texts.current() at each call, so the text follows a language switch.
    services->text = [texts](std::uint32_t id) { return texts.current().text(id); };
    services->confirm = [](HWND owner, const std::u16string& question, const std::u16string& caption) {
        return QMessageBox::question(owner, text(caption), text(question), QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    services->catalogFolder = talvodata::catalogPath();
    return services;
}

} // namespace talvoshell
