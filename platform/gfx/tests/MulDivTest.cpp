#include "platform/gfx/MulDiv.h"

#include <gtest/gtest.h>

#include <limits>

using platform::gfx::MulDiv;

namespace {

TEST(MulDivTest, RoundsHalfAwayFromZeroAndAnswersMinusOneWhereNoResultFits)
{
    constexpr LONG kMax = std::numeric_limits<LONG>::max();
    constexpr LONG kMin = std::numeric_limits<LONG>::min();
    struct Case {
        LONG number;
        LONG numerator;
        LONG denominator;
        LONG expected;
    };
    const Case cases[] = {
        {1, 96, 72, 1},                          // 1.33
        {3, 1, 2, 2},                            // 1.5 rounds up
        {-3, 1, 2, -2},                          // -1.5 rounds away from zero
        {3, -1, -2, 2},                          // Two negatives.
        {5, 1, 0, -1},                           // No denominator.
        {0, 0, 0, -1},       {kMax, 2, 2, kMax}, // The product needs 64 bits, the result does not.
        {kMax, 1, 1, kMax},                      // The largest result.
        {kMin, 1, 1, kMin},                      // The smallest result.
        {kMax, 2, 1, -1},                        // Too large.
        {kMin, 2, 1, -1},                        // Too small.
        {kMin, -1, 1, -1},                       // 2^31 does not fit
        {kMax, kMax, 1, -1}, {kMax, kMax, kMax, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " x " << c.numerator << " / " << c.denominator);
        EXPECT_EQ(c.expected, MulDiv(c.number, c.numerator, c.denominator));
    }
}

} // namespace
