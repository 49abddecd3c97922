#pragma once

#include <cstdint>

/// String-table numbers the program's code names, grouped by area.
namespace talvodesk::strings {

// Names of the keys that menus show beside their commands.
inline constexpr std::uint32_t kKeySpace = 35300;
inline constexpr std::uint32_t kKeyReturn = 35301;

} // namespace talvodesk::strings
