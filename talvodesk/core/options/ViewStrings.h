#pragma once

#include <cstdint>

/// String-table numbers of the views' and the report's texts; the graphs' are in analysis/chart/ChartStrings.h.
namespace talvodesk::strings {

/// The face of the report and of the printed target.
inline constexpr std::uint32_t kFontFace = 61223;
// Number formats.
inline constexpr std::uint32_t kMillimetresFormat = 61224;
inline constexpr std::uint32_t kSecondsFormat = 61229;
inline constexpr std::uint32_t kShotNumber = 61230;

// The range commands' status texts.
inline constexpr std::uint32_t kClickContinueText = 61283;
inline constexpr std::uint32_t kSecondsLeftText = 61284;
inline constexpr std::uint32_t kSecondsOrShotsLeftText = 61285;

// The series view: the column headers, one number a column from kSeriesHeaderTexts on, and the group texts.
inline constexpr std::uint32_t kSeriesHeaderTexts = 62100;
inline constexpr std::uint32_t kSeriesMissedText = 62112;
inline constexpr std::uint32_t kSeriesGroupTitleText = 62113;
inline constexpr std::uint32_t kSeriesSightingText = 62114;
inline constexpr std::uint32_t kSeriesMatchText = 62115;

inline constexpr std::uint32_t kReportTitle = 37000;
/// The status text that shows PiezoRejectInterval ("PiezoRejectInterval = %3.1f").
inline constexpr std::uint32_t kPiezoRejectIntervalText = 37001;

} // namespace talvodesk::strings
