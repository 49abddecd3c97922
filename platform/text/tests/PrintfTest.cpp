/*
 * Checks that formatIntegerWith, formatRealWith and formatTextWith keep every letter of a
 * non-ASCII format around its single conversion. They must give nothing for a format with a
 * foreign letter inside the conversion, two conversions, the wrong kind or a trailing "%".
 */
#include "platform/text/Printf.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace {

using platform::text::formatIntegerWith;
using platform::text::formatRealWith;
using platform::text::formatTextWith;

TEST(PrintfTest, TableTextsKeepEveryLetterAroundTheOneConversion)
{
    // A decimal comma in the process locale must not reach the numbers.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Each case is formatted inside the array's initializer, so all of them run while the decimal
    // comma locale is set.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const struct {
        const char* what;
        std::optional<std::u16string> formatted;
        std::optional<std::u16string> expected;
    } cases[] = {
        {"Cyrillic", formatIntegerWith(u"Координация: %i зачётных выстрелов", 60),
         u"Координация: 60 зачётных выстрелов"},
        {"Arabic", formatIntegerWith(u"التنسيق: %d طلقة", 7), u"التنسيق: 7 طلقة"},
        {"Japanese with width", formatIntegerWith(u"協調: 本射 %3i 発", 5), u"協調: 本射   5 発"},
        {"German and a percent sign", formatRealWith(u"Wertungsschüsse %3.1f%%", 99.5), u"Wertungsschüsse 99.5%"},
        {"text cut to two characters, a surrogate pair whole", formatTextWith(u"«%.2s»", u"𝄞ab"), u"«𝄞a»"},
        {"text padded by characters", formatTextWith(u"[%-4s]", u"ж"), u"[ж   ]"},
        {"text padded on the left", formatTextWith(u"[%3s]", u"жи"), u"[ жи]"},
        {"a letter inside the conversion", formatIntegerWith(u"%1ж", 1), std::nullopt},
        {"two conversions", formatIntegerWith(u"%i из %i", 1), std::nullopt},
        {"a real where an integer goes", formatIntegerWith(u"%3.1f", 1), std::nullopt},
        {"a percent sign at the end", formatRealWith(u"%f %", 1), std::nullopt},
    };
    std::setlocale(LC_NUMERIC, previous.c_str());
    // Worked cases: "%3i" with 5 pads to width 3 as two spaces and 5; "%.2s" with 𝄞ab keeps two
    // characters, the pair's two units and a.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.formatted, c.expected);
    }
}

} // namespace
