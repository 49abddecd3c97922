/*
 * Backs a Qt table view with one catalog folder's items. Fill refreshes the catalog, builds one
 * item per accepted child under the catalog lock, orders the items with CatalogOrder and swaps the
 * result in with a model reset. data then maps each row's item back to its tree node, again under
 * the lock, for icons and the practice columns.
 */
#include "talvoshell/CatalogItemModel.h"

#include "catalogcache/CatalogEnglish.h"
#include "platform/shell/Computer.h"
#include "talvoshell/TalvoFolder.h"

#include <QApplication>
#include <QStyle>

#include <utility>

namespace talvoshell {

using namespace platform::shell;
using platform::com::ComPtr;

namespace {

enum Column { kDateTime, kPosition, kShotCount, kResult, kComments, kColumnCount };

} // namespace

CatalogItemModel::CatalogItemModel(ComPtr<CTalvoFolder> folder, QObject* parent)
    : QAbstractTableModel(parent), m_folder(std::move(folder))
{
}

CatalogItemModel::~CatalogItemModel() = default;

void CatalogItemModel::Fill(const std::function<bool(LPCITEMIDLIST)>& include)
{
    CCatalog& catalog = *m_folder->Services().catalog;
    catalog.Refresh();
    CatalogItemBlock items;
    // Each item with the keys of its order: the nodes are read once, in the order they lie in memory.
    std::vector<std::pair<CatalogOrderKey, std::size_t>> keyed;
    bool holdsPractices = false;
    std::vector<std::size_t> rows;
    {
        auto guard = catalog.Lock();
        if (const TreeList* children = catalog.FindChildren(m_folder->FolderIdList())) {
            keyed.reserve(children->size());
            // A folder listed again mostly holds what it held: its items then fit the last listing's room.
            items.reserve(children->size(), m_items.bytes());
            for (const TreeNode* child : *children) {
                // Each child's item is added to the block before include sees it, so a rejected
                // item stays in the block but gets no row. items.size() - 1 is the index of the
                // item just added.
                if (items.add(1, child->name) && (!include || include(items[items.size() - 1]))) {
                    keyed.emplace_back(CatalogOrderKey(child), items.size() - 1);
                }
            }
        }
        // This is read before sorting, so it reflects the first accepted child in tree order, not
        // the first row shown.
        holdsPractices = !keyed.empty() && keyed.front().first.node->isFile;
        // Folders compare their names, which stay valid under the lock.
        rows = CatalogOrder(std::move(keyed));
    }
    // The reset happens after the lock is released, and the view then reads m_items, m_rows and
    // m_holdsPractices together.
    beginResetModel();
    m_items = std::move(items);
    m_rows = std::move(rows);
    m_holdsPractices = holdsPractices;
    endResetModel();
}

LPCITEMIDLIST CatalogItemModel::Item(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? m_items[m_rows[row]] : nullptr;
}

int CatalogItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CatalogItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CatalogItemModel::data(const QModelIndex& index, int role) const
{
    LPCITEMIDLIST item = Item(index.row());
    if (!item) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        const bool number = index.column() == kShotCount || index.column() == kResult;
        return QVariant::fromValue(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The date column's text is the folder's in-folder display name. The returned string is copied
    // into a QString before SHFree releases it.
    if (role == Qt::DisplayRole && index.column() == kDateTime) {
        STRRET name;
        if (FAILED(m_folder->GetDisplayNameOf(item, SHGDN_INFOLDER, &name))) {
            return {};
        }
        const QString text = QString::fromUtf16(name.pOleStr);
        SHFree(name.pOleStr);
        return text;
    }
    // NodeOf and the record pointer are used only under the lock, because a rebuild replaces every
    // node.
    auto guard = m_folder->Services().catalog->Lock();
    const TreeNode* node = m_folder->NodeOf(item);
    if (!node) {
        return {};
    }
    if (role == Qt::DecorationRole && index.column() == kDateTime) {
        return CatalogIconImage(node->iconClosed);
    }
    // Folders have no record, so they fill only the name and icon of the first column.
    if (role != Qt::DisplayRole || !node->record) {
        return {};
    }
    const catalogcache::CatalogRecordView& record = *node->record;
    switch (index.column()) {
    case kPosition:
        return QString::fromUtf16(record.position.data(), std::ssize(record.position));
    case kShotCount:
        return QString::number(record.matchShots);
    case kResult:
        return QString::number(record.integerTotal);
    case kComments:
        return QString::fromUtf16(record.comments.data(), std::ssize(record.comments));
    default:
        return {};
    }
}

QVariant CatalogItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount) {
        return {};
    }
    // Column titles are consecutive text ids starting at kColumnTitleTexts, so section 2 reads
    // kColumnTitleTexts + 2.
    return QString::fromStdU16String(
        CatalogText(m_folder->Services(), catalogcache::kColumnTitleTexts + static_cast<std::uint32_t>(section)));
}

// Both practice icons and any unknown index fall to the default and share the style's file icon.
QIcon CatalogIconImage(int index)
{
    QStyle* style = QApplication::style();
    switch (index) {
    case kIconRoot:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case kIconShooter:
    case kIconEvent:
        return style->standardIcon(QStyle::SP_DirClosedIcon);
    case kIconShooterOpen:
    case kIconEventOpen:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}

} // namespace talvoshell
