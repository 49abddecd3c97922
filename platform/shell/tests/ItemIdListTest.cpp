/*
 * Checks the item-identifier list functions against hand-computed byte layouts. Catalog items made
 * singly and in a CatalogItemBlock must match byte for byte. Lists combine, clone and append by
 * their sizes, and null, empty or oversized input gives null, zero or an empty name.
 */
#include "platform/shell/ItemIdList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::shell {
namespace {

TEST(ItemIdListTest, ABlockHoldsItemsAsMakeCatalogItemMakesThem)
{
    // 32768 units give an item size of 8 + 65536 = 65544, more than the u16 size field holds, so
    // neither MakeCatalogItem nor add may take this name.
    const std::u16string tooLong(0x10000 / 2, u'x');
    const std::u16string names[] = {u"", u"AR", u"/catalog/Ann 1.talvo", tooLong, u"Bob"};
    CatalogItemBlock block;
    for (const std::u16string& name : names) {
        SCOPED_TRACE(name.size());
        const ItemIdPtr made(MakeCatalogItem(1, name));
        EXPECT_EQ(made != nullptr, block.add(1, name));
    }
    ASSERT_EQ(4u, block.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
        // Index 3 of names is the refused name, so block entries from 3 on map to names one
        // further along: block[3] is Bob.
        const std::u16string& name = names[i < 3 ? i : i + 1];
        const ItemIdPtr made(MakeCatalogItem(1, name));
        EXPECT_TRUE(ILIsEqual(made.get(), block[i])) << i;
        EXPECT_EQ(name, ILItemName(block[i]));
    }
}

TEST(ItemIdListTest, CatalogItemsHaveTheirByteFormatAndListsCombine)
{
    LPITEMIDLIST event = MakeCatalogItem(1, u"AR");
    ASSERT_TRUE(event);
    // The size 12 is 2 size bytes, 4 kind bytes, 2 units of name and 2 bytes for its 0; the list's
    // 2-byte terminator follows.
    const std::vector<std::uint8_t> expected{12, 0, 1, 0, 0, 0, 'A', 0, 'R', 0, 0, 0, 0, 0};
    EXPECT_EQ(expected, std::vector<std::uint8_t>(event->bytes, event->bytes + expected.size()));
    EXPECT_EQ(14u, ILGetSize(event));
    EXPECT_EQ(event->bytes + 2, ILItemData(event));
    EXPECT_EQ(nullptr, ILNext(event));

    LPITEMIDLIST shooter = MakeCatalogItem(1, u"Anna");
    LPITEMIDLIST path = ILCombine(event, shooter);
    // Anna takes 8 + 2 x 4 = 16 bytes, and both items share one terminator.
    EXPECT_EQ(12u + 16u + 2u, ILGetSize(path));
    LPCITEMIDLIST second = ILNext(path);
    ASSERT_TRUE(second);
    EXPECT_TRUE(ILIsEqual(second, shooter));
    EXPECT_FALSE(ILIsEqual(path, event));

    LPITEMIDLIST clone = ILClone(path);
    EXPECT_TRUE(ILIsEqual(clone, path));
    EXPECT_NE(clone, path);
    clone = ILAppend(clone, event);
    // Appending adds only event's 12-byte item, since the terminator is already counted.
    EXPECT_EQ(ILGetSize(path) + 12u, ILGetSize(clone));

    const std::uint8_t emptyBytes[2] = {0, 0};
    const auto* empty = reinterpret_cast<LPCITEMIDLIST>(emptyBytes);
    EXPECT_EQ(0u, ILGetSize(empty));
    EXPECT_EQ(0u, ILGetSize(nullptr));
    EXPECT_EQ(nullptr, ILClone(empty));
    EXPECT_EQ(nullptr, ILCombine(nullptr, nullptr));
    EXPECT_EQ(nullptr, ILNext(nullptr));
    LPITEMIDLIST copy = ILCombine(nullptr, event);
    EXPECT_TRUE(ILIsEqual(copy, event));
    // Null and a bare terminator both have size 0, so they compare equal.
    EXPECT_TRUE(ILIsEqual(nullptr, empty));
    EXPECT_EQ(nullptr, MakeCatalogItem(1, std::u16string(40000, u'x')));
    for (LPITEMIDLIST list : {event, shooter, path, clone, copy}) {
        ILFree(list);
    }
    // Freeing null must do nothing.
    ILFree(nullptr);
}

TEST(ItemIdListTest, NamesAndLastItemsAreReadBack)
{
    ItemIdPtr event(MakeCatalogItem(1, u"AR"));
    ItemIdPtr shooter(MakeCatalogItem(1, u"Anna"));
    ItemIdPtr path(ILCombine(event.get(), shooter.get()));
    EXPECT_EQ(u"AR", ILItemName(path.get()));
    EXPECT_EQ(u"Anna", ILItemName(ILFindLastID(path.get())));
    EXPECT_EQ(event.get(), ILFindLastID(event.get()));
    EXPECT_EQ(nullptr, ILFindLastID(nullptr));
    EXPECT_EQ(u"", ILItemName(nullptr));
    const std::uint8_t cut[] = {7, 0, 1, 0, 0, 0, 'x', 0, 0};
    EXPECT_EQ(u"", ILItemName(reinterpret_cast<LPCITEMIDLIST>(cut))); // No whole unit after the kind.
}

} // namespace
} // namespace platform::shell
