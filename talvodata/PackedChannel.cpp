/*
 * Packs a trace channel's samples into runs and unpacks them into narrow or wide storage. Each
 * sample has a class: 0 an invalid sample with no payload, 1 or 2 a one- or two-byte difference
 * from the last valid sample, 3 a four-byte value. encode groups equal classes into runs, widens
 * short runs where headers cost more, and writes each run as a header and its payload. The decoder
 * follows the same rules from 0, with invalid samples leaving the last value untouched, and reads
 * through a fixed buffer while checking that each value fits the storage.
 */
#include "talvodata/PackedChannel.h"

#include "platform/com/LittleEndian.h"
#include "platform/com/StreamForms.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>

namespace talvodata::packed {

using platform::com::loadLittleEndian;
using platform::com::readBytes;

namespace {

struct Run {
    std::uint8_t kind;
    std::size_t length;
};

std::size_t headerSize(std::size_t length)
{
    // The class byte plus a 1-, 2- or 4-byte length. Example: 255 samples take 2 bytes, 256 take
    // 3, 65536 take 5.
    return length <= 0xFF ? 2 : length <= 0xFFFF ? 3 : 5;
}

std::vector<Run> formRuns(const std::vector<std::uint8_t>& kinds)
{
    std::vector<Run> runs;
    for (std::uint8_t kind : kinds) {
        if (!runs.empty() && runs.back().kind == kind) {
            ++runs.back().length;
        } else {
            runs.push_back({kind, 1});
        }
    }
    return runs;
}

// A short run of cheaper samples between two runs of a wider class costs more in headers than it saves.
std::uint8_t promotedKind(std::uint8_t previous, const Run& run, const Run* next)
{
    const std::uint8_t kind = run.kind;
    // Invalid runs are never widened, since they carry no payload.
    if (kind == previous || kind == 0) {
        return kind;
    }
    const std::size_t length = run.length;
    const std::size_t header = headerSize(length);
    // When the next run returns to the previous class, widening joins three runs into one and
    // saves both headers. Example: previous class 2, a run of 3 class-1 samples, then class 2
    // again: headers 2 + 2 = 4 ≥ 3 extra bytes, so the run becomes class 2.
    if (next && next->kind == previous) {
        const std::size_t headers = header + headerSize(next->length);
        if (previous == 2 && kind == 1 && headers >= length) {
            return 2;
        }
        // Widening from class 1 to 3 costs 3 bytes a sample, from 2 to 3 costs 2.
        if (previous == 3 && kind == 1 && headers >= 3 * length) {
            return 3;
        }
        if (previous == 3 && kind == 2 && headers >= 2 * length) {
            return 3;
        }
        return kind;
    }
    // Without a matching next run, joining the previous run saves only this run's header.
    if (previous == 2 && kind == 1 && header >= length) {
        return 2;
    }
    if (previous == 3 && kind == 2 && header >= 2 * length) {
        return 3;
    }
    return kind;
}

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

} // namespace

std::vector<std::uint8_t> classify(std::span<const std::int32_t> values)
{
    std::vector<std::uint8_t> kinds(values.size());
    // Differences are taken from the last valid value, starting from 0, in 64 bits. Example: 5,
    // 300, invalid, 7, 9 give classes 1, 2, 0, 3, 1, since a sample after an invalid one is stored
    // whole.
    std::int64_t previous = 0;
    bool previousInvalid = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::int32_t value = values[i];
        if (value == TraceChannel::kInvalid) {
            kinds[i] = 0;
            previousInvalid = true;
            continue;
        }
        const std::int64_t difference = static_cast<std::int64_t>(value) - previous;
        if (previousInvalid) {
            kinds[i] = 3;
        } else if (difference >= -127 && difference <= 127) {
            kinds[i] = 1;
        } else if (difference >= -32767 && difference <= 32767) {
            kinds[i] = 2;
        } else {
            kinds[i] = 3;
        }
        previous = value;
        previousInvalid = false;
    }
    return kinds;
}

