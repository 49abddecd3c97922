/*
 * Implements the sample storage of one trace channel as a variant holding exactly one of three
 * forms: 32-bit, 16-bit or blocked storage. Reads go through std::visit or get_if, so capacity,
 * at, copyOut and view work on every form and widen values to 32 bits. set, moveDown and
 * resizedCopy only handle the two vector forms. widen, narrowIfPossible, block and keep switch
 * forms by building the new storage fully before assigning it to m_storage, so a failed allocation
 * leaves the channel as it was.
 */
#include "talvodata/TraceChannel.h"

#include <algorithm>
#include <cassert>
#include <type_traits>

namespace talvodata {
namespace {

// Zeros fills every sample with 0. ByCaller leaves values unspecified until the caller writes all
// of them. Either way the allocation result comes back as an HRESULT.
template <typename Storage> HRESULT makeStorage(Storage& storage, std::size_t capacity, TraceChannel::Fill fill)
{
    return fill == TraceChannel::Fill::Zeros ? assignDefaults(storage, capacity)
                                             : resizeForOverwrite(storage, capacity);
}

// Selects the branch that calls BlockedSamples' own at and copyOut instead of indexing.
template <typename Storage> constexpr bool kIsBlocked = std::is_same_v<Storage, BlockedSamples>;

} // namespace

std::size_t TraceChannel::capacity() const
{
    return std::visit([](const auto& storage) -> std::size_t { return storage.size(); }, m_storage);
}

// The vector forms use operator[] without a bounds check, so position must be below capacity().
std::int32_t TraceChannel::at(std::size_t position) const
{
    return std::visit(
        [position]<typename Storage>(const Storage& storage) -> std::int32_t {
            if constexpr (kIsBlocked<Storage>) {
                return storage.at(position);
            } else {
                return storage[position];
            }
        },
        m_storage);
}

// out must have room for count values, and from + count must not exceed capacity().
void TraceChannel::copyOut(std::size_t from, std::size_t count, std::int32_t* out) const
{
    std::visit(
        [=]<typename Storage>(const Storage& storage) {
            if constexpr (kIsBlocked<Storage>) {
                storage.copyOut(from, count, out);
            } else {
                std::copy_n(storage.begin() + static_cast<std::ptrdiff_t>(from), count, out);
            }
        },
        m_storage);
}

// For the vector forms exactly one pointer is set, pointing into the storage. Blocked samples are
// decoded into scratch and returned as the 16-bit pointer.
ChannelView TraceChannel::view(std::size_t from, std::size_t count, std::span<std::int16_t> scratch) const
{
    if (const auto* wide = std::get_if<Wide>(&m_storage)) {
        return {nullptr, wide->data() + from};
    }
    if (const auto* narrow = std::get_if<Narrow>(&m_storage)) {
        return {narrow->data() + from, nullptr};
    }
    assert(scratch.size() >= count && "the scratch must hold the samples read");
    std::get<BlockedSamples>(m_storage).copyOut(from, count, scratch.data());
    return {scratch.data(), nullptr};
}

// In 16-bit storage a value such as 40000 does not fit, so the caller must call widen() before
// setting it.
void TraceChannel::set(std::size_t position, std::int32_t value)
{
    assert(!isBlocked() && "blocked samples never change");
    if (auto* narrow = std::get_if<Narrow>(&m_storage)) {
        assert(fitsNarrow(value) && "a 16-bit channel must be widened first");
        (*narrow)[position] = static_cast<std::int16_t>(value);
    } else {
        std::get<Wide>(m_storage)[position] = value;
    }
}

std::span<std::int16_t> TraceChannel::narrowStorage()
{
    auto* narrow = std::get_if<Narrow>(&m_storage);
    return narrow ? std::span<std::int16_t>(*narrow) : std::span<std::int16_t>();
}

std::span<std::int32_t> TraceChannel::wideStorage()
{
    auto* wide = std::get_if<Wide>(&m_storage);
    return wide ? std::span<std::int32_t>(*wide) : std::span<std::int32_t>();
}

HRESULT TraceChannel::allocate(std::size_t capacity, bool narrow, Fill fill)
{
    if (narrow) {
        Narrow storage;
        RETURN_IF_FAILED(makeStorage(storage, capacity, fill));
        m_storage = std::move(storage);
    } else {
        Wide storage;
        RETURN_IF_FAILED(makeStorage(storage, capacity, fill));
        m_storage = std::move(storage);
    }
    return S_OK;
}

// Samples from..from+count land at 0..count in a zero-filled copy. With capacity 8, from 3 and
// count 2, samples 3 and 4 move to 0 and 1, and positions 2 to 7 are 0. resized is assigned only
// after every step succeeds.
HRESULT TraceChannel::resizedCopy(std::size_t capacity, std::size_t from, std::size_t count,
                                  TraceChannel& resized) const
{
    assert(!isBlocked() && "blocked samples never change");
    TraceChannel copy;
    RETURN_IF_FAILED(copy.allocate(capacity, isNarrow()));
    const auto begin = static_cast<std::ptrdiff_t>(from);
    const auto length = static_cast<std::ptrdiff_t>(count);
    if (const auto* narrow = std::get_if<Narrow>(&m_storage)) {
        std::copy(narrow->begin() + begin, narrow->begin() + begin + length, std::get<Narrow>(copy.m_storage).begin());
    } else {
        const Wide& wide = std::get<Wide>(m_storage);
        std::copy(wide.begin() + begin, wide.begin() + begin + length, std::get<Wide>(copy.m_storage).begin());
    }
    resized = std::move(copy);
    return S_OK;
}

// The copy runs forward with the destination before the source, so an overlapping move is correct;
// samples at count and beyond keep their old values.
void TraceChannel::moveDown(std::size_t from, std::size_t count)
{
    assert(!isBlocked() && "blocked samples never change");
    if (auto* narrow = std::get_if<Narrow>(&m_storage)) {
        std::copy_n(narrow->begin() + static_cast<std::ptrdiff_t>(from), count, narrow->begin());
    } else {
        Wide& wide = std::get<Wide>(m_storage);
        std::copy_n(wide.begin() + static_cast<std::ptrdiff_t>(from), count, wide.begin());
    }
}

// Only the live range decides, but the whole vector is converted, and any value outside that range
// that does not fit becomes 0.
HRESULT TraceChannel::narrowIfPossible(std::size_t from, std::size_t count)
{
    const auto* wide = std::get_if<Wide>(&m_storage);
    if (!wide) {
        return S_OK;
    }
    const auto begin = wide->begin() + static_cast<std::ptrdiff_t>(from);
    if (!std::all_of(begin, begin + static_cast<std::ptrdiff_t>(count), [](std::int32_t v) { return fitsNarrow(v); })) {
        return S_OK;
    }
    Narrow storage;
    RETURN_IF_FAILED(makeStorage(storage, wide->size(), Fill::ByCaller));
    std::transform(wide->begin(), wide->end(), storage.begin(),
                   [](std::int32_t v) { return static_cast<std::int16_t>(fitsNarrow(v) ? v : 0); });
    m_storage = std::move(storage);
    return S_OK;
}

// Blocked storage is kept only when it is strictly smaller: 1000 samples take 2000 bytes as 16
// bits, so blocked storage must need fewer. A failed assign also keeps the current storage.
bool TraceChannel::holdBlocked(std::span<const std::int16_t> values)
{
    BlockedSamples blocked;
    if (FAILED(blocked.assign(values)) || blocked.heldBytes() >= values.size_bytes()) {
        return false;
    }
    m_storage = std::move(blocked);
    return true;
}

void TraceChannel::block()
{
    if (const auto* narrow = std::get_if<Narrow>(&m_storage)) {
        (void)holdBlocked(*narrow); // Else the 16-bit storage stays, which is still correct.
    }
}

// Falls back to a plain 16-bit copy when blocking saves no memory.
HRESULT TraceChannel::keep(std::span<const std::int16_t> values)
{
    if (holdBlocked(values)) {
        return S_OK;
    }
    Narrow storage;
    RETURN_IF_FAILED(makeStorage(storage, values.size(), Fill::ByCaller));
    std::copy(values.begin(), values.end(), storage.begin());
    m_storage = std::move(storage);
    return S_OK;
}

// Blocked storage also counts as narrow, so this decodes it through copyOut into 32-bit storage;
// only a channel that is already 32-bit is left alone.
HRESULT TraceChannel::widen()
{
    if (!isNarrow()) {
        return S_OK;
    }
    Wide storage;
    RETURN_IF_FAILED(makeStorage(storage, capacity(), Fill::ByCaller));
    copyOut(0, storage.size(), storage.data());
    m_storage = std::move(storage);
    return S_OK;
}

} // namespace talvodata
