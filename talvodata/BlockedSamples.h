#pragma once

#include "platform/com/HResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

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
    /// The memory the samples take.
    std::size_t heldBytes() const;
    std::int16_t at(std::size_t position) const;
    /// The `count` samples from `from` on, into `out`.
    template <typename T> void copyOut(std::size_t from, std::size_t count, T* out) const;

private:
    // One allocation: per block its lowest value, or kTwoBytes; the numbers of the two-byte blocks, ascending; a byte
    // per sample; then the two-byte blocks' samples in that order. A one-byte block whose lowest value is kTwoBytes
    // is kept in two bytes too.
    static constexpr std::int16_t kTwoBytes = 32767;

    std::size_t blockCount() const { return (m_size + kBlockSize - 1) / kBlockSize; }
    std::size_t listOffset() const { return blockCount() * sizeof(std::int16_t); }
    std::size_t bytesOffset() const { return listOffset() + m_twoByteBlocks * sizeof(std::uint16_t); }
    std::size_t slotOffset(std::size_t slot) const
    {
        return bytesOffset() + m_size + slot * kBlockSize * sizeof(std::int16_t);
    }
    std::int16_t lowest(std::size_t block) const;
    /// Where a two-byte block's samples are among all the two-byte blocks'.
    std::size_t slotOf(std::size_t block) const;

    std::unique_ptr<std::uint8_t[]> m_storage;
    std::uint32_t m_size = 0;
    std::uint32_t m_twoByteBlocks = 0;
};

} // namespace talvodata
