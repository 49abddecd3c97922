#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform::com {

/// Loads an unsigned integer stored little-endian at `bytes`, which need not be aligned: the byte order of every
/// file format and record the system reads, whatever the host's.
template <std::unsigned_integral T> constexpr T loadLittleEndian(const std::uint8_t* bytes)
{
    T value = 0;
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
        // One load: the compiler does not merge the bytes of the loop below, which walks of sector chains feel.
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    for (std::size_t i = sizeof(T); i-- > 0;) {
        value = static_cast<T>(value << 8 | bytes[i]);
    }
    return value;
}

/// Stores `value` little-endian at `bytes`, which need not be aligned.
template <std::unsigned_integral T> constexpr void storeLittleEndian(std::uint8_t* bytes, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace platform::com
