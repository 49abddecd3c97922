/*
 * Packs the 16-bit samples of a channel into one allocation, block by block, and reads any sample
 * or run back by position. assign makes two passes over the blocks: the first counts the blocks
 * that need two bytes so the allocation can be sized exactly, and the second writes each block's
 * lowest value, the ascending numbers of the two-byte blocks and the samples. at and copyOut read
 * a block's lowest value first. The kTwoBytes marker sends them through slotOf, a binary search of
 * that ascending list, to the block's slot of 16-bit samples; any other value is added to the
 * block's bytes.
 */
#include "talvodata/BlockedSamples.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace talvodata {
namespace {

// The lowest and highest value of one block.
struct Span {
    std::int16_t lowest;
    std::int16_t highest;
};

// A plain loop over one block, which the compiler vectorises.
Span spanOf(std::span<const std::int16_t> values)
{
    // The block must hold at least one value; blockOf never gives an empty one, because b stays
    // below the rounded-up block count.
    std::int16_t lowest = values[0];
    std::int16_t highest = values[0];
    for (std::size_t i = 1; i < values.size(); ++i) {
        lowest = std::min(lowest, values[i]);
        highest = std::max(highest, values[i]);
    }
    return {lowest, highest};
}

std::int16_t loadInt16(const std::uint8_t* bytes)
{
    std::int16_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

HRESULT BlockedSamples::assign(std::span<const std::int16_t> values)
{
    // Rounded up, so a short last block counts: 130 values make 3 blocks, the last with 2 samples.
    const std::size_t blocks = (values.size() + kBlockSize - 1) / kBlockSize;
    // Block numbers are 16 bits: far more than an hour at the highest rate, which no trace holds.
    if (blocks > std::numeric_limits<std::uint16_t>::max()) {
        return E_OUTOFMEMORY;
    }
    // Every block is 64 values except the last, which holds what remains.
    const auto blockOf = [&](std::size_t b) {
        return values.subspan(b * kBlockSize, std::min(kBlockSize, values.size() - b * kBlockSize));
    };
    const auto oneByte = [](const Span& span) {
        // A range of at most 255 lets every sample be stored as its distance from the lowest
        // value. Values 100..355 fit in one byte; 100..356 do not.
        return span.highest - span.lowest <= std::numeric_limits<std::uint8_t>::max() && span.lowest != kTwoBytes;
    };
    std::uint32_t twoByteBlocks = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        twoByteBlocks += oneByte(spanOf(blockOf(b))) ? 0 : 1;
    }
    // The bytes are a lowest value per block, a number per two-byte block, a byte per sample (left
    // unused in two-byte blocks), and a full slot of 64 16-bit samples per two-byte block, even a
    // short last one. For 130 values with one two-byte block: (3 + 1) * 2 + 130 + 128 = 266.
    const std::size_t size = (blocks + twoByteBlocks) * sizeof(std::int16_t) + values.size() +
                             twoByteBlocks * kBlockSize * sizeof(std::int16_t);
    std::unique_ptr<std::uint8_t[]> storage(new (std::nothrow) std::uint8_t[size]);
    if (!storage) {
        return E_OUTOFMEMORY;
    }
    // Nothing is changed until the allocation succeeds. m_size and m_twoByteBlocks are set before
    // writing, because every offset below is derived from them.
    m_storage = std::move(storage);
    m_size = static_cast<std::uint32_t>(values.size());
    m_twoByteBlocks = twoByteBlocks;
    std::uint8_t* out = m_storage.get();
    std::size_t slot = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::span<const std::int16_t> block = blockOf(b);
        const Span span = spanOf(block);
        if (!oneByte(span)) {
            const auto number = static_cast<std::uint16_t>(b);
            std::memcpy(out + 2 * b, &kTwoBytes, sizeof kTwoBytes);
            // Blocks are visited in ascending order, so the list comes out sorted, as slotOf
            // requires.
            std::memcpy(out + listOffset() + 2 * slot, &number, sizeof number);
            std::memcpy(out + slotOffset(slot++), block.data(), block.size_bytes());
            continue;
        }
        std::memcpy(out + 2 * b, &span.lowest, sizeof span.lowest);
        // One-byte samples sit at bytesOffset() plus their position, so at can find them without
        // any search.
        std::uint8_t* samples = out + bytesOffset() + b * kBlockSize;
        for (std::size_t i = 0; i < block.size(); ++i) {
            samples[i] = static_cast<std::uint8_t>(block[i] - span.lowest);
        }
    }
    return S_OK;
}

std::size_t BlockedSamples::heldBytes() const
{
    // The end of the last slot, which is the whole allocation assign sized.
    return slotOffset(m_twoByteBlocks);
}

std::int16_t BlockedSamples::lowest(std::size_t block) const
{
    return loadInt16(m_storage.get() + 2 * block);
}

// Returns the index of the first listed number that is not below `block`. Callers pass only
// two-byte blocks, so that number is the block itself: with the list {2, 5, 9}, block 5 gives slot
// 1.
std::size_t BlockedSamples::slotOf(std::size_t block) const
{
    const std::uint8_t* list = m_storage.get() + listOffset();
    std::size_t first = 0;
    std::size_t count = m_twoByteBlocks;
    while (count > 0) {
        const std::size_t half = count / 2;
        std::uint16_t number = 0;
        std::memcpy(&number, list + 2 * (first + half), sizeof number);
        if (number < block) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

std::int16_t BlockedSamples::at(std::size_t position) const
{
    const std::size_t block = position / kBlockSize;
    const std::int16_t base = lowest(block);
    if (base == kTwoBytes) {
        // The slot's start, plus two bytes for each sample before this one in the block.
        return loadInt16(m_storage.get() + slotOffset(slotOf(block)) + 2 * (position % kBlockSize));
    }
    return static_cast<std::int16_t>(base + m_storage[bytesOffset() + position]);
}

template <typename T> void BlockedSamples::copyOut(std::size_t from, std::size_t count, T* out) const
{
    // Each pass is clipped to the end of its block and to `end`. Copying from 60 with a count of
    // 10 takes 4 samples of block 0, then 6 of block 1.
    const std::size_t end = from + count;
    while (from < end) {
        const std::size_t block = from / kBlockSize;
        const std::size_t index = from % kBlockSize;
        const std::size_t length = std::min(kBlockSize - index, end - from);
        const std::int16_t base = lowest(block);
        if (base == kTwoBytes) {
            const std::uint8_t* in = m_storage.get() + slotOffset(slotOf(block)) + 2 * index;
            for (std::size_t i = 0; i < length; ++i) {
                out[i] = loadInt16(in + 2 * i);
            }
        } else {
            const std::uint8_t* in = m_storage.get() + bytesOffset() + from;
            for (std::size_t i = 0; i < length; ++i) {
                out[i] = static_cast<T>(base + in[i]);
            }
        }
        out += length;
        from += length;
    }
}

// The template is defined here, so the two element types callers use are instantiated explicitly.
template void BlockedSamples::copyOut<std::int16_t>(std::size_t, std::size_t, std::int16_t*) const;
template void BlockedSamples::copyOut<std::int32_t>(std::size_t, std::size_t, std::int32_t*) const;

} // namespace talvodata
