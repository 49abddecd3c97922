/*
 * Tests CTargetElement's hit testing, its vertex and named-value accessors, its dirty flag and its
 * binary record save and load. Helpers build elements only through the public setters and
 * AddPoint. `inside` wraps IsPointInside, and `expectHits` runs a labelled table of points against
 * one element. `version5Record` gives the expected byte layout: it is compared with what
 * `savedRecord` writes, and it is fed to `loadRecord`, both as it is and in damaged copies.
 */
#include "talvodata/TargetElement.h"

#include "talvodata/tests/support/Bytes.h"

#include "platform/testing/Matchers.h"

namespace talvodata {
namespace {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;
using testsupport::Bytes;

struct Vertex {
    float x;
    float y;
};

// Every setter is expected to return S_OK, so a failure shows up at the helper rather than in a
// later hit test.
ComPtr<CTargetElement> makeElement(enumTargetElementType type, float left, float top, float width, float height)
{
    auto element = CTargetElement::create();
    EXPECT_HR(S_OK, element->put_Type(type));
    EXPECT_HR(S_OK, element->put_Left(left));
    EXPECT_HR(S_OK, element->put_Top(top));
    EXPECT_HR(S_OK, element->put_Width(width));
    EXPECT_HR(S_OK, element->put_Height(height));
    return element;
}

// The bounds are left at zero, so only the vertices added through AddPoint shape the element.
ComPtr<CTargetElement> makePolygon(enumTargetElementType type, std::initializer_list<Vertex> vertices)
{
    auto element = makeElement(type, 0, 0, 0, 0);
    for (const Vertex& v : vertices) {
        EXPECT_HR(S_OK, element->AddPoint(v.x, v.y));
    }
    return element;
}

bool inside(CTargetElement& element, float x, float y, float caliber)
{
    // Starts at 7, which is neither VARIANT_TRUE nor VARIANT_FALSE, so the check below catches a
    // call that leaves the answer unwritten or writes a non-canonical boolean.
    VARIANT_BOOL answer = 7;
    EXPECT_HR(S_OK, element.IsPointInside(x, y, caliber, &answer));
    EXPECT_TRUE(answer == VARIANT_TRUE || answer == VARIANT_FALSE);
    return answer == VARIANT_TRUE;
}

struct HitCase {
    const char* what;
    float x;
    float y;
    float caliber;
    bool expected;
};

// Each case runs under SCOPED_TRACE, so a failing expectation reports the case's label.
void expectHits(CTargetElement& element, std::initializer_list<HitCase> cases)
{
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, inside(element, c.x, c.y, c.caliber));
    }
}

TEST(TargetElementTest, RectangleIsWidenedByHalfTheCaliber)
{
    auto rectangle = makeElement(elementRectangle, 0, 0, 10, 4);
    // The rectangle spans 0..10 by 0..4, and half of calibre 1 is 0.5. So x 10.5 is inside with
    // calibre 1 but not with calibre 0, and y -0.5 is inside while y -0.6 is not.
    expectHits(*rectangle, {
                               {"right of the edge, calibre 1", 10.5F, 2, 1, true},
                               {"right of the edge, calibre 0", 10.5F, 2, 0, false},
                               {"on the right edge", 10, 2, 0, true},
                               {"on the top-left corner", 0, 0, 0, true},
                               {"above by more than half the calibre", 5, -0.6F, 1, false},
                               {"above within half the calibre", 5, -0.5F, 1, true},
                           });
}

