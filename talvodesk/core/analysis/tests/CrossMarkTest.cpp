/*
 * Tests the crosses that AddCrossMark and AddGroupCross draw on a target. Each cross is two
 * two-point polylines, a horizontal one then a vertical one, centred on the given point. Its size
 * comes from the event's "_mark_size" value if that is not negative, else from the display
 * calibre, else from the calibre. lineOf reads one element back through the ITarget interface and
 * checks that it is a two-point polyline. A cross needs both a target and an event set on it, and
 * a group cross is drawn only for a positive hit count.
 */
#include "talvodesk/core/analysis/TargetMarks.h"

#include "interfaces/talvoboard/ITarget.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/testing/Matchers.h"
#include "talvoboard/tests/support/Targets.h"
#include "talvoboard/tests/support/TestEvent.h"

#include <gtest/gtest.h>

#include <optional>

namespace talvodesk {
namespace {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

// Geometry and border colour read back from one target element: its bounding box and its two end
// points.
struct Line {
    float left, top, width, height;
    float x1, y1, x2, y2;
    OLE_COLOR color;
};

// Element indices start at 1, since elements 1 and 2 are read after one cross; get_x and get_y
// also take point numbers 1 and 2.
Line lineOf(ITarget& target, LONG index)
{
    ComPtr<ITargetElement> element;
    EXPECT_HR(S_OK, target.get_Elements(index, element.put()));
    Line line{};
    enumTargetElementType type{};
    LONG points = 0;
    EXPECT_HR(S_OK, element->get_Type(&type));
    EXPECT_EQ(elementPolyline, type);
    EXPECT_HR(S_OK, element->get_PointCount(&points));
    EXPECT_EQ(2, points);
    EXPECT_HR(S_OK, element->get_Left(&line.left));
    EXPECT_HR(S_OK, element->get_Top(&line.top));
    EXPECT_HR(S_OK, element->get_Width(&line.width));
    EXPECT_HR(S_OK, element->get_Height(&line.height));
    EXPECT_HR(S_OK, element->get_x(1, &line.x1));
    EXPECT_HR(S_OK, element->get_y(1, &line.y1));
    EXPECT_HR(S_OK, element->get_x(2, &line.x2));
    EXPECT_HR(S_OK, element->get_y(2, &line.y2));
    EXPECT_HR(S_OK, element->get_BorderColor(&line.color));
    return line;
}

TEST(CrossMarkTest, SizedByMarkSizeThenDisplayCalibreThenCalibre)
{
    struct Case {
        const char* name;
        std::optional<float> markSize;
        std::optional<float> displayCalibre;
        float expectedSize;
    };
    // The test event's calibre is 4.5 mm.
    const Case cases[] = {
        {"mark size wins", 8.0F, 6.0F, 8.0F},
        {"negative mark size counts as none", -3.0F, 6.0F, 6.0F},
        {"display calibre", std::nullopt, 6.0F, 6.0F},
        {"calibre last", std::nullopt, std::nullopt, 4.5F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = talvoboard::testsupport::makeTarget();
        auto event = talvoboard::testsupport::makeEvent();
        if (c.markSize) {
            ASSERT_HR(S_OK, event->put_Value(Bstr("_mark_size").get(), Variant::fromFloat(*c.markSize).get()));
        }
        if (c.displayCalibre) {
            ASSERT_HR(S_OK, event->put_DisplayCaliber(*c.displayCalibre));
        }
        ASSERT_HR(S_OK, target->put_Event(event.get()));

        ASSERT_TRUE(AddCrossMark(target.get(), 10.0F, -20.0F));

        LONG count = 0;
        ASSERT_HR(S_OK, target->get_ElementCount(&count));
        ASSERT_EQ(2, count);
        // Worked example for the first case: s = 8 around (10, -20) gives a box from (6, -24), 8
        // wide and 8 high. The horizontal line runs from x 6 to 14 at y -20, and the vertical one
        // from y -24 to -16 at x 10.
        const float s = c.expectedSize;
        const Line horizontal = lineOf(*target, 1);
        const Line vertical = lineOf(*target, 2);
        for (const Line& line : {horizontal, vertical}) {
            EXPECT_FLOAT_EQ(10.0F - s / 2, line.left);
            EXPECT_FLOAT_EQ(-20.0F - s / 2, line.top);
            EXPECT_FLOAT_EQ(s, line.width);
            EXPECT_FLOAT_EQ(s, line.height);
            EXPECT_EQ(0x20B7CCu, line.color);
        }
        EXPECT_FLOAT_EQ(10.0F - s / 2, horizontal.x1);
        EXPECT_FLOAT_EQ(10.0F + s / 2, horizontal.x2);
        EXPECT_FLOAT_EQ(-20.0F, horizontal.y1);
        EXPECT_FLOAT_EQ(-20.0F, horizontal.y2);
        EXPECT_FLOAT_EQ(10.0F, vertical.x1);
        EXPECT_FLOAT_EQ(10.0F, vertical.x2);
        EXPECT_FLOAT_EQ(-20.0F - s / 2, vertical.y1);
        EXPECT_FLOAT_EQ(-20.0F + s / 2, vertical.y2);
    }
}

TEST(CrossMarkTest, NothingWithoutAControlOrAnEvent)
{
    EXPECT_FALSE(AddCrossMark(nullptr, 0, 0));
    auto target = talvoboard::testsupport::makeTarget();
    // A target without an event gets no element at all, not a partly drawn cross.
    EXPECT_FALSE(AddCrossMark(target.get(), 0, 0));
    LONG count = -1;
    ASSERT_HR(S_OK, target->get_ElementCount(&count));
    EXPECT_EQ(0, count);
}

TEST(CrossMarkTest, AGroupGetsItsCrossOnlyWithAHit)
{
    struct Case {
        long hits;
        LONG elements;
    };
    // A serie of missed shots, an empty side, one hit, a group.
    for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{1, 2}, Case{10, 2}}) {
        SCOPED_TRACE(c.hits);
        auto target = talvoboard::testsupport::makeTarget();
        auto event = talvoboard::testsupport::makeEvent();
        ASSERT_HR(S_OK, target->put_Event(event.get()));
        // A hit count of zero or below adds nothing and returns false; any positive count adds the
        // same two lines.
        EXPECT_EQ(c.elements > 0, AddGroupCross(target.get(), c.hits, 1.0F, 2.0F));
        LONG count = -1;
        ASSERT_HR(S_OK, target->get_ElementCount(&count));
        EXPECT_EQ(c.elements, count);
    }
}

} // namespace
} // namespace talvodesk
