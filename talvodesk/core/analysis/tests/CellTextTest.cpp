/*
 * Tests that CellText, a holder of UTF-16 text, keeps its contents through construction, copying,
 * moving, assignment and appending. Lengths on both sides of what it holds in place are tried, and
 * so is assigning it a view of its own text.
 */
#include "talvodesk/core/analysis/CellText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace talvodesk {
namespace {

// Lengths either side of what is held in place.
TEST(CellTextTest, KeepsEveryTextWhetherHeldInPlaceOrOnTheHeap)
{
    for (const std::u16string text : {u"", u"9", u"100.0%", u"1234567", u"12345678", u"Steadiness 10.5 centre"}) {
        SCOPED_TRACE(text.size());
        CellText cell(text);
        EXPECT_EQ(text, cell.view());
        EXPECT_EQ(text.empty(), cell.empty());

        CellText copy(cell);
        CellText moved(std::move(cell));
        EXPECT_EQ(text, copy.view());
        EXPECT_EQ(text, moved.view());
        EXPECT_TRUE(cell.empty()); // A moved-from text is empty.

        copy = moved;
        moved = u"-";
        EXPECT_EQ(text, copy.view());
        EXPECT_EQ(u"-", moved.view());
    }
}

TEST(CellTextTest, GrowsPastWhatFitsInPlaceAndTakesPartOfItself)
{
    CellText cell(u"1234567");
    cell += u'%';
    EXPECT_EQ(u"1234567%", cell.view());

    // The view points into the cell's own storage, so this checks that assignment still reads the
    // source correctly while it replaces that storage.
    cell = cell.view().substr(2);
    EXPECT_EQ(u"34567%", cell.view());

    cell.assign(9, u'-');
    cell = cell.view().substr(1);
    EXPECT_EQ(u"--------", cell.view());

    cell.clear();
    EXPECT_TRUE(cell.empty());
}

} // namespace
} // namespace talvodesk
