/*
 * Checks how text cells and statistics rows draw and measure by painting into a QImage filled with
 * kPaper and scanning which pixels changed: inkBounds finds the box of changed pixels and
 * hasColour looks for one exact colour. The column table returned by ShotListColumnTable() is
 * shared between tests, so the fixture clears its viewFocused flag after each test. Tests that
 * change widths, shown columns or expert mode copy the table first and assign the copy back at the
 * end. FitIcon and SetDuration are checked alongside with worked numbers.
 */
#include "talvodesk/core/analysis/SeriesCells.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DrawContextQt.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/TextFormat.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <memory>

namespace talvodesk {
namespace {

using platform::gfx::Rect;

// Any pixel still of this colour was never drawn over, so areas outside cells can be checked for
// ink against it.
constexpr QRgb kPaper = 0xFF123456; // Neither a cell colour nor a text colour.

/// The rows and columns of `image` inside `area` that differ from `background`.
Rect inkBounds(const QImage& image, const Rect& area, QRgb background)
{
    // Starts inverted, left at area.right and right at area.left, so the first differing pixel
    // sets all four edges; an area with no ink keeps a box whose right is not past its left, which
    // the checks below expect to be empty.
    Rect ink{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (image.pixel(x, y) != background) {
                // Right and bottom are exclusive, hence the + 1: a single changed pixel at (12,
                // 15) gives {12, 15, 13, 16}.
                ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                       std::max<LONG>(ink.bottom, y + 1)};
            }
        }
    }
    return ink;
}

// Exact match only, so blended edge pixels of another shade never count; it returns at the first
// hit and false for an empty area.
bool hasColour(const QImage& image, const Rect& area, COLORREF colour)
{
    // qRgb gives an opaque alpha, which is how Format_RGB32 pixels read back through pixel(), so
    // equal colours compare equal.
    const QRgb wanted =
        qRgb(platform::gfx::redOf(colour), platform::gfx::greenOf(colour), platform::gfx::blueOf(colour));
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (image.pixel(x, y) == wanted) {
                return true;
            }
        }
    }
    return false;
}

class SeriesCellsTest : public testing::Test {
protected:
    // Each test starts on a canvas where no pixel looks drawn.
    SeriesCellsTest() { image.fill(kPaper); }
    // The focus test sets this flag on the shared table per case; clearing it here keeps a later
    // test from starting focused.
    ~SeriesCellsTest() override { ShotListColumnTable().viewFocused = false; }

    QImage image{200, 60, QImage::Format_RGB32};
};