TEST(TargetElementTest, PolygonEdgesAndVerticesAreInside)
{
    auto square = makePolygon(elementPolygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Boundary points count as inside, but points on the line of an edge beyond the edge's ends (x
    // 12 or x -3 at y 0) do not.
    expectHits(*square, {
                            {"centre", 5, 5, 0, true},
                            {"on the bottom edge", 5, 0, 0, true},
                            {"on the left edge", 0, 5, 0, true},
                            {"on a vertex", 10, 10, 0, true},
                            {"on the extension of the bottom edge", 12, 0, 0, false},
                            {"on the extension behind the start", -3, 0, 0, false},
                            {"outside", 11, 5, 0, false},
                        });
}

TEST(TargetElementTest, PolylineIsTestedAsClosedTriangle)
{
    // The polyline is hit-tested as if closed from (0,10) back to (0,0). Point (5,5) lies on that
    // closing edge from (10,0) to (0,10), and (6,6) lies past it.
    auto polyline = makePolygon(elementPolyline, {{0, 0}, {10, 0}, {0, 10}});
    expectHits(*polyline, {
                              {"inside the closed triangle", 2, 2, 0, true},
                              {"on the closing edge", 5, 5, 0, true},
                              {"beyond the closing edge", 6, 6, 0, false},
                          });
}

TEST(TargetElementTest, PolygonEdgesAreThickenedByTheCaliber)
{
    auto square = makePolygon(elementPolygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Calibre 2 thickens each edge by 1. For the corner (10,10), the point (10.6,10.6) is about
    // 0.85 away and inside the round cap, while (10.8,10.8) is about 1.13 away and outside.
    expectHits(*square, {
                            {"just outside the right edge, within half the calibre", 10.9F, 5, 2, true},
                            {"outside the right edge, beyond half the calibre", 11.1F, 5, 2, false},
                            {"the same point with calibre 0", 10.9F, 5, 0, false},
                            {"diagonally off a corner, inside the round cap", 10.6F, 10.6F, 2, true},
                            {"diagonally off a corner, outside the round cap", 10.8F, 10.8F, 2, false},
                        });
}

TEST(TargetElementTest, FlatEllipsePictureAndTextHoldNothing)
{
    auto ellipse = makeElement(elementEllipse, -5, -5, 10, 10);
    // The box centres a circle of radius 5 on the origin. Point (4,4) is about 5.66 from the
    // centre, which a half-calibre widening like the rectangle's (5 + 4.5) would reach, yet it is
    // expected outside.
    expectHits(*ellipse,
               {{"centre", 0, 0, 0, true}, {"on the edge", 5, 0, 0, true}, {"corner of box", 4, 4, 9, false}});
    // Zero width or zero height gives an ellipse that contains no point, not even on its remaining
    // axis.
    for (auto [width, height] : {std::pair{0.0F, 10.0F}, std::pair{10.0F, 0.0F}}) {
        auto flat = makeElement(elementEllipse, 0, 0, width, height);
        EXPECT_FALSE(inside(*flat, 0, 5, 0));
        EXPECT_FALSE(inside(*flat, 5, 0, 0));
    }
    // Pictures and text are never hit, even at their box's centre with a nonzero calibre.
    for (auto type : {elementPicture, elementText}) {
        auto element = makeElement(type, -5, -5, 10, 10);
        EXPECT_FALSE(inside(*element, 0, 0, 4));
    }
}

TEST(TargetElementTest, VerticesCountFromOne)
{
    auto polyline = makePolygon(elementPolyline, {{1, 2}, {3, 4}});
    float value = 0;
    // Vertex indices run from 1 to PointCount. Index 0 and index count + 1 give E_INVALIDARG, and
    // a null output gives E_POINTER.
    EXPECT_HR(S_OK, polyline->get_x(2, &value));
    EXPECT_EQ(3.0F, value);
    EXPECT_HR(S_OK, polyline->get_y(1, &value));
    EXPECT_EQ(2.0F, value);
    EXPECT_HR(E_INVALIDARG, polyline->get_x(0, &value));
    EXPECT_HR(E_INVALIDARG, polyline->get_y(3, &value));
    EXPECT_HR(E_POINTER, polyline->get_x(1, nullptr));
}

TEST(TargetElementTest, OnlyNamedValuesMakeItDirty)
{
    auto element = CTargetElement::create();
    // Setting Result leaves the element clean, and so does storing an empty variant under a key.
    // Only a non-empty named value sets the dirty flag.
    ASSERT_HR(S_OK, element->put_Result(7));
    EXPECT_HR(S_FALSE, element->IsDirty());
    Bstr key("text");
    ASSERT_HR(S_OK, element->put_Value(key.get(), Variant().get()));
    EXPECT_HR(S_FALSE, element->IsDirty());
    ASSERT_HR(S_OK, element->put_Value(key.get(), Variant::fromString(Bstr("10")).get()));
    EXPECT_HR(S_OK, element->IsDirty());

    BSTR readKey = nullptr;
    VARIANT readValue;
    // Unlike vertices, named values are indexed from 0.
    EXPECT_HR(S_OK, element->KeyValue(0, &readKey, &readValue));
    EXPECT_EQ(u"text", Bstr::adopt(readKey).view());
    EXPECT_EQ(VT_BSTR, Variant::adopt(readValue).type());
    // On a bad index, KeyValue still writes its outputs: a null key and a VT_EMPTY value, which
    // the next two lines check.
    EXPECT_HR(E_INVALIDARG, element->KeyValue(1, &readKey, &readValue));
    EXPECT_EQ(nullptr, readKey);
    EXPECT_EQ(VT_EMPTY, readValue.vt);
}

Bytes version5Record()
{
    // Layout: the version, then eleven 4-byte fields, then six 16-bit flags (-1 for VARIANT_TRUE),
    // then the point count and x/y pairs, then one byte for the picture, then the value count and
    // each key, variant type and string.
    return std::move(Bytes()
                         .i32(5)
                         .u32(0x00FF00) // BodyColor
                         .u32(0x0000FF) // BorderColor
                         .i32(elementPolygon)
                         .f32(0.5F) // BorderWidth
                         .f32(20)   // Height
                         .f32(-10)  // Left
                         .f32(9)    // Result
                         .i32(3)    // AreaIndex
                         .f32(-20)  // Top
                         .f32(30)   // Width
                         .i16(-1)   // DrawBeforeRings
                         .i16(-1)   // CalcAfterRings
                         .i16(0)    // Clip
                         .i16(0)    // Fill
                         .i16(-1)   // Visible
                         .i16(-1)   // IgnoreResult
                         .i32(2)
                         .f32(1)
                         .f32(2)
                         .f32(3)
                         .f32(4)
                         .u8(0) // No picture.
                         .i32(1)
                         .bstr(u"font")
                         .u16(VT_BSTR)
                         .bstr(u"Arial"));
}

TEST(TargetElementTest, SavesTheDesignedRecordBytes)
{
    // Clip and Visible are never set here, yet the record holds 0 and -1 for them, so those are
    // the defaults a new element saves.
    auto element = makeElement(elementPolygon, -10, -20, 30, 20);
    ASSERT_HR(S_OK, element->put_BodyColor(0x00FF00));
    ASSERT_HR(S_OK, element->put_BorderColor(0x0000FF));
    ASSERT_HR(S_OK, element->put_BorderWidth(0.5F));
    ASSERT_HR(S_OK, element->put_Result(9));
    ASSERT_HR(S_OK, element->put_AreaIndex(3));
    ASSERT_HR(S_OK, element->put_DrawBeforeRings(VARIANT_TRUE));
    ASSERT_HR(S_OK, element->put_CalcAfterRings(VARIANT_TRUE));
    ASSERT_HR(S_OK, element->put_Fill(VARIANT_FALSE));
    ASSERT_HR(S_OK, element->put_IgnoreResult(VARIANT_TRUE));
    ASSERT_HR(S_OK, element->AddPoint(1, 2));
    ASSERT_HR(S_OK, element->AddPoint(3, 4));
    ASSERT_HR(S_OK, element->put_Value(Bstr("font").get(), Variant::fromString(Bstr("Arial")).get()));

    EXPECT_EQ(version5Record().bytes(), testsupport::savedRecord(element->unknown()));
    // Saving clears the dirty flag that the named value set.
    EXPECT_HR(S_FALSE, element->IsDirty());
}

TEST(TargetElementTest, LoadRoundTripsAndAppendsPoints)
{
    auto element = makePolygon(elementPolygon, {{7, 8}});
    // Loading appends the record's two points after the existing (7,8) rather than replacing it,
    // so the count becomes 3 and vertex 2 is the first loaded point, (1,2).
    ASSERT_HR(S_OK, testsupport::loadRecord(element->unknown(), version5Record().bytes()));
    LONG count = 0;
    ASSERT_HR(S_OK, element->get_PointCount(&count));
    EXPECT_EQ(3, count);
    float x = 0;
    ASSERT_HR(S_OK, element->get_x(2, &x));
    EXPECT_EQ(1.0F, x);
    VARIANT_BOOL flag = 0;
    ASSERT_HR(S_OK, element->get_CalcAfterRings(&flag));
    EXPECT_EQ(VARIANT_TRUE, flag);
    // A freshly loaded element reports itself clean.
    EXPECT_HR(S_FALSE, element->IsDirty());
}

TEST(TargetElementTest, VersionOneRecordLoadsWithLaterFieldsAtTheirDefaults)
{
    // This record has only ten 4-byte fields, four 16-bit flags and no value count after the
    // picture byte. AreaIndex, IgnoreResult, CalcAfterRings and the named values must therefore
    // come from defaults.
    const auto record = Bytes()
                            .i32(1)
                            .u32(0x123456)
                            .u32(0)
                            .i32(elementEllipse)
                            .f32(0)
                            .f32(10)
                            .f32(-5)
                            .f32(8)
                            .f32(-5)
                            .f32(10)
                            .i16(0)
                            .i16(0)
                            .i16(-1)
                            .i16(-1)
                            .i32(0)
                            .u8(0)
                            .bytes();
    auto element = CTargetElement::create();
    ASSERT_HR(S_OK, testsupport::loadRecord(element->unknown(), record));
    LONG area = -1;
    VARIANT_BOOL ignore = 1;
    VARIANT_BOOL after = 1;
    LONG values = -1;
    float result = 0;
    EXPECT_HR(S_OK, element->get_AreaIndex(&area));
    EXPECT_HR(S_OK, element->get_IgnoreResult(&ignore));
    EXPECT_HR(S_OK, element->get_CalcAfterRings(&after));
    EXPECT_HR(S_OK, element->get_ValuesCount(&values));
    EXPECT_HR(S_OK, element->get_Result(&result));
    EXPECT_EQ(0, area);
    EXPECT_EQ(VARIANT_FALSE, ignore);
    EXPECT_EQ(VARIANT_FALSE, after);
    EXPECT_EQ(0, values);
    EXPECT_EQ(8.0F, result);
    // The loaded ellipse spans -5..5 on both axes, so its centre is a hit.
    EXPECT_TRUE(inside(*element, 0, 0, 0));
}

TEST(TargetElementTest, LoadRejectsDamagedRecords)
{
    const auto good = version5Record().bytes();
    auto newer = good;
    newer[0] = 6;
    auto truncated = good;
    truncated.resize(good.size() - 3);
    auto hugeCount = good;
    // Eleven 4-byte fields plus six 16-bit flags put the point count at byte 56. Overwriting its
    // fourth byte with 0x7F or 0x80 produces the huge and the negative count that the cases are
    // named for.
    const std::size_t countOffset = 4 * 11 + 2 * 6;
    hugeCount[countOffset + 3] = 0x7F;
    auto negativeCount = good;
    negativeCount[countOffset + 3] = 0x80;
    for (const auto& [what, bytes] :
         {std::pair{"newer version", newer}, std::pair{"truncated", truncated},
          std::pair{"huge point count", hugeCount}, std::pair{"negative point count", negativeCount}}) {
        SCOPED_TRACE(what);
        auto element = CTargetElement::create();
        // Version 6 is newer than 5 and is refused. Cutting 3 bytes ends the data inside the final
        // string. Every damaged copy must fail with E_FAIL.
        EXPECT_HR(E_FAIL, testsupport::loadRecord(element->unknown(), bytes));
    }
}

} // namespace
} // namespace talvodata
