/*
 * Turns the cache reader's records into a tree of top-level event folders (or "Other"), shooter
 * folders and practice files, and resolves shell item lists against that tree. Refresh first makes
 * sure a watcher runs. Under the recursive lock it then opens the reader once, refreshes it and
 * rebuilds the tree when needed. Any failure goes to Report after the lock is released, and Report
 * shows each distinct text once. The Find methods walk the name indexes along the items that
 * follow an absolute list's computer and root items.
 */
#include "talvoshell/Catalog.h"

#include "catalogcache/CatalogEnglish.h"
#include "catalogcache/CatalogReader.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/shell/EnumIDList.h"

#include <algorithm>

namespace talvoshell {

using catalogcache::CatalogReader;
using catalogcache::CatalogRecordView;
using catalogcache::RecordState;
using platform::shell::ILItemName;
using platform::shell::ILNext;
using platform::shell::LPCITEMIDLIST;

namespace {

constexpr char16_t kLibraryCaption[] = u"talvoshell";

TreeNode folderNode(std::u16string_view name, bool isShooter)
{
    TreeNode node;
    node.isFolder = true;
    node.name = name;
    node.iconClosed = isShooter ? kIconShooter : kIconEvent;
    node.iconOpen = isShooter ? kIconShooterOpen : kIconEventOpen;
    return node;
}

// The node borrows the record's path and the record itself instead of copying them. A file version
// below 10 picks the old-practice icon: version 9 gets kIconOldPractice, version 10 gets
// kIconPractice.
TreeNode fileNode(const CatalogRecordView& record)
{
    TreeNode node;
    node.isFile = true;
    node.fileVersion = record.fileVersion;
    node.name = record.path;
    node.iconClosed = record.fileVersion < 10 ? kIconOldPractice : kIconPractice;
    node.date = record.date;
    node.record = &record;
    return node;
}

bool inSameFolder(const CatalogRecordView& first, const CatalogRecordView& second)
{
    return first.state == second.state && first.event == second.event && first.shooter == second.shooter;
}

/// Nodes were added at the ends of their lists; the tree shows the newest first. The name indexes then keep the
/// first node of each name in that order.
void putNewestFirst(TreeList& list, NameIndex& byName)
{
    std::reverse(list.begin(), list.end());
    byName.assign(list);
    for (TreeNode* node : list) {
        putNewestFirst(node->children, node->byName);
    }
}

} // namespace

const TreeNode* TreeNode::child(std::u16string_view childName) const
{
    return byName.find(childName);
}

CCatalog::CCatalog(catalogcache::CatalogLocation location, WatcherStarter startWatcher, std::u16string watcherPath,
                   FailureReporter report, catalogcache::SharedCatalogTexts texts)
    : m_location(std::move(location)), m_startWatcher(std::move(startWatcher)), m_watcherPath(std::move(watcherPath)),
      m_report(std::move(report)), m_texts(std::move(texts))
{
}

CCatalog::~CCatalog() = default;

// EnsureWatcher runs without m_mutex, so a slow watcher start does not block walks of the tree.
// When every step succeeds, failure stays empty and Report records that, so the next failure is
// shown again.
void CCatalog::Refresh()
{
    std::optional<std::pair<std::u16string, std::u16string>> failure;
    if (auto text = EnsureWatcher()) {
        failure.emplace(*text, m_watcherPath);
    } else {
        auto guard = Lock();
        if (!m_reader) {
            auto reader = CatalogReader::create(m_location, m_texts);
            if (reader) {
                m_reader = std::move(reader).value();
            } else {
                failure.emplace(m_texts.current().text(catalogcache::kUnableToOpenMappingText), kLibraryCaption);
            }
        }
        if (m_reader) {
            // A failed refresh keeps the last tree. Rebuild runs when the reader says Rebuilt, or
            // when no tree was built yet, as right after the reader was made.
            auto read = m_reader->refresh();
            if (!read) {
                failure.emplace(platform::com::utf8ToUtf16(read.error().detail), kLibraryCaption);
            } else if (read.value() == CatalogReader::Refresh::Rebuilt || !m_built) {
                Rebuild(m_reader->records());
            }
        }
    }
    Report(std::move(failure));
}

std::uint64_t CCatalog::TreeVersion() const
{
    auto guard = Lock();
    return m_treeVersion;
}

// A ready watcher returns at once without taking m_startMutex. Otherwise starts run one at a time.
// After a failure the stored text is returned, with no new start, until kRetryAfter passes: a
// failure at time t answers every call before t + 60 s.
std::optional<std::u16string> CCatalog::EnsureWatcher()
{
    if (CatalogReader::isWatcherReady(m_location)) {
        return std::nullopt;
    }
    const platform::kernel::LockGuard guard(m_startMutex);
    const auto now = std::chrono::steady_clock::now();
    if (m_retryAt && now < *m_retryAt) {
        return m_startFailure;
    }
    const WatcherStart start = m_startWatcher ? m_startWatcher() : WatcherStart{};
    if (start.ready) {
        m_retryAt.reset();
        return std::nullopt;
    }
    m_startFailure = m_texts.current().text(catalogcache::kUnableToInitText);
    if (!start.cause.empty()) {
        m_startFailure += u"\n" + start.cause;
    }
    m_retryAt = now + kRetryAfter;
    return m_startFailure;
}

// Only the text is compared with the last one shown, so the same text with another caption is not
// shown again. The reporter runs after m_reportMutex is released.
void CCatalog::Report(std::optional<std::pair<std::u16string, std::u16string>> failure)
{
    {
        std::lock_guard guard(m_reportMutex);
        const std::optional<std::u16string> state =
            failure ? std::optional<std::u16string>(failure->first) : std::nullopt;
        if (state == m_shownFailure) {
            return;
        }
        m_shownFailure = state;
    }
    if (failure && m_report) {
        m_report(failure->first, failure->second);
    }
}

void CCatalog::Rebuild(const std::vector<CatalogRecordView>& records)
{
    m_head.clear();
    m_topByName.clear();
    m_folders.clear();
    m_files.clear();
    // One slot per record means emplace_back below never reallocates, so the node pointers pushed
    // into children stay valid.
    m_files.reserve(records.size());
    // The fixed folders are made first so they exist even with no records. Once putNewestFirst
    // reverses the top level, they follow every folder made later.
    for (const char16_t* name : kFixedFolders) {
        FolderIn(m_head, m_topByName, name, false)->isFixed = true;
    }
    // Records of one folder mostly come one after another: their folder is looked up once.
    const CatalogRecordView* previous = nullptr;
    TreeNode* folder = nullptr;
    for (const CatalogRecordView& record : records) {
        if (!previous || !inSameFolder(*previous, record)) {
            // FolderOf's nodes live in the deque m_folders, whose elements do not move on
            // emplace_back, so this pointer stays good for the whole run.
            folder = FolderOf(record);
        }
        previous = &record;
        folder->children.push_back(&m_files.emplace_back(fileNode(record)));
    }
    putNewestFirst(m_head, m_topByName);
    m_built = true;
    ++m_treeVersion;
}

// Records in state Other go straight into the top-level "Other" folder, with no shooter level.
// Other records go into their shooter's folder inside their event's folder.
TreeNode* CCatalog::FolderOf(const CatalogRecordView& record)
{
    if (record.state == RecordState::Other) {
        return FolderIn(m_head, m_topByName, kOtherFolder, false);
    }
    TreeNode* event = FolderIn(m_head, m_topByName, record.event, false);
    return FolderIn(event->children, event->byName, record.shooter, true);
}

TreeNode* CCatalog::FolderIn(TreeList& list, NameIndex& byName, std::u16string_view name, bool isShooter)
{
    if (TreeNode* found = byName.find(name)) {
        return found;
    }
    TreeNode* folder = &m_folders.emplace_back(folderNode(name, isShooter));
    list.push_back(folder);
    byName.add(folder);
    return folder;
}

// Skips the computer's and the root's items, then takes each further item one level down by name
// until ILNext gives null. A list that ends at the root gives the top-level index, and any unknown
// name gives null.
const NameIndex* CCatalog::FindIndex(LPCITEMIDLIST absolute) const
{
    const NameIndex* index = &m_topByName;
    for (LPCITEMIDLIST item = ILNext(ILNext(absolute)); item; item = ILNext(item)) { // Past computer and root.
        const TreeNode* found = index->find(ILItemName(item));
        if (!found) {
            return nullptr;
        }
        index = &found->byName;
    }
    return index;
}

const TreeList* CCatalog::FindChildren(LPCITEMIDLIST absolute) const
{
    const TreeNode* node = FindNode(absolute);
    if (node) {
        return &node->children;
    }
    return ILNext(ILNext(absolute)) ? nullptr : &m_head;
}

const TreeNode* CCatalog::FindNode(LPCITEMIDLIST absolute) const
{
    LPCITEMIDLIST last = platform::shell::ILFindLastID(absolute);
    if (!ILNext(ILNext(absolute)) || !last) {
        return nullptr;
    }
    // The parent list is the absolute list's bytes up to its last item, plus two zero bytes as its
    // terminator. For example, computer/root/event/shooter splits into computer/root/event and the
    // item shooter.
    const std::uint32_t parentSize = platform::shell::ILGetSize(absolute) - platform::shell::ILGetSize(last);
    std::vector<std::uint8_t> parent(absolute->bytes, absolute->bytes + parentSize);
    parent.insert(parent.end(), {0, 0});
    return FindItem(reinterpret_cast<LPCITEMIDLIST>(parent.data()), last);
}

const TreeNode* CCatalog::FindItem(LPCITEMIDLIST folder, LPCITEMIDLIST item) const
{
    const NameIndex* index = FindIndex(folder);
    if (!index) {
        return nullptr;
    }
    return index->find(ILItemName(item));
}

// Only the children of top-level folders are searched. A shooter yields its event and a practice
// in "Other" yields "Other", while a practice under a shooter yields null.
const TreeNode* CCatalog::FindParent(const TreeNode& node) const
{
    for (const TreeNode* top : m_head) {
        for (const TreeNode* child : top->children) {
            if (child == &node) {
                return top;
            }
        }
    }
    return nullptr;
}

HRESULT CCatalog::CreateEnumIDList(LPCITEMIDLIST absolute, platform::shell::IEnumIDList** out) const
{
    if (!out) {
        return E_POINTER;
    }
    auto list = platform::com::makeComObject<platform::shell::CEnumIDList>();
    const TreeList* children = FindChildren(absolute);
    const auto items = ChildItems(absolute);
    // A child whose item could not be made leaves items shorter than children; this is reported as
    // E_OUTOFMEMORY and out is left unset. An unknown folder gives an empty enumerator and S_OK.
    if (children && items.size() != children->size()) {
        return E_OUTOFMEMORY;
    }
    for (const auto& [node, item] : items) {
        if (!list->Add(item.get())) {
            return E_OUTOFMEMORY;
        }
    }
    *out = list.detach();
    return S_OK;
}

std::vector<std::pair<const TreeNode*, platform::shell::ItemIdPtr>> CCatalog::ChildItems(LPCITEMIDLIST absolute) const
{
    std::vector<std::pair<const TreeNode*, platform::shell::ItemIdPtr>> items;
    if (const TreeList* children = FindChildren(absolute)) {
        items.reserve(children->size());
        for (const TreeNode* child : *children) {
            if (platform::shell::ItemIdPtr item(platform::shell::MakeCatalogItem(1, child->name)); item) {
                items.emplace_back(child, std::move(item));
            }
        }
    }
    return items;
}

} // namespace talvoshell
