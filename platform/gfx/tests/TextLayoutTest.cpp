/*
 * Checks layoutText against FixedMeasure, whose widths the expected values show as 10 per
 * character and 20 per line. The cases cover where runs land for each alignment flag, how line
 * breaks, empty lines, tabs and word wrapping split the text, and what extent and height come
 * back. The extent is the rectangle's top-left corner plus the widest line and the total height.
 * The height runs from the rectangle's top to the last line's bottom. JoiningMeasure checks that a
 * line's width comes from measuring its text whole.
 */
#include "platform/gfx/TextLayout.h"

#include "platform/gfx/TextFormat.h"
#include "platform/gfx/tests/support/FixedMeasure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::gfx {
namespace {

struct ExpectedRun {
    LONG x;
    LONG y;
    std::u16string text;
};

struct LayoutCase {
    const char* name;
    std::u16string text;
    Rect rect;
    UINT format;
    std::vector<ExpectedRun> runs;
    Rect extent;
    LONG height;
};

TEST(TextLayoutTest, PlacesLinesByFormat)
{
    const Rect box{0, 0, 100, 50};
    // Centring 30 by 20 in the 100 by 50 box gives x = (100 - 30) / 2 = 35 and y = (50 - 20) / 2 =
    // 15, so height is 15 + 20 = 35. A 120 wide line centred in 100 starts at -10. Tabs stop every
    // 40: "abcd" ends exactly on 40, so its tab moves on to 80.
    const LayoutCase cases[] = {
        {"left top", u"abc", box, DT_SINGLELINE, {{0, 0, u"abc"}}, {0, 0, 30, 20}, 20},
        {"centred", u"abc", box, DT_SINGLELINE | DT_CENTER | DT_VCENTER, {{35, 15, u"abc"}}, {0, 0, 30, 20}, 35},
        {"right bottom", u"abc", box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {{70, 30, u"abc"}}, {0, 0, 30, 20}, 50},
        {"wider than the box centres around it",
         u"abcdefghijkl",
         {0, 0, 100, 20},
         DT_SINGLELINE | DT_CENTER,
         {{-10, 0, u"abcdefghijkl"}},
         {0, 0, 120, 20},
         20},
        {"vertical centre needs a single line", u"abc", box, DT_VCENTER, {{0, 0, u"abc"}}, {0, 0, 30, 20}, 20},
        {"line breaks",
         u"a\r\nbb\nc\rd",
         box,
         0,
         {{0, 0, u"a"}, {0, 20, u"bb"}, {0, 40, u"c"}, {0, 60, u"d"}},
         {0, 0, 20, 80},
         80},
        {"single line keeps breaks in the line", u"a\nb", box, DT_SINGLELINE, {{0, 0, u"a\nb"}}, {0, 0, 30, 20}, 20},
        {"empty line counts", u"a\n\nb", box, 0, {{0, 0, u"a"}, {0, 40, u"b"}}, {0, 0, 10, 60}, 60},
        {"empty text", u"", box, 0, {}, {0, 0, 0, 0}, 0},
        {"tabs expanded", u"a\tb", box, DT_EXPANDTABS, {{0, 0, u"a"}, {40, 0, u"b"}}, {0, 0, 50, 20}, 20},
        {"tab on a stop moves to the next",
         u"abcd\tb",
         box,
         DT_EXPANDTABS,
         {{0, 0, u"abcd"}, {80, 0, u"b"}},
         {0, 0, 90, 20},
         20},
        {"offset rectangle", u"ab", {10, 5, 110, 55}, DT_CENTER, {{50, 5, u"ab"}}, {10, 5, 30, 25}, 20},
    };
    const testing::FixedMeasure measure;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayout layout = layoutText(c.text, c.rect, c.format, Font{}, measure);
        // The run count is asserted first so the loop never indexes past either list. "\r\n"
        // counts as one break and "\r" or "\n" alone as one each. An empty line yields no run but
        // still takes its 20, putting the "b" of "a\n\nb" at 40.
        ASSERT_EQ(c.runs.size(), layout.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(c.runs[i].x, layout.runs[i].topLeft.x);
            EXPECT_EQ(c.runs[i].y, layout.runs[i].topLeft.y);
            EXPECT_TRUE(c.runs[i].text == layout.runs[i].text);
        }
        // In the offset case the extent starts at the rectangle's corner (10, 5), not at the
        // centred run's x of 50.
        EXPECT_EQ(c.extent, layout.extent);
        EXPECT_EQ(c.height, layout.height);
    }
}

