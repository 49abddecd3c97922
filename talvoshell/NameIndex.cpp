/*
 * Maps names to tree nodes with a linear-probing hash table in one power-of-two array. Each slot
 * keeps its hash beside its node. Because of this, growing moves slots without hashing names
 * again, and a probe compares strings only when the hashes match. reserve keeps the array at least
 * twice the count, and add grows the array before it inserts. assign rebuilds from a span, hashing
 * every name first so that it can prefetch slots ahead.
 */
#include "talvoshell/NameIndex.h"

#include "talvoshell/Catalog.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace talvoshell {

namespace {

/// Eight bytes a step: names are mostly full paths, which std::hash mixes byte by byte.
std::size_t hashOf(std::u16string_view name)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    // The length seeds the hash, so names that differ only by trailing zero characters still hash
    // apart.
    std::uint64_t hash = name.size() * kMultiplier;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t left = name.size() * sizeof(char16_t);
    for (; left >= 8; bytes += 8, left -= 8) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, bytes, 8);
        hash = std::rotl((hash ^ chunk) * kMultiplier, 29);
    }
    std::uint64_t tail = 0;
    // The last 0 to 7 bytes go in zero-padded: a 5-character name has 10 bytes, which is one full
    // chunk and 2 tail bytes.
    std::memcpy(&tail, bytes, left);
    hash = (hash ^ tail) * kMultiplier;
    // Folds the high half into the low half, so the low bits that pick a slot depend on the whole
    // hash.
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

/// How far ahead assign() fetches slots, so that a folder too large for the caches waits on several at once.
constexpr std::size_t kFetchAhead = 8;

} // namespace

void NameIndex::reserve(std::size_t count)
{
    // Twice the count, rounded up to a power of two: 3 names want 8 slots, and 5 names want 16.
    const std::size_t wanted = std::bit_ceil(2 * count);
    if (count == 0 || wanted <= m_size) {
        return;
    }
    const std::unique_ptr<Slot[]> held = std::exchange(m_slots, std::make_unique<Slot[]>(wanted));
    const std::size_t heldSize = std::exchange(m_size, static_cast<std::uint32_t>(wanted));
    // Old slots are placed again by their stored hash, without hashing their names again.
    for (const Slot& slot : std::span(held.get(), heldSize)) {
        if (slot.node) {
            m_slots[slotOf(slot.node->name, slot.hash)] = slot;
        }
    }
}

void NameIndex::add(TreeNode* node)
{
    // Grows first, so the array is never more than half full after the insert.
    reserve(m_count + 1);
    add(node, hashOf(node->name));
}

void NameIndex::add(TreeNode* node, std::size_t hash)
{
    Slot& slot = m_slots[slotOf(node->name, hash)];
    // A taken slot here holds the same name, so the node added first stays.
    if (!slot.node) {
        slot = {hash, node};
        ++m_count;
    }
}

void NameIndex::assign(std::span<TreeNode* const> nodes)
{
    clear();
    reserve(nodes.size());
    std::vector<std::size_t> hashes(nodes.size());
    std::ranges::transform(nodes, hashes.begin(), [](const TreeNode* node) { return hashOf(node->name); });
    const std::size_t mask = m_size - 1;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (i + kFetchAhead < nodes.size()) {
            // Only the home slot is prefetched; a probe may go on past it.
            __builtin_prefetch(&m_slots[hashes[i + kFetchAhead] & mask], 1);
        }
        add(nodes[i], hashes[i]);
    }
}

TreeNode* NameIndex::find(std::u16string_view name) const
{
    // With no array there is nothing to find.
    if (m_size == 0) {
        return nullptr;
    }
    return m_slots[slotOf(name, hashOf(name))].node;
}

void NameIndex::clear()
{
    m_slots.reset();
    m_size = 0;
    m_count = 0;
}

std::size_t NameIndex::slotOf(std::u16string_view name, std::size_t hash) const
{
    const std::size_t mask = m_size - 1;
    std::size_t at = hash & mask;
    // Half the slots at least are free, so the probe ends.
    while (m_slots[at].node && (m_slots[at].hash != hash || m_slots[at].node->name != name)) {
        at = (at + 1) & mask;
    }
    return at;
}

} // namespace talvoshell
