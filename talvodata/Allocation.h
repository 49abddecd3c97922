#pragma once

#include "platform/com/HResult.h"

#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace talvodata {

/// An allocator whose containers leave new elements of a trivial type unset, for storage that is filled whole right
/// after: `resize` then costs no pass over memory the filling writes anyway.
template <typename T> class UnsetAllocator : public std::allocator<T> {
public:
    template <typename U> struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U> explicit UnsetAllocator(const UnsetAllocator<U>& /*other*/) noexcept {}

    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Arguments> void construct(U* place, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

/// Makes `storage` hold `count` default values. Memory that cannot be had is E_OUTOFMEMORY, not an exception.
template <typename T, typename Allocator> HRESULT assignDefaults(std::vector<T, Allocator>& storage, std::size_t count)
{
    try {
        storage.assign(count, T{});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

/// Makes `storage` hold `count` elements, the new ones left unset by an UnsetAllocator for the caller to fill.
/// Memory that cannot be had is E_OUTOFMEMORY, not an exception.
template <typename T, typename Allocator>
HRESULT resizeForOverwrite(std::vector<T, Allocator>& storage, std::size_t count)
{
    try {
        storage.resize(count);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace talvodata
