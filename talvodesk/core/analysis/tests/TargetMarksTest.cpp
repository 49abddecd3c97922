/*
 * Tests that CreateFiveTargetsPicture records a fixed 15000 by 5000 picture of a frame plus at
 * most one circle, and that FiveTargetsIcon returns one shared Picture for pairs that draw the
 * same thing. Pictures are replayed into a CallLog, and its drawing calls are compared as strings.
 */
#include "talvodesk/core/analysis/TargetMarks.h"

#include "platform/gfx/tests/support/CallLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvodesk;

namespace {

TEST(TargetMarksTest, FiveTargetsPictureDrawsTheFrameAndOneCircle)
{
    struct Case {
        long hit;
        long position;
        std::vector<std::string> calls;
    };
    const std::string frame = "rectangle(1930,1925,13070,3075) pen 0/0/EEEEEE brush hollow";
    // The circle centre is 2500 times the position and each circle is 1150 wide; (1,1) and (3,3)
    // draw white with a black pen, (2,5) black with a white pen, and positions 0 and 6 draw only
    // the frame.
    const Case cases[] = {
        {1, 1, {frame, "ellipse(1925,1925,3075,3075) pen 0/0/000000 brush FFFFFF"}},
        {2, 5, {frame, "ellipse(11925,1925,13075,3075) pen 0/0/FFFFFF brush 000000"}},
        {3, 3, {frame, "ellipse(6925,1925,8075,3075) pen 0/0/000000 brush FFFFFF"}},
        {1, 0, {frame}},
        {6, 6, {frame}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const platform::gfx::Picture picture = CreateFiveTargetsPicture(c.hit, c.position);
        EXPECT_EQ((platform::gfx::Rect{0, 0, 15000, 5000}), picture.bounds());
        platform::gfx::testing::CallLog log;
        picture.play(log, picture.bounds());
        EXPECT_EQ(c.calls, log.calls);
    }
}

TEST(TargetMarksTest, FiveTargetsIconsAreSharedByWhatTheyShow)
{
    struct Case {
        long hit;
        long position;
        long sameHit; // Of another pair showing the same.
        long samePosition;
    };
    // Pointer equality is checked: (2,5) shares with (3,5), (1,0) with (6,6), and (0,9) with
    // (9,9).
    const Case cases[] = {{2, 2, 2, 2}, {2, 5, 3, 5}, {1, 0, 6, 6}, {0, 9, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const platform::gfx::Picture& icon = FiveTargetsIcon(c.hit, c.position);
        EXPECT_EQ(&icon, &FiveTargetsIcon(c.sameHit, c.samePosition));
        const platform::gfx::Picture made = CreateFiveTargetsPicture(c.hit, c.position);
        platform::gfx::testing::CallLog shown;
        platform::gfx::testing::CallLog expected;
        icon.play(shown, icon.bounds());
        made.play(expected, made.bounds());
        EXPECT_EQ(expected.calls, shown.calls);
    }
    // Same position but a different drawing, so these two must be separate icons.
    EXPECT_NE(&FiveTargetsIcon(2, 2), &FiveTargetsIcon(1, 2));
}

} // namespace
