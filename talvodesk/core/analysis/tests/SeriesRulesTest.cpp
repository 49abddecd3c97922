/*
 * Table-driven checks of the pure rules behind the series pane: where the shot-list target goes
 * beside or above its table, how spare width is spread over shown columns, which grid of series
 * squares is chosen, how wheel deltas become pixels, which keys navigate and how long keyboard
 * selection waits, how an extent snaps to a ring radius and how far to scroll to bring a span into
 * view. Each test calls one free function, or a fresh WheelAccumulator per case, and compares
 * every field of the result, streaming the input so a failing case names itself.
 */
#include "talvodesk/core/analysis/SeriesRules.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace talvodesk;

namespace {

TEST(SeriesRulesTest, ShotListPutsTheTargetBesideANarrowTableAndAboveAWideOne)
{
    struct Case {
        LONG width;
        LONG table;
        bool biathlon;
        ShotListTarget expected;
    };
    // Lines of 16 pixels: the table is 10 x 16 + 21 = 181 high.
    const Case cases[] = {
        {600, 200, false, {400, 206, true}},  // 181 + 200 fits 600: beside, 11 lines + 30 high
        {381, 200, false, {181, 206, true}},  // Exactly fits.
        {380, 200, false, {217, 181, false}}, // Above: 181 x 12 / 10 wide.
        {150, 200, false, {150, 181, false}}, // No wider than the pane.
        {300, 100, true, {300, 188, false}},  // The plate, 160 x 100, across the pane.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Line height 16 and a plate of 160 x 100 are passed for every case; the plate shapes only
        // the biathlon case, where 300 x 100 / 160 = 187.5 is expected as 188.
        const ShotListTarget target = ShotListTargetSize(c.width, c.table, 16, c.biathlon, 160, 100);
        EXPECT_EQ(c.expected.width, target.width);
        EXPECT_EQ(c.expected.height, target.height);
        EXPECT_EQ(c.expected.sideBySide, target.sideBySide);
    }
}

TEST(SeriesRulesTest, SpareWidthGoesAPixelAtATimeToTheShownColumnsInOrder)
{
    struct Case {
        std::array<bool, 4> shown;
        LONG spare;
        std::array<LONG, 4> expected;
    };
    // Spare pixels go one at a time to the shown columns in order, wrapping round: with the second
    // hidden, 5 pixels go to columns 0, 2, 3, 0, 2, giving 12, 10, 12, 11. Zero or negative spare
    // changes nothing, and with no column shown the spare is dropped.
    const Case cases[] = {
        {{true, false, true, true}, 5, {12, 10, 12, 11}},
        {{true, true, true, true}, 0, {10, 10, 10, 10}},
        {{true, true, true, true}, -7, {10, 10, 10, 10}},
        {{false, false, false, false}, 9, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        std::array<LONG, 4> widths{10, 10, 10, 10};
        SpreadSpareWidth(widths, c.shown, c.spare);
        EXPECT_EQ(c.expected, widths) << c.spare;
    }
}

TEST(SeriesRulesTest, SeriesGridTakesTheLargestSquaresAndBreaksTiesByTheFullerLastRow)
{
    struct Case {
        int series;
        LONG width;
        LONG height;
        int columns;
        int rows;
        LONG size;
        LONG cellWidth;
        LONG cellHeight;
    };
    // The expected sizes fit a 5-pixel gap between cells: (1000 - 6 x 5) / 7 = 138 wide in the
    // first case, (400 - 2 x 5) / 3 = 130 in the second and (200 - 5) / 2 = 97 by (105 - 5) / 2 =
    // 50 in the third, where three by two gives (200 - 10) / 3 = 63 by 50, the same size. The
    // square is the smaller of cell width and height.
    const Case cases[] = {
        // Wide and low: one row of seven, as large as the height allows.
        {7, 1000, 130, 7, 1, 130, 138, 130},
        // Square: three by three.
        {7, 400, 400, 3, 3, 130, 130, 130},
        // Two by two and three by two both give 50: the full last row (2 targets) beats a row of one.
        {4, 200, 105, 2, 2, 50, 97, 50},
        {1, 300, 200, 1, 1, 200, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series);
        const SeriesGrid grid = ChooseSeriesGrid(c.series, c.width, c.height);
        EXPECT_EQ(c.columns, grid.columns);
        EXPECT_EQ(c.rows, grid.rows);
        EXPECT_EQ(c.size, grid.size);
        EXPECT_EQ(c.cellWidth, grid.cellWidth);
        EXPECT_EQ(c.cellHeight, grid.cellHeight);
    }
}

TEST(SeriesRulesTest, WheelScrollsTwentyPixelsPerStepAndKeepsTheRemainder)
{
    struct Case {
        std::vector<int> deltas;
        int lines;
        std::vector<LONG> pixels;
        int pending;
    };
    // A positive delta scrolls up, giving negative pixels, in steps of 20; lines of -1 stands for
    // page scrolling and is expected to give one step a notch. pending() reports the delta carried
    // over after the calls.
    const Case cases[] = {
        {{120}, 3, {-60}, 0},  {{120}, -1, {-20}, 0},        // Page scrolling: one step a notch.
        {{-120}, 3, {60}, 0},  {{60, 60}, 3, {-40, -60}, 0}, // Half notches scroll on the accumulated delta.
        {{200}, 1, {-40}, 80}, {{-50}, 1, {20}, -50},
    };
    for (const Case& c : cases) {
        // A fresh accumulator per case, so no remainder carries from one case to the next.
        WheelAccumulator wheel;
        std::vector<LONG> pixels;
        for (const int delta : c.deltas) {
            pixels.push_back(wheel.scroll(delta, c.lines));
        }
        EXPECT_EQ(c.pixels, pixels) << c.deltas.front();
        EXPECT_EQ(c.pending, wheel.pending());
    }
}

TEST(SeriesRulesTest, NavigationKeysMapToStepsScrollsAndReplay)
{
    using Action = SeriesKey::Action;
    struct Case {
        std::uint32_t key;
        Action action;
        int amount;
    };
    // Eleven keys: one replays, two scroll by -10 or 10, six step by 1, 2 or 3 either way and two
    // map to None with an amount of 0.
    const Case cases[] = {
        {0x20, Action::Replay, 0}, {0x25, Action::Scroll, -10}, {0x27, Action::Scroll, 10}, {0x26, Action::Step, -1},
        {0x28, Action::Step, 1},   {0x21, Action::Step, -2},    {0x22, Action::Step, 2},    {0x24, Action::Step, -3},
        {0x23, Action::Step, 3},   {0x0D, Action::None, 0},     {'A', Action::None, 0},
    };
    for (const Case& c : cases) {
        const SeriesKey key = MapSeriesKey(c.key);
        EXPECT_EQ(c.action, key.action) << c.key;
        EXPECT_EQ(c.amount, key.amount) << c.key;
    }
    // The delay is 250 ms times the keyboard setting plus one, an absent setting counting as 0: 3
    // gives 250 x 4 = 1000.
    EXPECT_EQ(std::chrono::milliseconds(250), KeyboardSelectionDelay(std::nullopt));
    EXPECT_EQ(std::chrono::milliseconds(250), KeyboardSelectionDelay(0));
    EXPECT_EQ(std::chrono::milliseconds(500), KeyboardSelectionDelay(1));
    EXPECT_EQ(std::chrono::milliseconds(1000), KeyboardSelectionDelay(3));
}

TEST(SeriesRulesTest, ExtentsSnapOutwardToTheFirstRingThatHoldsThem)
{
    const std::array<float, 3> radii{2.5F, 5.0F, 10.0F};
    struct Case {
        float extent;
        float expected;
    };
    // The first radius at least as large as the extent is returned, so 0 gives the smallest ring
    // and an exact radius maps to itself; an extent past the largest ring comes back unchanged.
    const Case cases[] = {{0, 2.5F}, {2.5F, 2.5F}, {2.6F, 5.0F}, {9.9F, 10.0F}, {11.0F, 11.0F}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, FirstRadiusHolding(c.extent, radii)) << c.extent;
    }
}

TEST(SeriesRulesTest, ScrollIntoViewMovesAsLittleAsItCanAndRefusesTallRowsUnlessForced)
{
    struct Case {
        LONG top;
        LONG bottom;
        bool force;
        std::optional<LONG> expected;
    };
    // The client is 100 high, scrolled to 200.
    const Case cases[] = {
        {220, 260, false, 200}, // Wholly visible.
        {180, 220, false, 180}, // Starts above: its top at the top.
        {280, 320, false, 220}, // Ends below: its bottom at the bottom.
        {500, 540, false, 440}, // Wholly below.
        {10, 50, false, 10},    // Wholly above.
        {150, 400, false, std::nullopt},
        {150, 400, true, 150},
    };
    for (const Case& c : cases) {
        // The result is the new scroll position, or nullopt when the span, here 250 high, cannot
        // fit the 100-pixel client and force is off; forced, its top goes to the top.
        EXPECT_EQ(c.expected, ScrollIntoView(c.top, c.bottom, 200, 100, c.force)) << c.top;
    }
    // ClampScroll treats its second argument as an inclusive maximum: 950 is cut to 999 + 1 - 100
    // = 900, negatives go to 0, and a maximum below the page gives 0.
    EXPECT_EQ(0, ClampScroll(-5, 999, 100));
    EXPECT_EQ(900, ClampScroll(950, 999, 100));
    EXPECT_EQ(0, ClampScroll(30, 50, 100));
}

} // namespace
