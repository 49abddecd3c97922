/*
 * Checks that BlockedSamples stores 16-bit samples in blocks of kBlockSize, returns each one
 * exactly, and holds the byte count that the held lambda predicts. The cases cover empty and
 * single-sample input, a partial last block, blocks spanning more than 256 values, and blocks at
 * both ends of the 16-bit range. Each case is assigned and read back sample by sample with at().
 * It is then read in overlapping runs through both the 32-bit and 16-bit copyOut overloads.
 */
#include "talvodata/BlockedSamples.h"

#include "platform/testing/Matchers.h"

#include <cmath>
#include <vector>

using namespace talvodata;

namespace {

// Repeats a cycle of 7 values from start - 3*step to start + 3*step, so a block spans at most
// 6*step + 1 values: start 100 with step 5 gives 85 to 115, and step 40 spans 241 values, still
// one byte a sample.
std::vector<std::int16_t> hold(std::size_t count, int start, int step)
{
    std::vector<std::int16_t> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(static_cast<std::int16_t>(start + step * static_cast<int>(i % 7) - 3 * step));
    }
    return values;
}

TEST(BlockedSamplesTest, EverySampleReadsBackInTheBytesItsBlockNeeds)
{
    constexpr std::size_t kBlock = BlockedSamples::kBlockSize;
    // A block costs its lowest value and a byte a sample; one spanning more than 256 values also its number and two
    // bytes for each of its places.
    const auto held = [](std::size_t samples, std::size_t twoByteBlocks) {
        // For example, held(kBlock + 1, 0) is 2 blocks times 2 bytes plus kBlock + 1 sample bytes,
        // so kBlock + 5.
        return (samples + kBlock - 1) / kBlock * 2 + samples + twoByteBlocks * (2 + 2 * kBlock);
    };
    std::vector<std::int16_t> spread = hold(3 * kBlock, 100, 5);
    spread[kBlock + 9] = 100 + 256; // The middle block now spans 257 values.
    std::vector<std::int16_t> twoApart = hold(5 * kBlock, -300, 9);
    // Index 1 lies in block 0 and 3*kBlock + 5 in block 3, so blocks 1, 2 and 4 stay one-byte
    // between two two-byte blocks.
    twoApart[1] = 300;
    twoApart[3 * kBlock + 5] = 300;
    // Block 0 gets both ends of the range, while block 1's lone sample keeps its one-byte form.
    std::vector<std::int16_t> extremes = hold(kBlock + 1, 0, 1);
    extremes[0] = -32768;
    extremes[1] = 32767;
    struct Case {
        const char* name;
        std::vector<std::int16_t> values;
        std::size_t heldBytes;
    };
    // The 32767 case expects the two-byte cost although its three values are equal, and that cost
    // counts 2*kBlock place bytes even for a block of three samples.
    const Case cases[] = {
        {"none", {}, 0},
        {"one", {-5}, held(1, 0)},
        {"a block of a steady hold", hold(kBlock, -20000, 40), held(kBlock, 0)},
        {"a block and one", hold(kBlock + 1, 32000, 40), held(kBlock + 1, 0)},
        {"one block spanning 257 values", spread, held(3 * kBlock, 1)},
        {"the ends of 16 bits", extremes, held(kBlock + 1, 1)},
        {"a block at the top of 16 bits", {32767, 32767, 32767}, held(3, 1)},
        {"two-byte blocks apart", twoApart, held(5 * kBlock, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockedSamples blocked;
        ASSERT_HR(S_OK, blocked.assign(c.values));
        ASSERT_EQ(c.values.size(), blocked.size());
        EXPECT_EQ(c.heldBytes, blocked.heldBytes());
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            ASSERT_EQ(c.values[i], blocked.at(i)) << "sample " << i;
        }
        // Runs that start and end inside blocks and cross from one to the next.
        for (std::size_t from = 0; from < c.values.size(); from += 13) {
            // Runs start every 13 samples and take up to kBlock + 7, clipped at the end, so most
            // cross a block boundary; empty input runs none.
            const std::size_t count = std::min<std::size_t>(kBlock + 7, c.values.size() - from);
            std::vector<std::int32_t> wide(count);
            blocked.copyOut(from, count, wide.data());
            std::vector<std::int16_t> narrow(count);
            blocked.copyOut(from, count, narrow.data());
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_EQ(c.values[from + i], wide[i]) << "sample " << from + i;
                ASSERT_EQ(c.values[from + i], narrow[i]) << "sample " << from + i;
            }
        }
    }
}

} // namespace
