#include "talvodata/TraceChannel.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <stdexcept>

namespace talvodata {
namespace {

// The one place where an allocation failure becomes a result instead of an exception.
template <typename Storage> HRESULT makeStorage(Storage& storage, std::size_t capacity, TraceChannel::Fill fill)
{
    try {
        if (fill == TraceChannel::Fill::Zeros) {
            storage.assign(capacity, 0);
        } else {
            storage.clear();
            storage.resize(capacity);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

/// Gives the memory of `storage` back: assigning `{}` would pick the initializer-list assignment, which keeps it.
template <typename Storage> void release(Storage& storage)
{
    Storage().swap(storage);
}

} // namespace

std::size_t TraceChannel::capacity() const
{
    switch (m_form) {
    case Form::Wide:
        return m_wide.size();
    case Form::Narrow:
        return m_narrow.size();
    case Form::Blocked:
        return m_blocked.size();
    }
    return 0;
}

std::int32_t TraceChannel::at(std::size_t position) const
{
    switch (m_form) {
    case Form::Wide:
        return m_wide[position];
    case Form::Narrow:
        return m_narrow[position];
    case Form::Blocked:
        return m_blocked.at(position);
    }
    return kInvalid;
}

void TraceChannel::copyOut(std::size_t from, std::size_t count, std::int32_t* out) const
{
    switch (m_form) {
    case Form::Wide:
        std::copy_n(m_wide.begin() + static_cast<std::ptrdiff_t>(from), count, out);
        return;
    case Form::Narrow:
        std::copy_n(m_narrow.begin() + static_cast<std::ptrdiff_t>(from), count, out);
        return;
    case Form::Blocked:
        m_blocked.copyOut(from, count, out);
        return;
    }
}

ChannelView TraceChannel::view(std::size_t from, std::size_t count, std::vector<std::int16_t>& scratch) const
{
    switch (m_form) {
    case Form::Wide:
        return {nullptr, m_wide.data() + from};
    case Form::Narrow:
        return {m_narrow.data() + from, nullptr};
    case Form::Blocked:
        scratch.resize(count);
        m_blocked.copyOut(from, count, scratch.data());
        return {scratch.data(), nullptr};
    }
    return {};
}

void TraceChannel::set(std::size_t position, std::int32_t value)
{
    assert(m_form != Form::Blocked && "blocked samples never change");
    if (m_form == Form::Narrow) {
        assert(fitsNarrow(value) && "a 16-bit channel must be widened first");
        m_narrow[position] = static_cast<std::int16_t>(value);
    } else {
        m_wide[position] = value;
    }
}

HRESULT TraceChannel::allocate(std::size_t capacity, bool narrow, Fill fill)
{
    decltype(m_wide) wide;
    decltype(m_narrow) narrowStorage;
    RETURN_IF_FAILED(narrow ? makeStorage(narrowStorage, capacity, fill) : makeStorage(wide, capacity, fill));
    m_wide = std::move(wide);
    m_narrow = std::move(narrowStorage);
    m_blocked = {};
    m_form = narrow ? Form::Narrow : Form::Wide;
    return S_OK;
}

HRESULT TraceChannel::resizedCopy(std::size_t capacity, std::size_t from, std::size_t count,
                                  TraceChannel& resized) const
{
    assert(m_form != Form::Blocked && "blocked samples never change");
    TraceChannel copy;
    RETURN_IF_FAILED(copy.allocate(capacity, isNarrow()));
    const auto begin = static_cast<std::ptrdiff_t>(from);
    const auto length = static_cast<std::ptrdiff_t>(count);
    if (m_form == Form::Narrow) {
        std::copy(m_narrow.begin() + begin, m_narrow.begin() + begin + length, copy.m_narrow.begin());
    } else {
        std::copy(m_wide.begin() + begin, m_wide.begin() + begin + length, copy.m_wide.begin());
    }
    resized = std::move(copy);
    return S_OK;
}

void TraceChannel::moveDown(std::size_t from, std::size_t count)
{
    assert(m_form != Form::Blocked && "blocked samples never change");
    if (m_form == Form::Narrow) {
        std::copy_n(m_narrow.begin() + static_cast<std::ptrdiff_t>(from), count, m_narrow.begin());
    } else {
        std::copy_n(m_wide.begin() + static_cast<std::ptrdiff_t>(from), count, m_wide.begin());
    }
}

HRESULT TraceChannel::narrowIfPossible(std::size_t from, std::size_t count)
{
    if (isNarrow()) {
        return S_OK;
    }
    const auto begin = m_wide.begin() + static_cast<std::ptrdiff_t>(from);
    if (!std::all_of(begin, begin + static_cast<std::ptrdiff_t>(count), [](std::int32_t v) { return fitsNarrow(v); })) {
        return S_OK;
    }
    decltype(m_narrow) storage;
    RETURN_IF_FAILED(makeStorage(storage, m_wide.size(), Fill::ByCaller));
    std::transform(m_wide.begin(), m_wide.end(), storage.begin(),
                   [](std::int32_t v) { return static_cast<std::int16_t>(fitsNarrow(v) ? v : 0); });
    m_narrow = std::move(storage);
    release(m_wide);
    m_form = Form::Narrow;
    return S_OK;
}

void TraceChannel::block()
{
    BlockedSamples blocked;
    if (m_form != Form::Narrow || FAILED(blocked.assign(m_narrow)) ||
        blocked.heldBytes() >= m_narrow.size() * sizeof(std::int16_t)) {
        return;
    }
    m_blocked = std::move(blocked);
    release(m_narrow);
    m_form = Form::Blocked;
}

HRESULT TraceChannel::widen()
{
    if (!isNarrow()) {
        return S_OK;
    }
    decltype(m_wide) storage;
    RETURN_IF_FAILED(makeStorage(storage, capacity(), Fill::ByCaller));
    copyOut(0, storage.size(), storage.data());
    m_wide = std::move(storage);
    release(m_narrow);
    m_blocked = {};
    m_form = Form::Wide;
    return S_OK;
}

} // namespace talvodata
