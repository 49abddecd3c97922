#include "catalogcache/CatalogReader.h"

#include "catalogcache/CatalogEnglish.h"

#include "platform/com/Bstr.h"
#include "platform/kernel/FileLock.h"
#include "platform/kernel/SwmrgGuard.h"

#include <fcntl.h>
#include <span>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace catalogcache {

using platform::Error;

namespace {

/// The cache file opened and mapped read-only for one refresh.
class MappedCache {
public:
    explicit MappedCache(const std::filesystem::path& file) : m_fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat status {};
        if (m_fd < 0 || ::fstat(m_fd, &status) != 0 || status.st_size <= 0) {
            return;
        }
        // Every page is read: faulting them in at once costs less than one by one.
        void* view =
            ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_SHARED | MAP_POPULATE, m_fd, 0);
        if (view != MAP_FAILED) {
            m_bytes = {static_cast<const std::uint8_t*>(view), static_cast<std::size_t>(status.st_size)};
        }
    }
    ~MappedCache()
    {
        if (!m_bytes.empty()) {
            ::munmap(const_cast<std::uint8_t*>(m_bytes.data()), m_bytes.size());
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    MappedCache(const MappedCache&) = delete;
    MappedCache& operator=(const MappedCache&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    std::span<const std::uint8_t> bytes() const { return m_bytes; }

private:
    int m_fd;
    std::span<const std::uint8_t> m_bytes;
};

} // namespace

platform::Result<std::unique_ptr<CatalogReader>> CatalogReader::create(CatalogLocation location,
                                                                       SharedCatalogTexts texts)
{
    auto guard = platform::kernel::SwmrgGuard::CreateGuard(location.runtimeFolder, kGuardName);
    if (!guard) {
        return guard.error();
    }
    return std::unique_ptr<CatalogReader>(
        new CatalogReader(std::move(location), std::move(texts), std::move(guard).value()));
}

CatalogReader::CatalogReader(CatalogLocation location, SharedCatalogTexts texts,
                             std::unique_ptr<platform::kernel::SwmrgGuard> guard)
    : m_location(std::move(location)), m_texts(std::move(texts)), m_guard(std::move(guard))
{
}

CatalogReader::~CatalogReader() = default;

bool CatalogReader::isWatcherReady(const CatalogLocation& location)
{
    const auto page = GenerationPage::open(location.generationPage());
    if (!page || !page->isReady()) {
        return false;
    }
    // Taking the lock shared for a moment only succeeds when no watcher holds it; a watcher starting meanwhile
    // waits for it briefly.
    auto instance = platform::kernel::FileLock::open(location.instanceLock());
    if (!instance) {
        return false;
    }
    const bool isFree = instance->lock(platform::kernel::LockMode::Shared, platform::kernel::Timeout(0));
    instance->unlock();
    return !isFree;
}

platform::Result<CatalogReader::Refresh> CatalogReader::refresh()
{
    const platform::kernel::ReadLock lock(*m_guard);
    return refreshLocked();
}

platform::Result<CatalogReader::Refresh> CatalogReader::refreshLocked()
{
    if (!m_page) {
        auto page = GenerationPage::open(m_location.generationPage());
        if (!page) {
            const HRESULT code = page.error().code;
            if (code == STG_E_FILENOTFOUND || code == STG_E_ACCESSDENIED) {
                return failure(code, kUnableToOpenPageText);
            }
            if (code == STG_E_MEDIUMFULL) {
                return failure(code, kUnableToMapPageText, kFolderFullToReadText, m_location.runtimeFolder.string());
            }
            return failure(code, kUnableToMapPageText, kCannotReadText, page.error().detail);
        }
        m_page.emplace(std::move(page).value());
    }
    const MappedCache cache(m_location.cacheFile);
    if (!cache.isOpen()) {
        return failure(STG_E_FILENOTFOUND, kUnableToOpenMappingText);
    }
    if (cache.bytes().empty()) {
        return failure(E_OUTOFMEMORY, kUnableToMapViewText, kCacheEmptyText, m_location.cacheFile.string());
    }
    if (cache.bytes().size() < kHeaderSize || !isSoundHeader(readHeader(cache.bytes()))) {
        return failure(STG_E_DOCFILECORRUPT, kInvalidCacheText, kCacheDamagedText, m_location.cacheFile.string());
    }
    const std::uint32_t generation = m_page->generation();
    const std::uint64_t startStamp = m_page->startStamp();
    if (m_built && generation == m_generation && startStamp == m_startStamp) {
        return Refresh::Unchanged;
    }
    // Each record is decoded right after the walk has checked it, while its bytes are at hand. Its strings take
    // half its bytes at most, so the block of text needs no more units than the cache has bytes.
    auto text = std::make_unique_for_overwrite<char16_t[]>(cache.bytes().size() / 2);
    char16_t* next = text.get();
    std::vector<CatalogRecordView> records;
    records.reserve(m_records.size()); // A change seldom alters the count much.
    const platform::Status walked = walkRecords(cache.bytes(), [&](const RecordPlace& place) {
        if (place.state != RecordState::Deleted) {
            records.push_back(readRecordView(cache.bytes(), place.offset, next));
        }
    });
    if (!walked) {
        return failure(STG_E_DOCFILECORRUPT, kInvalidCacheText, kCacheDamagedText, m_location.cacheFile.string());
    }
    m_records = std::move(records);
    m_text = std::move(text);
    m_generation = generation;
    m_startStamp = startStamp;
    m_built = true;
    return Refresh::Rebuilt;
}

/// The designed text of the step that failed, and on a line of its own its cause where one is known: a text whose
/// "%s" takes `subject`.
Error CatalogReader::failure(HRESULT code, std::uint32_t text, std::uint32_t cause, const std::string& subject) const
{
    const CatalogTexts texts = m_texts.current();
    std::u16string told = texts.text(text);
    if (cause != 0) {
        told += u'\n' + texts.format(cause, {platform::com::utf8ToUtf16(subject)});
    }
    return Error{code, platform::com::utf16ToUtf8(told)};
}

} // namespace catalogcache
