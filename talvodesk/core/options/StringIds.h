#pragma once

#include <cstdint>

/// String-table numbers the program's code names, grouped by area. The dialogs' labels are in DialogStrings.h, the
/// document's messages in DocumentStrings.h, the views' and the report's texts in ViewStrings.h.
namespace talvodesk::strings {

/// The program's name, the caption of its windows and message boxes.
inline constexpr std::uint32_t kProgramTitle = 128;

// The key names menus show, and the status bar's idle text.
inline constexpr std::uint32_t kKeySpace = 35300;
inline constexpr std::uint32_t kKeyReturn = 35301;
inline constexpr std::uint32_t kIdleText = 0xE001;

// Messages and captions of the frame.
inline constexpr std::uint32_t kUntitled = 32816;
/// "Unable to save the file.": the first line of every report of a failed save.
inline constexpr std::uint32_t kUnableToSave = 32818;
inline constexpr std::uint32_t kChooseFolder = 32847;
inline constexpr std::uint32_t kDeleteAllQuestion = 32850;
inline constexpr std::uint32_t kDeleteSightingQuestion = 32851;
inline constexpr std::uint32_t kPrintFailed = 32862;
inline constexpr std::uint32_t kUnableToLoad = 32863;
inline constexpr std::uint32_t kUnableToSwitch = 36130;
inline constexpr std::uint32_t kRestoreShotQuestion = 36131;
inline constexpr std::uint32_t kHideShotQuestion = 36132;
inline constexpr std::uint32_t kMailFailed = 36133;
inline constexpr std::uint32_t kNotAPractice = 36134;
inline constexpr std::uint32_t kPracticesFilter = 36137;
inline constexpr std::uint32_t kPreviewPageText = 36140;
inline constexpr std::uint32_t kSettingsUnwritten = 36159;
/// A shot the practice could not take, shown on the status line.
inline constexpr std::uint32_t kShotNotAdded = 36161;
/// The user's guide cannot be shown: "%1!s!" is the guide's folder.
inline constexpr std::uint32_t kNoHelpViewerText = 36170;
inline constexpr std::uint32_t kOpenCaption = 61220;
inline constexpr std::uint32_t kOpenModelCaption = 61221;
inline constexpr std::uint32_t kBrowserMissing = 61222;

} // namespace talvodesk::strings
