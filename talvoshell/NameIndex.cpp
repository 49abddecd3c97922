#include "talvoshell/NameIndex.h"

#include "talvoshell/Catalog.h"

#include <bit>
#include <functional>
#include <utility>

namespace talvoshell {

void NameIndex::reserve(std::size_t count)
{
    const std::size_t wanted = std::bit_ceil(2 * count);
    if (count == 0 || wanted <= m_slots.size()) {
        return;
    }
    std::vector<Slot> held = std::exchange(m_slots, std::vector<Slot>(wanted));
    for (const Slot& slot : held) {
        if (slot.node) {
            m_slots[slotOf(slot.node->name, slot.hash)] = slot;
        }
    }
}

void NameIndex::add(TreeNode* node)
{
    reserve(m_count + 1);
    const std::size_t hash = std::hash<std::u16string_view>{}(node->name);
    Slot& slot = m_slots[slotOf(node->name, hash)];
    if (!slot.node) {
        slot = {hash, node};
        ++m_count;
    }
}

TreeNode* NameIndex::find(std::u16string_view name) const
{
    if (m_slots.empty()) {
        return nullptr;
    }
    return m_slots[slotOf(name, std::hash<std::u16string_view>{}(name))].node;
}

void NameIndex::clear()
{
    m_slots.clear();
    m_count = 0;
}

std::size_t NameIndex::slotOf(std::u16string_view name, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    // Half the slots at least are free, so the probe ends.
    while (m_slots[at].node && (m_slots[at].hash != hash || m_slots[at].node->name != name)) {
        at = (at + 1) & mask;
    }
    return at;
}

} // namespace talvoshell
