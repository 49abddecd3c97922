#pragma once

#include <cstdint>
#include <initializer_list>

namespace talvodesk {

// The virtual-key codes the key rules test; letters and digits are their capital ASCII codes.
inline constexpr std::uint32_t kKeyEnter = 0x0D;
inline constexpr std::uint32_t kKeyEscape = 0x1B;
inline constexpr std::uint32_t kKeySpace = 0x20;
inline constexpr std::uint32_t kKeyPageUp = 0x21;
inline constexpr std::uint32_t kKeyPageDown = 0x22;
inline constexpr std::uint32_t kKeyEnd = 0x23;
inline constexpr std::uint32_t kKeyHome = 0x24;
inline constexpr std::uint32_t kKeyLeft = 0x25;
inline constexpr std::uint32_t kKeyUp = 0x26;
inline constexpr std::uint32_t kKeyRight = 0x27;
inline constexpr std::uint32_t kKeyDown = 0x28;
inline constexpr std::uint32_t kKeyDigit0 = 0x30;
inline constexpr std::uint32_t kKeyNumpad0 = 0x60;
inline constexpr std::uint32_t kKeyAdd = 0x6B;
inline constexpr std::uint32_t kKeySubtract = 0x6D;

/// The digit of '0'..'9' or of the keypad's 0..9 as a zoom factor (0 means 10); 0 for any other key.
constexpr int ZoomOfDigitKey(std::uint32_t key)
{
    for (const std::uint32_t first : {kKeyDigit0, kKeyNumpad0}) {
        if (key >= first && key <= first + 9) {
            const int digit = static_cast<int>(key - first);
            return digit == 0 ? 10 : digit;
        }
    }
    return 0;
}

} // namespace talvodesk
