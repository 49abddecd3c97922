#pragma once

#include <cstdint>

/// String-table numbers the program's code names, grouped by area.
namespace talvodesk::strings {

// Names of the keys that menus show beside their commands.
inline constexpr std::uint32_t kKeySpace = 35300;
inline constexpr std::uint32_t kKeyReturn = 35301;

// Messages of the frame.
/// "Unable to save the file.": the first line of every report of a failed save.
inline constexpr std::uint32_t kUnableToSave = 32818;
/// A shot the practice could not take, shown on the status line.
inline constexpr std::uint32_t kShotNotAdded = 36161;
/// The user's guide cannot be shown: "%1!s!" is the guide's folder.
inline constexpr std::uint32_t kNoHelpViewerText = 36170;

} // namespace talvodesk::strings