TEST_F(SeriesCellsTest, TextSitsUnclippedAtTheTopOfItsContentAndIconsKeepTheirAspect)
{
    platform::gfx::DrawContextQt context(image);
    CTextCell cell;
    cell.rect = {10, 10, 60, 30};
    cell.text = u"888";
    cell.align = platform::gfx::TA_RIGHT;
    cell.DrawIfVisible(context, nullptr);
    const Rect content = cell.GetContentRect();
    // Measured against the cell's grey background rather than kPaper, so only the glyphs count,
    // not the filled cell.
    const Rect ink = inkBounds(image, {10, 10, 60, 30}, qRgb(0xEE, 0xEE, 0xEE));
    const platform::gfx::TextMetrics metrics = context.textMetrics();
    // The glyphs must start at or below the content top and end within one text height of it, so
    // the text sits at the top rather than centred in the 20-pixel cell.
    EXPECT_GE(ink.top, content.top);
    EXPECT_LE(ink.bottom, content.top + metrics.height);
    // Right-aligned: the glyphs end inside the content rect but within 3 pixels of its right edge.
    EXPECT_LE(ink.right, content.right);
    EXPECT_GT(ink.right, content.right - 3);

    // A text wider than its cell runs on past it.
    cell.text = u"8888888888888";
    cell.DrawIfVisible(context, nullptr);
    // Right-aligned overflow grows leftwards, so ink must appear in the strip left of the cell, x
    // 0 to 10.
    EXPECT_FALSE(inkBounds(image, {0, 10, 10, 30}, kPaper).isEmpty());

    // An update rectangle elsewhere, a hidden cell and an empty one draw nothing.
    image.fill(kPaper);
    // Each of the three draws below must leave the canvas untouched: an update rect that misses
    // the cell, a zero-width cell rect and a hidden cell.
    const Rect elsewhere{100, 0, 120, 5};
    cell.DrawIfVisible(context, &elsewhere);
    cell.rect = {10, 10, 10, 30};
    cell.DrawIfVisible(context, nullptr);
    cell.rect = {10, 10, 60, 30};
    cell.visible = false;
    cell.DrawIfVisible(context, nullptr);
    EXPECT_TRUE(inkBounds(image, {0, 0, 200, 60}, kPaper).isEmpty());
    // The hidden cell measures as its margins alone: the long text adds nothing to the 6 x 2.
    EXPECT_EQ((platform::gfx::Size{6, 2}), cell.MeasureWithMargins(context));

    struct Fit {
        Rect space;
        Rect bounds;
        Rect expected;
    };
    // The icon keeps the aspect of bounds and is centred in space: 15000 x 5000 is 3:1, so a
    // height of 20 gives width 60 and (100 - 60) / 2 = 20 on each side; in the 30 x 30 space the
    // 3:1 picture is 30 x 10, offset 10 from the top.
    const Fit fits[] = {
        {{0, 0, 100, 20}, {0, 0, 15000, 5000}, {20, 0, 80, 20}}, // Narrower picture: shrunk from the sides.
        {{0, 0, 30, 30}, {0, 0, 3000, 1000}, {0, 10, 30, 20}},   // Wider picture: from top and bottom.
        {{0, 0, 30, 30}, {0, 0, 0, 1000}, {0, 0, 30, 30}},       // Empty bounds: the whole space.
    };
    for (const Fit& fit : fits) {
        // The bounds width is streamed so a failing case can be told apart.
        EXPECT_EQ(fit.expected, FitIcon(fit.space, fit.bounds)) << fit.bounds.width();
    }
    // The duration is given in days: one hour and 12.34 seconds over 86400 shows as 12.3, the
    // whole hour left out and one decimal kept.
    cell.SetDuration((3600.0 + 12.34) / 86400.0);
    EXPECT_EQ(u"12.3", cell.text);
}

TEST_F(SeriesCellsTest, RedWinsOverGreyAndASelectedRowShowsFocusByHighlightOrDottedFrame)
{
    using platform::gfx::sysColor;
    // Each case gives the flags set on a cell, the text colour expected in its rect and whether
    // the 0xEEEEEE background shows; a selected cell in a focused view loses the grey background.
    struct Case {
        bool red;
        bool grey;
        bool selected;
        bool focused;
        COLORREF text;
        bool background;
    };
    const Case cases[] = {
        {false, false, false, false, 0x000000, true},
        {false, true, false, false, sysColor(platform::gfx::COLOR_GRAYTEXT), true},
        {true, true, false, false, 0x0000FF, true},
        {false, true, true, true, sysColor(platform::gfx::COLOR_HIGHLIGHTTEXT), false},
        {true, false, true, true, 0x0000FF, false},
    };
    for (const Case& c : cases) {
        // The case's index in the array, from pointer subtraction, labels failures.
        SCOPED_TRACE(&c - cases);
        image.fill(kPaper);
        platform::gfx::DrawContextQt context(image);
        // Focus comes from the shared table, not from the cell, so it is set there for each case.
        ShotListColumnTable().viewFocused = c.focused;
        CTextCell cell;
        cell.rect = {10, 10, 60, 30};
        cell.text = u"100%";
        cell.red = c.red;
        cell.grey = c.grey;
        cell.selected = c.selected;
        cell.DrawIfVisible(context, nullptr);
        EXPECT_TRUE(hasColour(image, cell.rect, c.text));
        EXPECT_EQ(c.background, hasColour(image, cell.rect, 0xEEEEEE));
    }

    // A selected row of an unfocused view is framed by grey dots; its cells sit 3 pixels apart.
    image.fill(kPaper);
    platform::gfx::DrawContextQt context(image);
    ShotListColumns& table = ShotListColumnTable();
    table.viewFocused = false;
    // A copy is saved so the widths and shown flags changed here can be put back at the end for
    // later tests.
    const ShotListColumns saved = table;
    table.expertMode = false;
    for (auto& column : table.columns) {
        column.width = 30;
    }
    CStatisticsRow row;
    // Line height 16 from top 5 gives a row ending at 21.
    row.Layout({5, 5}, 16, context);
    // Outside expert mode three columns are laid out: with every width 30 and 3-pixel gaps the row
    // is 3 x 30 + 2 x 3 = 96 wide, and ColumnResult starts at 5 + 30 + 3 = 38.
    EXPECT_EQ((Rect{5, 5, 5 + 3 * 30 + 2 * 3, 21}), row.rect);
    EXPECT_EQ(38, row.cells[ColumnResult].rect.left);
    row.SetSelected(true);
    row.DrawIfVisible(context, nullptr);
    // The one-pixel strip at the row's left edge must hold the grey of the unfocused selection
    // frame.
    EXPECT_TRUE(hasColour(image, {5, 5, 6, 21}, 0x808080));
    for (int column = 0; column < kShotListColumns; ++column) {
        table.setShown(column, false);
    }
    // With no column shown, the relaid row collapses to zero width.
    row.Layout({5, 5}, 16, context);
    EXPECT_EQ(0, row.rect.width());
    table = saved;
}