std::vector<std::uint8_t> encode(std::span<const std::int32_t> values)
{
    std::vector<std::uint8_t> kinds = classify(values);
    const std::vector<Run> runs = formRuns(kinds);

    std::size_t sample = 0;
    std::uint8_t previousKind = 0;
    // Each later run is judged against the class the run before it ended up with, so widenings can
    // chain.
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::uint8_t kind =
            r == 0 ? runs[r].kind : promotedKind(previousKind, runs[r], r + 1 < runs.size() ? &runs[r + 1] : nullptr);
        // kinds is rewritten in place and formed into runs again, so neighbours that now share a
        // class become one run.
        std::memset(kinds.data() + sample, kind, runs[r].length);
        sample += runs[r].length;
        previousKind = kind;
    }

    std::vector<std::uint8_t> bytes;
    bytes.reserve(values.size() + 16);
    std::int32_t previous = 0;
    sample = 0;
    for (const Run& run : formRuns(kinds)) {
        // The header byte holds the length size in its high nibble (1, 2 or 3 for 1, 2 or 4 length
        // bytes) and the class in its low nibble.
        const std::size_t lengthSize = headerSize(run.length) - 1;
        const std::uint8_t sizeCode = lengthSize == 1 ? 0x10 : lengthSize == 2 ? 0x20 : 0x30;
        bytes.push_back(static_cast<std::uint8_t>(sizeCode | run.kind));
        appendLittleEndian(bytes, static_cast<std::uint32_t>(run.length), lengthSize);
        for (std::size_t end = sample + run.length; sample < end; ++sample) {
            const std::int32_t value = values[sample];
            // Invalid samples write nothing and leave `previous` unchanged, as classify did.
            if (run.kind == 0) {
                continue;
            }
            // Differences of class 1 and 2 samples fit their field: they were classified against this value.
            const auto difference = static_cast<std::uint32_t>(static_cast<std::int64_t>(value) - previous);
            // Only the low 1 or 2 bytes of the two's-complement difference are written, and class
            // 3 writes the value itself. Example: 100 after 110 gives -10, written in class 1 as
            // 0xF6, which the decoder reads back as -10.
            appendLittleEndian(bytes, run.kind == 3 ? static_cast<std::uint32_t>(value) : difference,
                               run.kind == 3 ? 4 : run.kind);
            previous = value;
        }
    }
    return bytes;
}

