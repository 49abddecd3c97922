/*
 * Implements shell item ID lists as contiguous records. Each record starts with a little-endian
 * u16 total size, and the list ends with a 2-byte zero terminator. ILGetSize and ILNext walk the
 * records by their sizes. ILCombine, ILClone and ILAppend copy item bytes into calloc'ed memory
 * whose zeroed tail becomes the terminator, and ILFree releases it. Catalog items hold a u32 kind
 * and a NUL-ended UTF-16 name, either as one-item lists from MakeCatalogItem or packed one after
 * another in a CatalogItemBlock.
 */
#include "platform/shell/ItemIdList.h"

#include "platform/com/LittleEndian.h"

#include <cstdlib>
#include <cstring>

namespace platform::shell {

namespace {

constexpr std::uint32_t kTerminator = 2;
constexpr std::uint32_t kNameOffset = 6; // After the u16 size and the u32 kind.

std::uint16_t itemSize(LPCITEMIDLIST item)
{
    return com::loadLittleEndian<std::uint16_t>(item->bytes);
}

/// The bytes of the items, without the terminator.
std::uint32_t itemBytes(LPCITEMIDLIST list)
{
    const std::uint32_t size = ILGetSize(list);
    // A null or empty list gives 0, so 2 is never subtracted from 0.
    return size == 0 ? 0 : size - kTerminator;
}

/// A list of `size` item bytes; the caller copies them in, the terminator is written here.
LPITEMIDLIST allocate(std::uint32_t size)
{
    // calloc zeroes every byte, so the 2 extra bytes are already the terminator. The result is
    // null if allocation fails.
    return static_cast<LPITEMIDLIST>(std::calloc(size + kTerminator, 1));
}

/// The item bytes of a catalog item, without the list's terminator; 0 for a name too long for an item.
std::size_t catalogItemSize(std::u16string_view name)
{
    // 2 bytes of size, 4 of kind, 2 per code unit and 2 for the terminating 0: a 3-unit name gives
    // 14. Names of 32764 units or more would exceed a u16 size.
    const std::size_t size = 8 + 2 * name.size();
    return size > 0xFFFF ? 0 : size;
}

/// Writes a catalog item of `size` bytes over zeroed memory: the name's terminating 0 is left as it is.
void writeCatalogItem(std::uint8_t* bytes, std::size_t size, std::uint32_t kind, std::u16string_view name)
{
    bytes[0] = static_cast<std::uint8_t>(size);
    bytes[1] = static_cast<std::uint8_t>(size >> 8);
    for (int i = 0; i < 4; ++i) {
        bytes[2 + i] = static_cast<std::uint8_t>(kind >> (8 * i));
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        bytes[6 + 2 * i] = static_cast<std::uint8_t>(name[i]);
        bytes[7 + 2 * i] = static_cast<std::uint8_t>(name[i] >> 8);
    }
}

} // namespace

LPCITEMIDLIST ILNext(LPCITEMIDLIST item)
{
    if (!item || itemSize(item) == 0) {
        return nullptr;
    }
    // Steps over the item by its size. A record of size 0 there is the terminator and is reported
    // as no next item.
    auto next = reinterpret_cast<LPCITEMIDLIST>(item->bytes + itemSize(item));
    return itemSize(next) == 0 ? nullptr : next;
}

std::uint32_t ILGetSize(LPCITEMIDLIST list)
{
    if (!list || itemSize(list) == 0) {
        return 0;
    }
    std::uint32_t size = kTerminator;
    // Two items of 10 and 14 bytes give 2 + 10 + 14 = 26.
    for (LPCITEMIDLIST item = list; item; item = ILNext(item)) {
        size += itemSize(item);
    }
    return size;
}

const std::uint8_t* ILItemData(LPCITEMIDLIST item)
{
    // Skips the u16 size. item is dereferenced without a null check.
    return item->bytes + 2;
}

bool ILIsEqual(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    const std::uint32_t size = ILGetSize(a);
    // Compares the whole lists byte for byte, terminator included. Two null or empty lists are
    // equal.
    return size == ILGetSize(b) && (size == 0 || std::memcmp(a, b, size) == 0);
}

LPITEMIDLIST ILClone(LPCITEMIDLIST list)
{
    // Copies list alone. A null or empty list gives null.
    return ILCombine(list, nullptr);
}

LPITEMIDLIST ILCombine(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    const std::uint32_t first = itemBytes(a);
    const std::uint32_t second = itemBytes(b);
    // Two empty lists combine to null rather than to a bare terminator.
    if (first + second == 0) {
        return nullptr;
    }
    LPITEMIDLIST list = allocate(first + second);
    if (!list) {
        return nullptr;
    }
    if (first > 0) {
        // a's terminator is not copied, so b's items follow a's directly.
        std::memcpy(list->bytes, a, first);
    }
    if (second > 0) {
        std::memcpy(list->bytes + first, b, second);
    }
    return list;
}

LPITEMIDLIST ILAppend(LPITEMIDLIST a, LPCITEMIDLIST b)
{
    LPITEMIDLIST combined = ILCombine(a, b);
    // a is freed whatever ILCombine returned, so the caller may use only the result, which is null
    // if combining failed.
    ILFree(a);
    return combined;
}

void ILFree(LPITEMIDLIST list)
{
    std::free(list);
}

LPITEMIDLIST MakeCatalogItem(std::uint32_t kind, std::u16string_view name)
{
    const std::size_t size = catalogItemSize(name);
    if (size == 0) {
        return nullptr;
    }
    LPITEMIDLIST list = allocate(static_cast<std::uint32_t>(size));
    if (!list) {
        return nullptr;
    }
    writeCatalogItem(list->bytes, size, kind, name);
    return list; // The name's terminating 0 and the list's terminator are the zeroed tail.
}

bool CatalogItemBlock::add(std::uint32_t kind, std::u16string_view name)
{
    const std::size_t size = catalogItemSize(name);
    if (size == 0) {
        return false;
    }
    const std::size_t start = m_bytes.size();
    m_bytes.resize(start + size + kTerminator); // Zeroed: the name's 0 and the terminator.
    writeCatalogItem(m_bytes.data() + start, size, kind, name);
    // Offsets are kept rather than pointers, because resizing may move m_bytes; operator[] adds
    // the offset to the current data.
    m_starts.push_back(start);
    return true;
}

void CatalogItemBlock::reserve(std::size_t count, std::size_t bytes)
{
    m_starts.reserve(count);
    m_bytes.reserve(bytes);
}

LPCITEMIDLIST CatalogItemBlock::operator[](std::size_t index) const
{
    // Each item is a one-item list, since add wrote a terminator after it. The pointer stays valid
    // until an add reallocates m_bytes.
    return reinterpret_cast<LPCITEMIDLIST>(m_bytes.data() + m_starts[index]);
}

std::u16string ILItemName(LPCITEMIDLIST item)
{
    std::u16string name;
    if (!item) {
        return name;
    }
    const std::uint16_t size = itemSize(item);
    // Reads u16 units from offset 6 while both bytes lie inside the item, stopping at a 0 unit. A
    // size of 14 reads offsets 6, 8, 10 and 12.
    for (std::uint32_t at = kNameOffset; at + 1 < size; at += 2) {
        const auto unit = static_cast<char16_t>(com::loadLittleEndian<std::uint16_t>(item->bytes + at));
        if (unit == 0) {
            break;
        }
        name.push_back(unit);
    }
    return name;
}

LPCITEMIDLIST ILFindLastID(LPCITEMIDLIST list)
{
    if (ILGetSize(list) == 0) {
        return nullptr;
    }
    LPCITEMIDLIST last = list;
    // Walks to the last record before the terminator. A null or empty list returned null above.
    for (LPCITEMIDLIST next = ILNext(list); next; next = ILNext(next)) {
        last = next;
    }
    return last;
}

} // namespace platform::shell