TEST_F(SeriesCellsTest, AMeasuredRowGivesEachCellTheHeightItMeasures)
{
    platform::gfx::DrawContextQt context(image);
    ShotListColumns& table = ShotListColumnTable();
    const ShotListColumns saved = table;
    table.expertMode = true;
    for (int column = 0; column < kShotListColumns; ++column) {
        table.setShown(column, column != ColumnSteadiness9);
    }
    const platform::gfx::Font large{u"Arial", -20};
    const platform::gfx::Font bold{u"Arial", -11, platform::gfx::FW_BOLD};
    // One shared 1 x 1 picture; cells hold only the raw pointer from get(), so icon must outlive
    // row, which it does by being declared first.
    const auto icon = std::make_shared<const platform::gfx::Picture>(
        platform::gfx::Picture::fromBitmap(platform::gfx::Bitmap{1, 1, {0}}));
    struct Case {
        const platform::gfx::Font* font;
        bool visible;
        LONG marginY;
        bool icon;
    };
    // Runs of one font broken by another font, a hidden cell, a wider margin, an icon and a column not shown.
    const std::array<Case, kShotListColumns> cases{{
        {&large, true, 1, false},
        {&large, true, 1, true},
        {&large, false, 1, false},
        {&large, true, 1, false},
        {&large, true, 1, false}, // Not shown.
        {&large, true, 4, false},
        {&large, true, 1, false},
        {nullptr, true, 1, false},
        {&bold, true, 1, false},
        {&bold, false, 1, false},
        {&large, true, 1, true},
        {nullptr, true, 1, false},
    }};
    CStatisticsRow row;
    for (std::size_t column = 0; column < cases.size(); ++column) {
        CTextCell& cell = row.cells[column];
        cell.font = cases[column].font;
        cell.visible = cases[column].visible;
        cell.marginY = cases[column].marginY;
        // Even columns get digits, odd ones letters, so neighbouring cells in one font still
        // differ in text.
        cell.text = column % 2 == 0 ? u"12.7" : u"Wg";
        cell.icon = cases[column].icon ? icon.get() : nullptr;
    }
    // A line height of 0, unlike the 16 used above, leaves each cell to the height it measures,
    // which the loop below checks.
    row.Layout({5, 5}, 0, context);
    LONG tallest = 0;
    for (int column = 0; column < kShotListColumns; ++column) {
        if (table.shown(column)) {
            SCOPED_TRACE(column);
            const CTextCell& cell = row.cells[static_cast<std::size_t>(column)];
            // The height must equal the cell's own measure with margins, whatever its neighbours'
            // fonts, margins, icons or visibility.
            EXPECT_EQ(cell.MeasureWithMargins(context).cy, cell.rect.height());
            tallest = std::max(tallest, cell.rect.height());
        }
    }
    // The row takes its height from the tallest shown cell; the table is then restored for later
    // tests.
    EXPECT_EQ(tallest, row.rect.height());
    table = saved;
}

} // namespace
} // namespace talvodesk
