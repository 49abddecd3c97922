#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace talvoshell {

struct TreeNode;

/// The nodes of one folder by name, the first added of each name kept. Open addressing in one array: a shooter's tens
/// of thousands of practices are indexed without an allocation each, and a lookup touches one slot or a few.
/// Names are the nodes' own, so a node must outlive the index or leave it through clear(). Thread rule: guarded by
/// the catalog's lock.
class NameIndex {
public:
    /// Makes room for `count` names in all, so that adding them does not grow the array again.
    void reserve(std::size_t count);
    /// Adds `node` under its name unless a node of that name is held already.
    void add(TreeNode* node);
    /// Indexes just these nodes, as add() would one by one.
    void assign(std::span<TreeNode* const> nodes);
    /// The node of this name; null when none.
    TreeNode* find(std::u16string_view name) const;
    void clear();

private:
    struct Slot {
        std::size_t hash = 0;
        TreeNode* node = nullptr; ///< Null: free.
    };

    /// The slot that holds `name`, or the free one where it would go.
    std::size_t slotOf(std::u16string_view name, std::size_t hash) const;
    void add(TreeNode* node, std::size_t hash);

    // Held in 16 bytes, as every node of the tree has an index.
    std::unique_ptr<Slot[]> m_slots; ///< A power of two in size, never more than half full.
    std::uint32_t m_size = 0;
    std::uint32_t m_count = 0;
};

} // namespace talvoshell
