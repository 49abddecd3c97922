#pragma once

#include <cstdint>

/// String-table numbers of the document's positions, progress texts, questions and save messages.
namespace talvodesk::strings {

// The shooting positions' names.
inline constexpr std::uint32_t kProneText = 32824;
inline constexpr std::uint32_t kStandingText = 32825;
inline constexpr std::uint32_t kKneelingText = 32826;

inline constexpr std::uint32_t kAskSaveChanges = 32817;
inline constexpr std::uint32_t kOpeningDocument = 32840;
inline constexpr std::uint32_t kSavingDocument = 32841;
inline constexpr std::uint32_t kCatalogFolderUnmade = 36135;
inline constexpr std::uint32_t kCatalogFolderUnwritable = 36136;

// A failed save: where it failed and where the practice went instead, then the cause in words.
inline constexpr std::uint32_t kNotSavedTo = 36150;
inline constexpr std::uint32_t kSavedInstead = 36151;
inline constexpr std::uint32_t kDiskFull = 36152;
inline constexpr std::uint32_t kDiskReadOnly = 36153;
inline constexpr std::uint32_t kFileReadOnly = 36154;
inline constexpr std::uint32_t kNoPermission = 36155;
inline constexpr std::uint32_t kFolderGone = 36156;
inline constexpr std::uint32_t kValueNotStored = 36157;
inline constexpr std::uint32_t kNotWritten = 36158;
inline constexpr std::uint32_t kFileInTheWay = 36160;
inline constexpr std::uint32_t kLinkLoop = 36162;
inline constexpr std::uint32_t kLocksUnavailable = 36163;
inline constexpr std::uint32_t kTemporaryFileGone = 36164;

// A practice kept as the session was ending: told at the next start, and at the head of the copy's comments.
inline constexpr std::uint32_t kKeptPractice = 36180;
inline constexpr std::uint32_t kKeptNewPractice = 36181;
inline constexpr std::uint32_t kKeptPracticeComment = 36182;
inline constexpr std::uint32_t kKeptNewPracticeComment = 36183;

} // namespace talvodesk::strings
