#pragma once

#include "platform/com/HResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace talvodata {

/// The 16-bit samples of a concluded trace channel in blocks of kBlockSize: a block whose values lie within 255 of
/// its lowest keeps one byte a sample above that lowest value, any other block two bytes a sample. A held rifle
/// moves a few hundredths of a millimetre between samples, so nearly every block takes the single byte, about half
/// the memory of 16-bit storage, while any sample is still read directly. Built once, never changed.
/// Thread rule: guarded by the owning trace's lock.
class BlockedSamples {
public:
    static constexpr std::size_t kBlockSize = 64;

    /// Holds a copy of `values`. E_OUTOFMEMORY leaves it as it was.
    HRESULT assign(std::span<const std::int16_t> values);

    std::size_t size() const { return m_size; }
    /// The memory the samples take, block records included.
    std::size_t heldBytes() const { return m_bytesSize + m_blocks.size() * sizeof(Block); }
    std::int16_t at(std::size_t position) const;
    /// The `count` samples from `from` on, into `out`.
    template <typename T> void copyOut(std::size_t from, std::size_t count, T* out) const;

private:
    struct Block {
        std::uint32_t start; // Where its bytes begin.
        std::int16_t base;   // The lowest value of a one-byte block.
        bool isWide;
    };

    std::vector<Block> m_blocks;
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_bytesSize = 0;
    std::size_t m_size = 0;
};

} // namespace talvodata
