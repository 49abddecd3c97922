#pragma once

#include "talvodata/Allocation.h"
#include "talvodata/BlockedSamples.h"
#include "talvodata/TracePoints.h"

#include "interfaces/talvodata/ITracePoints.h"
#include "interfaces/talvodata/Sampling.h"
#include "platform/com/HResult.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace talvodata {

/// The samples of one channel of a trace, in 32-bit or 16-bit storage, or once concluded in blocks of one or two
/// bytes a sample (BlockedSamples). Positions are array positions; the trace keeps the offset and capacity that all
/// its channels share. Thread rule: guarded by the trace's lock.
class TraceChannel {
public:
    static constexpr std::int32_t kInvalid = kInvalidSample;

    /// Whether every value fits 16 bits (and none is invalid): 16-bit or blocked storage.
    bool isNarrow() const { return !std::holds_alternative<Wide>(m_storage); }
    bool isBlocked() const { return std::holds_alternative<BlockedSamples>(m_storage); }
    std::size_t capacity() const;
    std::int32_t at(std::size_t position) const;
    /// The `count` samples from `from` on, widened to 32 bits.
    void copyOut(std::size_t from, std::size_t count, std::int32_t* out) const;
    /// The `count` samples from `from` on where they are stored, or for blocked storage decoded into `scratch`,
    /// which must then hold `count`; valid until the channel or `scratch` next changes.
    ChannelView view(std::size_t from, std::size_t count, std::span<std::int16_t> scratch) const;
    /// A value outside -32768 .. 32767 needs 32-bit storage: `widen()` first. Not for blocked storage.
    void set(std::size_t position, std::int32_t value);
    /// The storage itself, for filling whole runs; empty unless the channel has that width.
    std::span<std::int16_t> narrowStorage();
    std::span<std::int32_t> wideStorage();

    enum class Fill { Zeros, ByCaller };
    /// Fresh storage of `capacity` samples of the given width: zeros, or left for the caller to fill whole before
    /// anything reads it.
    HRESULT allocate(std::size_t capacity, bool narrow, Fill fill = Fill::Zeros);
    /// Fills `resized` with storage of `capacity` holding the `count` samples from `from` at position 0, in this
    /// channel's width. E_OUTOFMEMORY leaves both as they were. Not for blocked storage.
    HRESULT resizedCopy(std::size_t capacity, std::size_t from, std::size_t count, TraceChannel& resized) const;
    /// Moves `count` samples from `from` down to position 0, in place. Not for blocked storage.
    void moveDown(std::size_t from, std::size_t count);

    static bool fitsNarrow(std::int64_t value) { return value >= -32768 && value <= 32767; }
    /// Switches to 16-bit storage when every one of the `count` samples from `from` fits (an invalid one never does).
    HRESULT narrowIfPossible(std::size_t from, std::size_t count);
    /// Switches 16-bit storage to blocked storage where that takes less memory; for a channel that no longer changes.
    /// A failed allocation keeps the 16-bit storage, which is still correct.
    void block();
    /// Holds a copy of the 16-bit samples `values` of a channel that no longer changes, blocked where that takes
    /// less memory.
    HRESULT keep(std::span<const std::int16_t> values);
    HRESULT widen();

private:
    using Wide = std::vector<std::int32_t, UnsetAllocator<std::int32_t>>;
    using Narrow = std::vector<std::int16_t, UnsetAllocator<std::int16_t>>;

    /// Switches to blocked storage of `values` when that takes less memory than 16 bits a sample.
    bool holdBlocked(std::span<const std::int16_t> values);

    // One storage at a time: a trace holds thousands of channels.
    std::variant<Wide, Narrow, BlockedSamples> m_storage;
};

} // namespace talvodata
