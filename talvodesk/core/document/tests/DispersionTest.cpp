/*
 * Checks the dispersion pattern. With a generator fixed to one draw, sixty calls give sixty
 * different offsets and the sixty-first starts over. The offset scales with the dispersion value,
 * and a default-constructed object's indexes stay in range.
 */
#include "talvodesk/core/document/Dispersion.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace talvodesk;

namespace {

TEST(DispersionTest, SixtyShotsGetSixtyOffsetsSearchingOutwards)
{
    struct Case {
        int drawn;
        std::vector<int> firstIndexes;
    };
    // Index i of the table has the offset below; the draws map onto indexes as rand() x 59 / 32767 does.
    const std::pair<int, int> table[] = {{0, 50}, {0, -50}, {-29, 30}, {29, 20}};
    // The draws 0, 16384 and 32767 map to indexes 0, 29 and 59: 16384 × 59 / 32767 is 29.5, which
    // truncates to 29.
    for (const int drawn : {0, 16384, 32767}) {
        SCOPED_TRACE(drawn);
        Dispersion dispersion([drawn] { return drawn; });
        std::vector<std::pair<int, int>> offsets;
        for (int shot = 0; shot < 61; ++shot) {
            float dx = 0;
            float dy = 0;
            dispersion.GetDispersionOffset(dx, dy, 100.0F);
            // The casts truncate toward zero, so the offsets compare as exact pairs of ints.
            offsets.emplace_back(static_cast<int>(dx), static_cast<int>(dy));
        }
        EXPECT_EQ(60u, std::set(offsets.begin(), offsets.begin() + 60).size());
        EXPECT_EQ(offsets[0], offsets[60]); // All used: the pattern starts again.
        if (drawn == 0) {
            EXPECT_EQ(table[1], offsets[1]);
            EXPECT_EQ(table[3], offsets[3]);
        }
        if (drawn == 16384) {
            // Index 29 (4, 19), then 28 (17, 6) below before 30 (18, -8) above.
            EXPECT_EQ(std::make_pair(4, 19), offsets[0]);
            EXPECT_EQ(std::make_pair(17, 6), offsets[1]);
            EXPECT_EQ(std::make_pair(18, -8), offsets[2]);
        }
        if (drawn == 32767) {
            EXPECT_EQ(std::make_pair(0, 0), offsets[0]);
            EXPECT_EQ(std::make_pair(2, 2), offsets[1]);
        }
    }
    // A draw of 0 picks the first offset, (0, 50) at dispersion 100, so at 7.5 dy scales to 50 ×
    // 7.5 / 100 = 3.75.
    Dispersion scaled([] { return 0; });
    float dx = 0;
    float dy = 0;
    scaled.GetDispersionOffset(dx, dy, 7.5F);
    EXPECT_FLOAT_EQ(3.75F, dy);

    // This one uses the generator the default constructor chooses; only the 0..59 range of
    // RandomIndex(60) is checked, over 10000 draws.
    Dispersion timed;
    for (int draw = 0; draw < 10000; ++draw) {
        const int index = timed.RandomIndex(60);
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 59);
    }
}

} // namespace
