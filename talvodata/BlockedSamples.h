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
    // One allocation: a record per block (its lowest value, and the slot of a two-byte block or kOneByte), a byte
    // per sample, then the slots of the two-byte blocks.
    static constexpr std::uint16_t kOneByte = 0xFFFF;
    static constexpr std::size_t kRecordSize = 4;
    struct Record {
        std::int16_t lowest;
        std::uint16_t slot;
    };

    std::size_t blockCount() const { return (m_size + kBlockSize - 1) / kBlockSize; }
    std::size_t bytesOffset() const { return blockCount() * kRecordSize; }
    std::size_t slotOffset(std::uint16_t slot) const
    {
        return bytesOffset() + m_size + std::size_t{slot} * kBlockSize * sizeof(std::int16_t);
    }
    Record record(std::size_t block) const;

    std::unique_ptr<std::uint8_t[]> m_storage;
    std::uint32_t m_size = 0;
    std::uint32_t m_slots = 0;
};

} // namespace talvodata
