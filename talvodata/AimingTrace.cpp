/*
 * Stores the trace of one aiming. The x and y coordinates are kept in hundredths of a millimetre,
 * next to named user channels, and every channel is indexed by sample number from m_first over
 * m_count samples, held at m_offset within storage of m_capacity. While writable, _Add appends a
 * sample: it either grows the storage or, with wrapping on, slides a window of MaxTimeBeforeShot
 * seconds by dropping the oldest sample. Setting ReadOnly trims the storage to the samples held,
 * narrows the channels where the values allow, and blocks the coordinates. The sample rate comes
 * from the attached attributes, so appends and time conversions fail until it is set. Records are
 * written packed, with width flags; loading reads the packed layout from version 3 on and the
 * older unpacked layout before that, charging every sample against LoadScope.
 */
#include "talvodata/AimingTrace.h"

#include "talvodata/Allocation.h"
#include "talvodata/LoadScope.h"
#include "talvodata/PackedChannel.h"
#include "talvodata/SaveScope.h"

#include "platform/com/LittleEndian.h"
#include "platform/com/Property.h"
#include "platform/com/Result.h"
#include "platform/com/StreamForms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>

namespace talvodata {

using platform::com::Bstr;
using platform::com::bytesLeft;
using platform::com::ComPtr;
using platform::com::isOneBasedIndex;
using platform::com::readBstr;
using platform::com::readBytes;
using platform::com::readInt32;
using platform::com::toVariantBool;
using platform::com::writeBstr;
using platform::com::writeBytes;
using platform::com::writeInt32;

namespace {

/// The samples a stored record may hold: indexes count from the start of the aiming (a first index below 0 is
/// damage, and Last would wrap), and more than an hour at the highest rate is damage too. The one rule of the
/// reader and the writer.
bool isStorableSpan(std::int32_t first, std::int32_t count)
{
    // Example: first 100 with count 50 passes, while a first within 10 of the maximum with count
    // 20 fails. A negative count is treated as 0, which lets loadRecord check a first index on its
    // own.
    return first >= 0 && count <= CAimingTrace::kMaxStoredSamples &&
           first <= std::numeric_limits<std::int32_t>::max() - std::max(count, 0);
}

// Hundredths of a millimetre, rounded in single precision and then half to even.
HRESULT toHundredths(float millimetres, LONG& hundredths)
{
    // Example: 1.234 mm scales to 123.4 and is stored as 123, while 0.125 mm scales to 12.5 and is
    // stored as 12. A NaN fails both comparisons and is refused.
    const float scaled = std::nearbyint(millimetres * 100.0f);
    if (!(scaled > -2147483648.5f && scaled < 2147483647.0f)) {
        return E_INVALIDARG; // Beyond the storage, or the invalid-sample marker itself.
    }
    hundredths = static_cast<LONG>(scaled);
    return S_OK;
}

/// Writes the first `count` samples of `channel` packed.
HRESULT writePacked(IStream* stream, const TraceChannel& channel, std::size_t count)
{
    // The samples are copied into a plain 32-bit buffer before encoding, whatever width the
    // channel holds. Reading starts at position 0, so the caller must compact the storage first.
    std::vector<std::int32_t> values;
    RETURN_IF_FAILED(assignDefaults(values, count));
    channel.copyOut(0, count, values.data());
    const std::vector<std::uint8_t> packed = packed::encode(values);
    return writeBytes(stream, packed.data(), packed.size());
}

} // namespace

ComPtr<CAimingTrace> CAimingTrace::create()
{
    return platform::com::makeComObject<CAimingTrace>();
}

void CAimingTrace::attachAttributes(ComPtr<IAimingAttr> attributes)
{
    auto guard = lock();
    m_attributes = std::move(attributes);
}

const CLSID& CAimingTrace::persistentClassId() const
{
    return CLSID_AimingTrace;
}

// Without attributes, or while the rate is still zero, the result is E_UNEXPECTED.
HRESULT CAimingTrace::sampleRate(std::int32_t& rate) const
{
    rate = 0;
    if (m_attributes) {
        RETURN_IF_FAILED(m_attributes->get_SampleRate(&rate));
    }
    return rate > 0 ? S_OK : E_UNEXPECTED;
}

std::vector<TraceChannel*> CAimingTrace::channels()
{
    // Lists x, then y, then the user channels in order. The pointers are valid only until
    // m_userChannels changes.
    std::vector<TraceChannel*> all{&m_x, &m_y};
    for (UserChannel& channel : m_userChannels) {
        all.push_back(&channel.values);
    }
    return all;
}

HRESULT CAimingTrace::get_Valid(VARIANT_BOOL* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = toVariantBool(m_count > 0);
    return S_OK;
}

HRESULT CAimingTrace::get_Count(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_count;
    return S_OK;
}

HRESULT CAimingTrace::get_First(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_first;
    return S_OK;
}

HRESULT CAimingTrace::get_Last(LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_first + m_count - 1;
    return S_OK;
}

HRESULT CAimingTrace::get_Attr(IAimingAttr** pVal)
{
    auto guard = lock();
    return m_attributes.copyTo(pVal);
}

HRESULT CAimingTrace::coordinate(const TraceChannel& channel, LONG index, float* value) const
{
    if (!value) {
        return E_POINTER;
    }
    if (!isStored(index)) {
        return E_INVALIDARG;
    }
    *value = static_cast<float>(channel.at(positionOf(index)) / 100.0);
    return S_OK;
}

HRESULT CAimingTrace::get_x(LONG nIndex, float* pVal)
{
    auto guard = lock();
    return coordinate(m_x, nIndex, pVal);
}

HRESULT CAimingTrace::get_y(LONG nIndex, float* pVal)
{
    auto guard = lock();
    return coordinate(m_y, nIndex, pVal);
}

HRESULT CAimingTrace::get_MaxTimeBeforeShot(float* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = m_maxTimeBeforeShot;
    return S_OK;
}

HRESULT CAimingTrace::put_MaxTimeBeforeShot(float newVal)
{
    auto guard = lock();
    // The negated comparison also refuses NaN.
    if (!(newVal >= 0.5f)) {
        return E_INVALIDARG;
    }
    if (newVal != m_maxTimeBeforeShot) {
        m_maxTimeBeforeShot = newVal;
        setDirty();
    }
    return S_OK;
}

HRESULT CAimingTrace::Add(float x, float y)
{
    LONG storedX = 0;
    LONG storedY = 0;
    // Both values are converted before either is stored, so a bad y leaves the trace unchanged.
    RETURN_IF_FAILED(toHundredths(x, storedX));
    RETURN_IF_FAILED(toHundredths(y, storedY));
    return _Add(storedX, storedY);
}

HRESULT CAimingTrace::AddInvalid()
{
    return _Add(TraceChannel::kInvalid, TraceChannel::kInvalid);
}

// Moves the live samples to position 0 of the new storage in every channel. Callers use it both to
// grow and to trim to m_count.
HRESULT CAimingTrace::resizeStorage(std::size_t capacity)
{
    // Allocate every channel before committing any, so a failure leaves the trace as it was.
    const std::vector<TraceChannel*> all = channels();
    std::vector<TraceChannel> resized(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        RETURN_IF_FAILED(all[i]->resizedCopy(capacity, m_offset, static_cast<std::size_t>(m_count), resized[i]));
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        *all[i] = std::move(resized[i]);
    }
    m_capacity = capacity;
    m_offset = 0;
    return S_OK;
}

HRESULT CAimingTrace::_Add(LONG x, LONG y)
{
    auto guard = lock();
    if (m_readOnly) {
        return E_UNEXPECTED;
    }
    std::int32_t rate = 0;
    RETURN_IF_FAILED(sampleRate(rate));
    if (m_capacity == 0) {
        // The first sample allocates three seconds of storage, for example 600 samples at 200 per
        // second.
        const auto capacity = static_cast<std::size_t>(3 * rate);
        for (TraceChannel* channel : channels()) {
            RETURN_IF_FAILED(channel->allocate(capacity, /*narrow=*/false));
        }
        m_capacity = capacity;
        m_offset = 0;
    }
    // A window of any length may be asked for; one beyond the indexes never slides.
    const float span = m_maxTimeBeforeShot * static_cast<float>(rate);
    // Example: 0.5 s at 200 per second gives a window of 100 samples.
    const auto window =
        span < 2147483648.0f ? static_cast<std::int32_t>(span) : std::numeric_limits<std::int32_t>::max();
    // At or past the window: a lowered window keeps sliding instead of growing without end.
    if (m_wrapEnabled && m_count >= window) {
        ++m_first;
        ++m_offset;
        --m_count;
        if (m_offset + static_cast<std::size_t>(m_count) == m_capacity) {
            for (TraceChannel* channel : channels()) {
                channel->moveDown(m_offset, static_cast<std::size_t>(m_count));
            }
            m_offset = 0;
        }
    } else if (m_offset + static_cast<std::size_t>(m_count) == m_capacity) {
        // Storage grows by two and a half seconds, for example from 600 to 1100 samples at 200 per
        // second.
        RETURN_IF_FAILED(resizeStorage(m_capacity + static_cast<std::size_t>(2.5 * rate)));
    }
    // Coordinates stay 32-bit while the trace is writable; user channels a save narrowed still hold 0.
    const std::size_t position = m_offset + static_cast<std::size_t>(m_count);
    m_x.set(position, x);
    m_y.set(position, y);
    for (UserChannel& channel : m_userChannels) {
        channel.values.set(position, 0);
    }
    ++m_count;
    setDirty();
    return S_OK;
}

HRESULT CAimingTrace::Index2Sec(LONG nIndex, float* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    std::int32_t rate = 0;
    RETURN_IF_FAILED(sampleRate(rate));
    *pVal = static_cast<float>(nIndex) / static_cast<float>(rate);
    return S_OK;
}

HRESULT CAimingTrace::Sec2Index(float Seconds, LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    std::int32_t rate = 0;
    RETURN_IF_FAILED(sampleRate(rate));
    // The product is rounded to the nearest index, for example 1.503 s at 200 per second gives
    // 301. Results outside LONG are refused.
    const float index = std::nearbyint(static_cast<float>(rate) * Seconds);
    if (!(index >= -2147483648.0f && index < 2147483648.0f)) {
        return E_INVALIDARG;
    }
    *pVal = static_cast<LONG>(index);
    return S_OK;
}

HRESULT CAimingTrace::get_ReadOnly(VARIANT_BOOL* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = toVariantBool(m_readOnly);
    return S_OK;
}

// Called once the coordinates are final, both on setting ReadOnly and after an unpacked load.
void CAimingTrace::concludeStorage()
{
    for (TraceChannel* channel : channels()) {
        // A failed allocation keeps the channel at full width, which is still correct.
        (void)channel->narrowIfPossible(m_offset, static_cast<std::size_t>(m_count));
    }
    // User channels may still be written; the coordinates never change again.
    m_x.block();
    m_y.block();
}

HRESULT CAimingTrace::put_ReadOnly(VARIANT_BOOL newVal)
{
    auto guard = lock();
    if (newVal == VARIANT_FALSE) {
        // ReadOnly can only be set; clearing it once set fails, and clearing it while writable is
        // a no-op.
        return m_readOnly ? E_INVALIDARG : S_OK;
    }
    // Values other than VARIANT_TRUE and VARIANT_FALSE are accepted and ignored.
    if (newVal != VARIANT_TRUE || m_readOnly) {
        return S_OK;
    }
    m_readOnly = true;
    setDirty();
    // The trace becomes read-only even when the trim fails; only the narrowing is then skipped.
    if (m_count > 0 && SUCCEEDED(resizeStorage(static_cast<std::size_t>(m_count)))) {
        concludeStorage();
    }
    return S_OK;
}

HRESULT CAimingTrace::put_WrapEnabled(VARIANT_BOOL newVal)
{
    auto guard = lock();
    // Wrapping can only be turned off, and only while the trace is writable.
    if (m_readOnly || newVal == VARIANT_TRUE) {
        return E_INVALIDARG;
    }
    m_wrapEnabled = false;
    setDirty();
    return S_OK;
}

HRESULT CAimingTrace::get_ValidCoordinate(LONG index, VARIANT_BOOL* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    if (!isStored(index)) {
        return E_INVALIDARG;
    }
    *pVal = toVariantBool(m_x.isNarrow() || m_x.at(positionOf(index)) != TraceChannel::kInvalid);
    return S_OK;
}

// Compares names exactly and returns the first match as a 1-based index. A missing name gives
// S_FALSE with -1.
HRESULT CAimingTrace::findUserChannel(BSTR name, LONG& index) const
{
    const std::u16string_view wanted = platform::com::viewOf(name);
    for (std::size_t i = 0; i < m_userChannels.size(); ++i) {
        if (m_userChannels[i].name.view() == wanted) {
            index = static_cast<LONG>(i + 1);
            return S_OK;
        }
    }
    index = -1;
    return S_FALSE;
}

HRESULT CAimingTrace::AddUserData(BSTR Name, LONG* index)
{
    auto guard = lock();
    if (!Name || !index) {
        return E_INVALIDARG;
    }
    // A name already present returns its existing index and adds nothing.
    if (findUserChannel(Name, *index) == S_OK) {
        return S_OK;
    }
    UserChannel channel{Bstr::copyOf(Name), {}};
    // A channel added after storage exists gets the current capacity at full width. The flag makes
    // the next save try to narrow it.
    if (m_capacity > 0) {
        RETURN_IF_FAILED(channel.values.allocate(m_capacity, /*narrow=*/false));
        m_narrowUserChannels = true;
    }
    m_userChannels.push_back(std::move(channel));
    *index = static_cast<LONG>(m_userChannels.size());
    return S_OK;
}

HRESULT CAimingTrace::GetUserData(BSTR Name, LONG* index)
{
    auto guard = lock();
    if (!Name || !index) {
        return E_INVALIDARG;
    }
    (void)findUserChannel(Name, *index); // S_FALSE with -1 is the answer for a missing channel.
    return S_OK;
}

HRESULT CAimingTrace::get_UserData(LONG DataIndex, LONG index, LONG* pVal)
{
    auto guard = lock();
    if (!pVal) {
        return E_POINTER;
    }
    if (!isOneBasedIndex(DataIndex, m_userChannels.size()) || !isStored(index)) {
        return E_INVALIDARG;
    }
    *pVal = m_userChannels[static_cast<std::size_t>(DataIndex - 1)].values.at(positionOf(index));
    return S_OK;
}

HRESULT CAimingTrace::put_UserData(LONG DataIndex, LONG index, LONG newVal)
{
    auto guard = lock();
    if (!isOneBasedIndex(DataIndex, m_userChannels.size()) || !isStored(index)) {
        return E_INVALIDARG;
    }
    TraceChannel& channel = m_userChannels[static_cast<std::size_t>(DataIndex - 1)].values;
    // User channels stay writable after ReadOnly; a narrow channel is widened first when the value
    // does not fit.
    if (channel.isNarrow() && !TraceChannel::fitsNarrow(newVal)) {
        RETURN_IF_FAILED(channel.widen());
    }
    channel.set(positionOf(index), newVal);
    return S_OK;
}

HRESULT CAimingTrace::_GetPoint(LONG nIndex, LONG* pX, LONG* pY)
{
    auto guard = lock();
    if (!pX || !pY) {
        return E_POINTER;
    }
    if (!isStored(nIndex)) {
        return E_INVALIDARG;
    }
    *pX = m_x.at(positionOf(nIndex));
    *pY = m_y.at(positionOf(nIndex));
    return S_OK;
}

// Clamps [from, to] to the samples held. With 10 to 19 held, asking for 5 to 12 gives first 10 and
// a count of 3; a range with nothing held gives 0. The 64-bit arithmetic cannot overflow on LONG
// bounds.
std::size_t CAimingTrace::heldRun(std::int64_t from, std::int64_t to, std::int64_t& first) const
{
    first = std::max<std::int64_t>(from, m_first);
    const std::int64_t last = std::min<std::int64_t>(to, std::int64_t{m_first} + m_count - 1);
    return static_cast<std::size_t>(std::max<std::int64_t>(last - first + 1, 0));
}

HRESULT CAimingTrace::copyPoints(std::int64_t from, std::int64_t to, TracePoints& points)
{
    auto guard = lock();
    std::int64_t first = 0;
    const std::size_t count = heldRun(from, to, first);
    points.first = first;
    RETURN_IF_FAILED(assignDefaults(points.x, count));
    RETURN_IF_FAILED(assignDefaults(points.y, count));
    if (count > 0) {
        m_x.copyOut(positionOf(static_cast<LONG>(first)), count, points.x.data());
        m_y.copyOut(positionOf(static_cast<LONG>(first)), count, points.y.data());
    }
    return S_OK;
}

HRESULT CAimingTrace::readPoints(std::int64_t from, std::int64_t to, PointsReader& reader)
{
    auto guard = lock();
    PointsView points;
    points.count = heldRun(from, to, points.first);
    const std::size_t position = points.count > 0 ? positionOf(static_cast<LONG>(points.first)) : 0;
    // Blocked coordinates are decoded for the read: most reads are a few samples round a shot, which fit the stack.
    constexpr std::size_t kShortRead = 512;
    std::array<std::int16_t, 2 * kShortRead> onStack;
    std::vector<std::int16_t, UnsetAllocator<std::int16_t>> onHeap;
    std::span<std::int16_t> decoded(onStack);
    // Up to 512 samples, x decodes into the front of the stack buffer and y into its back, so the
    // two spans cannot overlap. A longer read from a blocked channel takes twice the count from
    // the heap.
    if (points.count > kShortRead && (m_x.isBlocked() || m_y.isBlocked())) {
        RETURN_IF_FAILED(resizeForOverwrite(onHeap, 2 * points.count));
        decoded = onHeap;
    }
    points.x = m_x.view(position, points.count, decoded.first(std::min(decoded.size(), points.count)));
    points.y = m_y.view(position, points.count, decoded.last(std::min(decoded.size(), points.count)));
    return reader.read(points);
}

HRESULT CAimingTrace::RemoveUserData(BSTR Name)
{
    auto guard = lock();
    if (!Name) {
        return E_INVALIDARG;
    }
    LONG index = 0;
    // Removing a channel shifts every later channel down one index. A missing name is a no-op.
    if (findUserChannel(Name, index) == S_OK) {
        m_userChannels.erase(m_userChannels.begin() + (index - 1));
    }
    return S_OK;
}

HRESULT CAimingTrace::saveRecord(IStream* stream)
{
    if (!isStorableSpan(m_first, m_count)) {
        return platform::reportFailure({E_INVALIDARG, "a trace of " + std::to_string(m_count) + " samples from " +
                                                          std::to_string(m_first) + " cannot be stored"});
    }
    // Each sample counts once for x, once for y and once per user channel; for example, 100
    // samples with one channel claim 300.
    SaveScope::claimSamples(static_cast<std::uint64_t>(std::max(m_count, 0)) * (2 + m_userChannels.size()));
    RETURN_IF_FAILED(writeInt32(stream, kRecordVersion));
    RETURN_IF_FAILED(writeInt32(stream, m_first));
    RETURN_IF_FAILED(writeInt32(stream, m_count));
    if (m_count < 1) {
        return S_OK;
    }
    // The packed writer reads from position 0, so storage with an offset is compacted first.
    if (m_offset > 0 && FAILED(resizeStorage(static_cast<std::size_t>(m_count)))) {
        return E_FAIL;
    }
    const auto count = static_cast<std::size_t>(m_count);
    // Bit 0 marks x as narrow and bit 1 marks y. Each user channel is written as a flag byte, its
    // name and its packed values.
    const std::uint8_t flags = (m_x.isNarrow() ? 1 : 0) | (m_y.isNarrow() ? 2 : 0);
    RETURN_IF_FAILED(writeBytes(stream, &flags, 1));
    for (const TraceChannel* channel : {&m_x, &m_y}) {
        RETURN_IF_FAILED(writePacked(stream, *channel, count));
    }
    RETURN_IF_FAILED(writeInt32(stream, static_cast<std::int32_t>(m_userChannels.size())));
    for (UserChannel& channel : m_userChannels) {
        if (m_narrowUserChannels) {
            (void)channel.values.narrowIfPossible(0, count); // Full width is still a correct record.
        }
        const std::uint8_t channelFlags = channel.values.isNarrow() ? 1 : 0;
        RETURN_IF_FAILED(writeBytes(stream, &channelFlags, 1));
        RETURN_IF_FAILED(writeBstr(stream, channel.name.get()));
        RETURN_IF_FAILED(writePacked(stream, channel.values, count));
    }
    // Cleared only after every channel is written, so a failed save tries the narrowing again next
    // time.
    m_narrowUserChannels = false;
    return S_OK;
}

HRESULT CAimingTrace::loadRecord(IStream* stream)
{
    // A loaded trace is read-only and never wraps, so _Add refuses it whatever the stream holds.
    m_readOnly = true;
    m_wrapEnabled = false;
    m_narrowUserChannels = false;
    std::int32_t version = 0;
    RETURN_IF_FAILED(readRecordVersion(stream, kRecordVersion, version));
    std::int32_t first = 0;
    RETURN_IF_FAILED(readInt32(stream, first));
    // The first index is checked on its own, before the count is read.
    if (!isStorableSpan(first, 0)) {
        return E_FAIL;
    }
    if (version == 1) {
        // Version 1 has one more 32-bit word after the first index; it is read and dropped.
        std::int32_t ignored = 0;
        RETURN_IF_FAILED(readInt32(stream, ignored));
    }
    std::int32_t count = 0;
    RETURN_IF_FAILED(readInt32(stream, count));
    m_first = first;
    m_offset = 0;
    m_count = 0;
    // A zero or negative count loads as an empty trace.
    if (count <= 0) {
        return S_OK;
    }
    // The samples claimed come out of what the whole stream may claim, not this record's alone.
    if (!isStorableSpan(first, count) || !LoadScope::claimSamples(2 * static_cast<std::uint64_t>(count))) {
        return E_FAIL;
    }
    m_count = count;
    return version >= 3 ? loadPacked(stream, version) : loadUnpacked(stream);
}

HRESULT CAimingTrace::loadPacked(IStream* stream, std::int32_t version)
{
    const auto count = static_cast<std::size_t>(m_count);
    std::uint8_t flags = 0;
    RETURN_IF_FAILED(readBytes(stream, &flags, 1));
    m_capacity = count;
    RETURN_IF_FAILED(loadCoordinate(stream, (flags & 1) != 0, m_x));
    RETURN_IF_FAILED(loadCoordinate(stream, (flags & 2) != 0, m_y));
    // Version 3 has no user channels.
    if (version < 4) {
        return S_OK;
    }
    std::int32_t channelCount = 0;
    RETURN_IF_FAILED(readInt32(stream, channelCount));
    std::uint64_t left = 0;
    constexpr std::uint64_t kSmallestChannel = 1 + 4 + 2; // Flags, a null name, one run header.
    RETURN_IF_FAILED(bytesLeft(stream, left));
    // Each channel takes at least 7 bytes, so a negative count or one that cannot fit fails before
    // any channel is read.
    if (channelCount < 0 || static_cast<std::uint64_t>(channelCount) * kSmallestChannel > left) {
        return E_FAIL;
    }
    for (std::int32_t i = 0; i < channelCount; ++i) {
        UserChannel channel;
        std::uint8_t channelFlags = 0;
        RETURN_IF_FAILED(readBytes(stream, &channelFlags, 1));
        RETURN_IF_FAILED(readBstr(stream, channel.name));
        // Each user channel charges its samples against the same budget as the coordinates.
        if (!LoadScope::claimSamples(count)) {
            return E_FAIL;
        }
        RETURN_IF_FAILED(channel.values.allocate(count, (channelFlags & 1) != 0, TraceChannel::Fill::ByCaller));
        RETURN_IF_FAILED(packed::decode(stream, count, channel.values));
        m_userChannels.push_back(std::move(channel));
    }
    return S_OK;
}

HRESULT CAimingTrace::loadCoordinate(IStream* stream, bool narrow, TraceChannel& channel)
{
    const auto count = static_cast<std::size_t>(m_count);
    if (!narrow) {
        RETURN_IF_FAILED(channel.allocate(count, /*narrow=*/false, TraceChannel::Fill::ByCaller));
        return packed::decode(stream, count, channel);
    }
    // Every trace of a load decodes through one buffer of its thread, so a load leaves no freed 16-bit storage
    // scattered among the objects it keeps; one of a rare long trace is given back.
    constexpr std::size_t kKeptScratch = 64 * 1024;
    thread_local std::vector<std::int16_t, UnsetAllocator<std::int16_t>> scratch;
    RETURN_IF_FAILED(resizeForOverwrite(scratch, count));
    HRESULT hr = packed::decode(stream, std::span(scratch));
    if (SUCCEEDED(hr)) {
        hr = channel.keep(scratch);
    }
    // The scratch buffer is freed after any trace of more than 65536 samples and kept otherwise.
    if (scratch.size() > kKeptScratch) {
        decltype(scratch)().swap(scratch);
    }
    return hr;
}

HRESULT CAimingTrace::loadUnpacked(IStream* stream)
{
    const auto count = static_cast<std::size_t>(m_count);
    std::int32_t narrowPairs = 0;
    RETURN_IF_FAILED(readInt32(stream, narrowPairs));
    // A nonzero word means each pair is two little-endian 16-bit values (4 bytes); otherwise each
    // pair is two 32-bit values (8 bytes). For example, 100 narrow samples need 400 bytes, which
    // are checked against the bytes left before anything is allocated.
    const std::size_t pairSize = narrowPairs != 0 ? 4 : 8;
    std::uint64_t left = 0;
    RETURN_IF_FAILED(bytesLeft(stream, left));
    if (count * pairSize > left) {
        return E_FAIL;
    }
    std::vector<std::uint8_t> pairs(count * pairSize);
    RETURN_IF_FAILED(readBytes(stream, pairs.data(), pairs.size()));
    RETURN_IF_FAILED(m_x.allocate(count, false, TraceChannel::Fill::ByCaller));
    RETURN_IF_FAILED(m_y.allocate(count, false, TraceChannel::Fill::ByCaller));
    m_capacity = count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* pair = pairs.data() + i * pairSize;
        if (narrowPairs != 0) {
            m_x.set(i, static_cast<std::int16_t>(platform::com::loadLittleEndian<std::uint16_t>(pair)));
            m_y.set(i, static_cast<std::int16_t>(platform::com::loadLittleEndian<std::uint16_t>(pair + 2)));
        } else {
            std::int32_t x = 0;
            std::int32_t y = 0;
            std::memcpy(&x, pair, 4);
            std::memcpy(&y, pair + 4, 4);
            m_x.set(i, x);
            m_y.set(i, y);
        }
    }
    // The unpacked layout was read at full width, so the channels are narrowed and blocked here,
    // as if ReadOnly had been set.
    concludeStorage();
    return S_OK;
}

} // namespace talvodata
