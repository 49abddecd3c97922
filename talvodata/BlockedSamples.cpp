#include "talvodata/BlockedSamples.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace talvodata {
namespace {

struct Span {
    std::int16_t lowest;
    std::int16_t highest;
};

// A plain loop over one block, which the compiler vectorises.
Span spanOf(const std::int16_t* values, std::size_t count)
{
    std::int16_t lowest = values[0];
    std::int16_t highest = values[0];
    for (std::size_t i = 1; i < count; ++i) {
        lowest = std::min(lowest, values[i]);
        highest = std::max(highest, values[i]);
    }
    return {lowest, highest};
}

} // namespace

HRESULT BlockedSamples::assign(std::span<const std::int16_t> values)
{
    // Byte offsets are 32 bits: more than an hour at the highest rate is refused before it reaches a trace.
    if (values.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
        return E_OUTOFMEMORY;
    }
    const std::size_t blockCount = (values.size() + kBlockSize - 1) / kBlockSize;
    std::vector<Block> blocks;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    try {
        blocks.resize(blockCount);
        for (std::size_t b = 0; b < blockCount; ++b) {
            const std::size_t count = std::min(kBlockSize, values.size() - b * kBlockSize);
            const Span span = spanOf(values.data() + b * kBlockSize, count);
            const bool isWide = span.highest - span.lowest > std::numeric_limits<std::uint8_t>::max();
            blocks[b] = {static_cast<std::uint32_t>(size), span.lowest, isWide};
            size += count * (isWide ? 2 : 1);
        }
        bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (std::size_t b = 0; b < blockCount; ++b) {
        const std::int16_t* in = values.data() + b * kBlockSize;
        const std::size_t count = std::min(kBlockSize, values.size() - b * kBlockSize);
        std::uint8_t* out = bytes.get() + blocks[b].start;
        if (blocks[b].isWide) {
            std::memcpy(out, in, count * sizeof(std::int16_t));
            continue;
        }
        const std::int16_t base = blocks[b].base;
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = static_cast<std::uint8_t>(in[i] - base);
        }
    }
    m_blocks = std::move(blocks);
    m_bytes = std::move(bytes);
    m_bytesSize = size;
    m_size = values.size();
    return S_OK;
}

std::int16_t BlockedSamples::at(std::size_t position) const
{
    const Block& block = m_blocks[position / kBlockSize];
    const std::size_t index = position % kBlockSize;
    if (block.isWide) {
        std::int16_t value = 0;
        std::memcpy(&value, m_bytes.get() + block.start + 2 * index, sizeof value);
        return value;
    }
    return static_cast<std::int16_t>(block.base + m_bytes[block.start + index]);
}

template <typename T> void BlockedSamples::copyOut(std::size_t from, std::size_t count, T* out) const
{
    const std::size_t end = from + count;
    while (from < end) {
        const Block& block = m_blocks[from / kBlockSize];
        const std::size_t index = from % kBlockSize;
        const std::size_t length = std::min(kBlockSize - index, end - from);
        if (block.isWide) {
            const std::uint8_t* in = m_bytes.get() + block.start + 2 * index;
            for (std::size_t i = 0; i < length; ++i) {
                std::int16_t value = 0;
                std::memcpy(&value, in + 2 * i, sizeof value);
                out[i] = value;
            }
        } else {
            const std::uint8_t* in = m_bytes.get() + block.start + index;
            for (std::size_t i = 0; i < length; ++i) {
                out[i] = static_cast<T>(block.base + in[i]);
            }
        }
        out += length;
        from += length;
    }
}

template void BlockedSamples::copyOut<std::int16_t>(std::size_t, std::size_t, std::int16_t*) const;
template void BlockedSamples::copyOut<std::int32_t>(std::size_t, std::size_t, std::int32_t*) const;

} // namespace talvodata
