#include "talvodata/internal/RangeLoops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <vector>

namespace talvodata {
namespace {

template <typename T> bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

struct Window {
    std::vector<std::int16_t> xs;
    std::vector<std::int16_t> ys;
};

/// Aims that wander, that jump across the whole 16-bit range, and that hold still, of many lengths.
std::vector<Window> windows()
{
    std::mt19937 random(20260512);
    std::uniform_int_distribution<int> step(-40, 40);
    std::uniform_int_distribution<int> anywhere(-32768, 32767);
    std::vector<Window> made;
    // Past 256 a batch of steps ends, past 32768 a batch of sums.
    for (const std::size_t count : {0, 1, 2, 3, 5, 255, 257, 1000, 33000}) {
        std::vector<std::int16_t> wandering(count);
        std::vector<std::int16_t> jumping(count);
        int at = 0;
        for (std::size_t i = 0; i < count; ++i) {
            at = std::clamp(at + step(random), -32768, 32767);
            wandering[i] = static_cast<std::int16_t>(at);
            jumping[i] = static_cast<std::int16_t>(i % 7 == 0 ? (i % 2 ? -32768 : 32767) : anywhere(random));
        }
        made.push_back({wandering, jumping});
        made.push_back({jumping, wandering});
        made.push_back({std::vector<std::int16_t>(count, -1234), std::vector<std::int16_t>(count, 5)});
    }
    return made;
}

// The AVX2 build runs four lanes at a time where the plain build may run two or one; every figure must still be the
// one the plain build gives, so that no practice's statistics hang on the processor it is read on.
TEST(RangeLoopsTest, TheAvx2BuildGivesThePlainBuildsFiguresBitForBit)
{
    const RangeLoops* avx2 = avx2RangeLoops();
    if (!avx2) {
        GTEST_SKIP() << "this processor or target has no AVX2 build";
    }
    const RangeLoops& plain = plainRangeLoops();
    const std::vector<Window> all = windows();
    for (std::size_t w = 0; w < all.size(); ++w) {
        const std::vector<std::int16_t>& xs = all[w].xs;
        const std::vector<std::int16_t>& ys = all[w].ys;
        const auto count = static_cast<std::int64_t>(xs.size());
        SCOPED_TRACE(testing::Message() << "window " << w << " of " << count << " samples");

        std::vector<double> plainMillimetres(xs.size());
        std::vector<double> avx2Millimetres(xs.size());
        plain.toMillimetres(xs.data(), count, plainMillimetres.data());
        avx2->toMillimetres(xs.data(), count, avx2Millimetres.data());
        EXPECT_TRUE(sameBits(plainMillimetres, avx2Millimetres));

        const AxisSums plainSums = plain.axisSums(xs.data(), count);
        const AxisSums avx2Sums = avx2->axisSums(xs.data(), count);
        EXPECT_EQ(plainSums.steps, avx2Sums.steps);
        EXPECT_EQ(plainSums.sum, avx2Sums.sum);
        EXPECT_EQ(plainSums.min, avx2Sums.min);
        EXPECT_EQ(plainSums.max, avx2Sums.max);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(plain.pathLength(xs.data(), ys.data(), count)),
                  std::bit_cast<std::uint32_t>(avx2->pathLength(xs.data(), ys.data(), count)));

        if (count < 3) {
            continue;
        }
        std::vector<double> yMillimetres(ys.size());
        plain.toMillimetres(ys.data(), count, yMillimetres.data());
        // Breaches from the third sample on, with a lead of none, a fraction of a sample and several samples back.
        for (const double k : {0.0, 0.6, -3.25}) {
            SCOPED_TRACE(testing::Message() << "lead " << k);
            std::vector<float> plainBreaches(xs.size() - 2);
            std::vector<float> avx2Breaches(xs.size() - 2);
            plain.alongCurves(plainMillimetres.data() + 2, 0, count - 2, k, plainBreaches.data());
            avx2->alongCurves(plainMillimetres.data() + 2, 0, count - 2, k, avx2Breaches.data());
            EXPECT_TRUE(sameBits(plainBreaches, avx2Breaches));
            std::vector<float> yBreaches(ys.size() - 2);
            plain.alongCurves(yMillimetres.data() + 2, 0, count - 2, k, yBreaches.data());
            // Circles around the centre, off it, and one that takes every breach.
            for (const SteadinessCircle circle :
                 {SteadinessCircle{0.4f, 0, 0}, SteadinessCircle{25.0f, -12.3f, 7.5f}, SteadinessCircle{1e6f, 0, 0}}) {
                EXPECT_EQ(plain.countWithin(circle, plainBreaches.data(), yBreaches.data(), yBreaches.size()),
                          avx2->countWithin(circle, plainBreaches.data(), yBreaches.data(), yBreaches.size()))
                    << "radius " << circle.radius;
            }
        }
    }
}

} // namespace
} // namespace talvodata
