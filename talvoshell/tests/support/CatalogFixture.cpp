/*
 * Builds a catalog over a cache in a temporary folder whose watcher start is simulated rather than
 * run. The constructor fixes the program locale, creates the catalog folder and wires services
 * that record failures and questions, then registers the catalog folder. The destructor
 * unregisters it and restores the locale. Tests call publish to write a cache and step the
 * generation counter, and listOf or item to build shell item lists.
 */
#include "talvoshell/tests/support/CatalogFixture.h"

#include "catalogcache/tests/support/Records.h"
#include "platform/shell/Computer.h"
#include "talvoshell/TalvoFolder.h"

#include <fstream>

namespace talvoshell::testsupport {

using namespace platform::shell;

CatalogFixture::CatalogFixture()
{
    // m_programLocale was default-constructed before this body ran, so it holds the previous
    // default that the destructor puts back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::filesystem::create_directory(m_folder / "catalog");
    m_services = std::make_shared<CatalogServices>();
    m_services->launcher = m_launcher;
    m_services->catalog = std::make_shared<CCatalog>(
        location(),
        [this] {
            // The simulated start counts itself, raises the ready flag, then tries the instance
            // lock without waiting; if the lock is already held, an empty WatcherStart reports
            // that nothing started.
            ++m_watcherStarts;
            page().setReady(true);
            auto lock = platform::kernel::FileLock::open(location().instanceLock());
            if (!lock || !lock.value().lock(platform::kernel::LockMode::Exclusive, platform::kernel::Timeout(0))) {
                return CCatalog::WatcherStart{};
            }
            // Keeping the lock open makes other code see a watcher running until the fixture is
            // destroyed.
            m_watcherLock.emplace(std::move(lock).value());
            return CCatalog::WatcherStart{true, {}};
        },
        u"/opt/talvo/bin/talvowatch",
        [this](const std::u16string& text, const std::u16string& caption) { m_failures.emplace_back(text, caption); });
    // Each question is recorded and answered with m_answer, which a test may change beforehand.
    m_services->confirm = [this](HWND, const std::u16string& text, const std::u16string&) {
        m_questions.push_back(text);
        return m_answer;
    };
    // The trailing slash matches the prefix form the catalog compares record paths against.
    m_services->catalogFolder = (m_folder / "catalog").u16string() + u"/";
    RegisterCatalogFolder(m_services);
}

CatalogFixture::~CatalogFixture()
{
    UnregisterComputerFolder(kCatalogRootName);
    QLocale::setDefault(m_programLocale);
}

void CatalogFixture::publish(const std::vector<catalogcache::CatalogRecord>& records)
{
    std::size_t size = catalogcache::kHeaderSize;
    for (const auto& record : records) {
        size += catalogcache::recordLength(record);
    }
    // The cache size is rounded up to the next multiple of 4096 strictly above the bytes needed:
    // 5000 bytes gives 8192, and exactly 4096 also gives 8192.
    const auto bytes = catalogcache::testsupport::cacheOf(records, (size / 4096 + 1) * 4096);
    std::ofstream(location().cacheFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The counter is stepped only after the file has been written, so a reader that sees the new
    // generation finds the new cache.
    page().increment();
}

catalogcache::CatalogRecord CatalogFixture::practice(std::u16string path, std::u16string event, std::u16string shooter,
                                                     double date, std::int32_t version)
{
    catalogcache::CatalogRecord record = catalogcache::testsupport::practice(std::move(path));
    record.state = version >= 1 ? catalogcache::RecordState::Document : catalogcache::RecordState::Other;
    record.fileVersion = version;
    record.event = std::move(event);
    record.shooter = std::move(shooter);
    record.date = date;
    return record;
}

ItemIdPtr CatalogFixture::listOf(const std::vector<std::u16string>& names)
{
    ItemIdPtr list = ComputerIdList();
    // Each append hands the current list to ILAppend and takes back the list it returns.
    list.reset(ILAppend(list.release(), item(kCatalogRootName).get()));
    for (const std::u16string& name : names) {
        list.reset(ILAppend(list.release(), item(name).get()));
    }
    return list;
}

ItemIdPtr CatalogFixture::item(const std::u16string& name)
{
    return ItemIdPtr(MakeCatalogItem(1, name));
}

} // namespace talvoshell::testsupport
