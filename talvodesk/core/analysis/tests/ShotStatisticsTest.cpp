/*
 * Table-driven tests pin the integer results of ComputeSeriesShotIntervals,
 * ComputeCollectionValueStatistics and BearingDegrees. Each row carries a label that SCOPED_TRACE
 * attaches to any failing EXPECT_EQ, so one run reports every mismatching row rather than stopping
 * at the first.
 */
#include "talvodesk/core/analysis/ShotStatistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvodesk;

namespace {

TEST(ShotStatisticsTest, ShotRhythmAndIntervalsFollowTheirFormulas)
{
    // Series shot times are in days, so one second is 1/86400 and the offsets below build
    // intervals of whole seconds.
    const double second = 1.0 / 86400;
    using Shots = std::vector<ShotTime>;
    // Each inner vector is one aiming, and includeHidden decides whether shots whose flag is true
    // are counted.
    struct Case {
        const char* what;
        std::vector<Shots> aimings;
        bool includeHidden;
        int expected;
    };
    // As the rows expect, an aiming with one shot or no time span adds nothing to the average
    // ("average of aimings" gives (100 + 50) / 2 = 75), and with no aiming left the result is 0.
    const Case cases[] = {
        {"even", {{{100, false}, {100 + 10 * second, false}, {100 + 20 * second, false}}}, false, 100},
        // Intervals 5 and 15 s around a mean of 10: deviation 10 of a span of 20.
        {"uneven", {{{100, false}, {100 + 5 * second, false}, {100 + 20 * second, false}}}, false, 50},
        {"hidden left out", {{{100, false}, {100 + 5 * second, true}, {100 + 20 * second, false}}}, false, 100},
        {"hidden counted", {{{100, false}, {100 + 5 * second, true}, {100 + 20 * second, false}}}, true, 50},
        {"average of aimings",
         {{{100, false}, {100 + 10 * second, false}, {100 + 20 * second, false}},
          {{200, false}, {200 + 5 * second, false}, {200 + 20 * second, false}},
          {{300, false}}},
         false,
         75},
        {"no time span", {{{100, false}, {100, false}}, {{100, false}, {100 + 5 * second, false}}}, false, 100},
        {"only equal times", {{{100, false}, {100, false}, {100, false}}}, false, 0},
        {"zero time not first", {{{0, false}, {100, false}, {100 + 10 * second, false}}}, false, 50},
        {"none", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, ComputeSeriesShotIntervals(c.aimings, c.includeHidden));
    }

    struct CollectionCase {
        const char* what;
        Shots shots;
        int expected;
    };
    // Collection times are plain numbers, not days; the rows expect truncation (2/3 gives 66), a
    // floor of 0 when the deviation passes the span, and with a zero span the bare deviation sum:
    // intervals 1 and -1 around 0 give 2.
    const CollectionCase collections[] = {
        {"one shot", {{100, false}}, 0},
        {"one not missed", {{100, false}, {101, true}}, 0},
        {"even", {{100, false}, {101, false}, {102, false}}, 100},
        // Intervals 0.5 and 1.5 around 1: deviation 1 of 2 gives 50; 1 of 3 (with a missed shot between) 66.6.
        {"uneven", {{100, false}, {100.5, false}, {102, false}}, 50},
        {"missed left out", {{100, false}, {100.2, true}, {101, false}, {103, false}}, 66},
        {"same first and last gives the raw sum", {{100, false}, {101, false}, {100, false}}, 2},
        {"worse than random", {{100, false}, {100.01, false}, {100.02, false}, {130, false}}, 0},
    };
    for (const CollectionCase& c : collections) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, ComputeCollectionValueStatistics(c.shots));
    }
}

TEST(ShotStatisticsTest, BearingKeepsItsDesignedArithmetic)
{
    struct Case {
        double x;
        double y;
        int degrees;
    };
    // Exact integers pin the rounding and quadrant arithmetic, including (0, 0) giving 0 and (1,
    // 0) giving 44.
    const Case cases[] = {
        {0, 1, 0},    {1, 1, 44},    {1, 0, 44}, {-1, 0, 315}, {-1, 1, 315}, {0, -1, 180},
        {1, -1, 136}, {-1, -1, 225}, {0, 0, 0},  {1, 1000, 0}, {3, -1, 109}, {-5, 1, 281},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(c.degrees, BearingDegrees(c.x, c.y));
    }
}

} // namespace