struct WrapCase {
    const char* name;
    std::u16string text;
    LONG width;
    UINT format;
    std::vector<std::u16string> lines;
};

TEST(TextLayoutTest, WordBreakWrapsAtSpaces)
{
    // At width 35 only 3 characters fit. Without DT_EDITCONTROL a longer word keeps its own line
    // and overflows; with it the word is cut every 3 characters. At width 0 each line still takes
    // one character rather than none.
    const WrapCase cases[] = {
        {"fits", u"aaa bbb", 70, DT_WORDBREAK, {u"aaa bbb"}},
        {"two lines", u"aaa bbb", 50, DT_WORDBREAK, {u"aaa", u"bbb"}},
        {"break exactly at the width", u"aaaaa bb", 50, DT_WORDBREAK, {u"aaaaa", u"bb"}},
        {"space run dropped at the break", u"aa   bb", 50, DT_WORDBREAK, {u"aa", u"bb"}},
        {"several words per line", u"a b c d e f", 30, DT_WORDBREAK, {u"a b", u"c d", u"e f"}},
        {"long word overflows", u"abcdefgh ij", 35, DT_WORDBREAK, {u"abcdefgh", u"ij"}},
        {"long word broken with edit-control rules",
         u"abcdefgh ij",
         35,
         DT_WORDBREAK | DT_EDITCONTROL,
         {u"abc", u"def", u"gh", u"ij"}},
        {"zero width still advances", u"ab", 0, DT_WORDBREAK | DT_EDITCONTROL, {u"a", u"b"}},
        {"leading spaces stay", u"  ab", 100, DT_WORDBREAK, {u"  ab"}},
        {"paragraphs wrap separately", u"aa bb\ncc", 30, DT_WORDBREAK, {u"aa", u"bb", u"cc"}},
        {"single line ignores word break", u"aaa bbb", 30, DT_WORDBREAK | DT_SINGLELINE, {u"aaa bbb"}},
    };
    const testing::FixedMeasure measure;
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayout layout = layoutText(c.text, {0, 0, c.width, 100}, c.format, Font{}, measure);
        std::vector<std::u16string> lines;
        for (const TextRun& run : layout.runs) {
            lines.push_back(run.text);
        }
        EXPECT_TRUE(c.lines == lines) << "got " << lines.size() << " lines";
        // Each wrapped line adds one kLineHeight, so three lines give three times it; a space run
        // dropped at a break adds no line.
        EXPECT_EQ(static_cast<LONG>(c.lines.size()) * testing::FixedMeasure::kLineHeight, layout.height);
    }
}

/// Measures like a joining script: a "b" that ends the text measured takes a final form 15 wider than its form
/// inside a word, as an Arabic letter cut from the rest of its word does.
class JoiningMeasure final : public TextMeasure {
public:
    TextMetrics metrics(const Font& font) const override { return m_fixed.metrics(font); }
    LONG width(const Font& font, std::u16string_view text) const override
    {
        // The extra 15 depends only on the last character, so text cut inside a word measures
        // wider than the same text with the word's remaining letters added.
        return m_fixed.width(font, text) + (!text.empty() && text.back() == u'b' ? 15 : 0);
    }

private:
    testing::FixedMeasure m_fixed;
};

TEST(TextLayoutTest, ALineIsMeasuredAtTheEndsOfItsWordsOnly)
{
    // "ab ba" is 50 wide whole, while "ab b" measures 55: the measured width of the whole must keep one line.
    const JoiningMeasure measure;
    // Width 50 with edit-control rules: had the line been measured at the prefix "ab b", its 55
    // would have split the text.
    const TextLayout layout = layoutText(u"ab ba", {0, 0, 50, 100}, DT_WORDBREAK | DT_EDITCONTROL, Font{}, measure);
    ASSERT_EQ(1U, layout.runs.size());
    EXPECT_TRUE(layout.runs[0].text == u"ab ba");
}

} // namespace
} // namespace platform::gfx