namespace {

// Payload is read through a buffer of this size, so a run's length never decides an allocation.
constexpr std::size_t kChunkBytes = 1024;
// Samples per range check: short enough that differences of one byte cannot leave 16 bits from most values.
constexpr std::size_t kBlock = 64;

/// Reads a run header; E_FAIL for an unknown length size or class, or a run longer than `most` samples.
HRESULT readRunHeader(IStream* stream, std::size_t most, Run& run)
{
    std::uint8_t header = 0;
    RETURN_IF_FAILED(readBytes(stream, &header, 1));
    run.kind = header & 0x0F;
    // Size codes 1, 2 and 3 select 1, 2 and 4 length bytes, as encode writes them.
    const std::size_t lengthSize = header >> 4 == 1 ? 1 : header >> 4 == 2 ? 2 : header >> 4 == 3 ? 4 : 0;
    if (lengthSize == 0 || run.kind > 3) {
        return E_FAIL;
    }
    // The bytes not read stay zero, so a one-byte length of 5 loads as 5.
    std::uint8_t lengthBytes[4] = {};
    RETURN_IF_FAILED(readBytes(stream, lengthBytes, lengthSize));
    run.length = loadLittleEndian<std::uint32_t>(lengthBytes);
    // A run longer than the samples still to fill fails, so no run writes past the span.
    return run.length > most ? E_FAIL : S_OK;
}

/// Stores the samples whose fields (differences, or values when not `kRelative`) are at `fields`. False when a
/// value leaves what T holds; a `kChecked` of false is for runs the caller proved cannot.
template <typename Field, bool kRelative, bool kChecked, typename T>
bool storeFields(const std::uint8_t* fields, std::span<T> out, std::int64_t& previous)
{
    using Unsigned = std::make_unsigned_t<Field>;
    // A 64-bit value cannot overflow when a difference is added, before the range check.
    std::int64_t value = previous;
#pragma GCC unroll 4
    for (T& sample : out) {
        const auto field = static_cast<Field>(loadLittleEndian<Unsigned>(fields));
        fields += sizeof(Field);
        value = kRelative ? value + field : field;
        if (kChecked && !std::in_range<T>(value)) {
            return false;
        }
        sample = static_cast<T>(value);
    }
    previous = value;
    return true;
}

template <typename Field, bool kRelative, typename T>
bool storeChunk(const std::uint8_t* fields, std::span<T> out, std::int64_t& previous)
{
    // Differences alone move a value at most this far in a block, so most blocks need no check per sample.
    constexpr std::int64_t kLowest = std::numeric_limits<Field>::min() * std::int64_t{kBlock};
    constexpr std::int64_t kHighest = std::numeric_limits<Field>::max() * std::int64_t{kBlock};
    // Example for int8 fields into int16 storage: a block moves at most -8192 or +8128, so it
    // skips per-sample checks when it starts between -24576 and 24639. Values stored whole fit
    // only when the field type does: int32 into int32 storage is never checked, into int16 always.
    for (std::size_t start = 0; start < out.size(); start += kBlock) {
        const std::span<T> block = out.subspan(start, std::min(kBlock, out.size() - start));
        const std::uint8_t* blockFields = fields + start * sizeof(Field);
        const bool fits = kRelative ? std::in_range<T>(previous + kLowest) && std::in_range<T>(previous + kHighest)
                                    : std::in_range<T>(std::numeric_limits<Field>::min()) &&
                                          std::in_range<T>(std::numeric_limits<Field>::max());
        if (!(fits ? storeFields<Field, kRelative, false>(blockFields, block, previous)
                   : storeFields<Field, kRelative, true>(blockFields, block, previous))) {
            return false;
        }
    }
    return true;
}

template <typename Field, bool kRelative, typename T>
HRESULT decodeRun(IStream* stream, std::span<T> out, std::int64_t& previous)
{
    std::uint8_t chunk[kChunkBytes];
    while (!out.empty()) {
        // At most 1024 one-byte, 512 two-byte or 256 four-byte fields are read per pass.
        const std::size_t length = std::min(out.size(), kChunkBytes / sizeof(Field));
        RETURN_IF_FAILED(readBytes(stream, chunk, length * sizeof(Field)));
        if (!storeChunk<Field, kRelative>(chunk, out.first(length), previous)) {
            return E_FAIL;
        }
        out = out.subspan(length);
    }
    return S_OK;
}

template <typename T> HRESULT decodeInto(IStream* stream, std::span<T> samples)
{
    // As in encode, differences start from 0, and `previous` carries across runs of every class.
    std::int64_t previous = 0;
    std::size_t done = 0;
    while (done < samples.size()) {
        Run run{};
        RETURN_IF_FAILED(readRunHeader(stream, samples.size() - done, run));
        const std::span<T> out = samples.subspan(done, run.length);
        done += run.length;
        if (run.kind == 1) {
            RETURN_IF_FAILED((decodeRun<std::int8_t, true>(stream, out, previous)));
        } else if (run.kind == 2) {
            RETURN_IF_FAILED((decodeRun<std::int16_t, true>(stream, out, previous)));
        } else if (run.kind == 3) {
            RETURN_IF_FAILED((decodeRun<std::int32_t, false>(stream, out, previous)));
        } else if (std::in_range<T>(TraceChannel::kInvalid)) {
            std::fill(out.begin(), out.end(), static_cast<T>(TraceChannel::kInvalid));
        } else {
            return E_FAIL; // Invalid samples exist only in 32-bit storage.
        }
    }
    return S_OK;
}

} // namespace

HRESULT decode(IStream* stream, std::size_t count, TraceChannel& channel)
{
    // Only the first `count` samples of the channel's storage are filled, so `count` must not
    // exceed that storage; the channel's width picks the decoder.
    return channel.isNarrow() ? decodeInto(stream, channel.narrowStorage().first(count))
                              : decodeInto(stream, channel.wideStorage().first(count));
}

HRESULT decode(IStream* stream, std::span<std::int16_t> samples)
{
    return decodeInto(stream, samples);
}

} // namespace talvodata::packed
