#pragma once

#include <cstdint>

/// String-table numbers of the dialogs' captions, labels and buttons.
namespace talvodesk::strings {

// The buttons of dialogs and message boxes.
inline constexpr std::uint32_t kOkText = 36000;
inline constexpr std::uint32_t kCancelText = 36001;
inline constexpr std::uint32_t kYesText = 36002;
inline constexpr std::uint32_t kNoText = 36003;

// Labels more than one dialog shows.
inline constexpr std::uint32_t kEventLabel = 36074;
inline constexpr std::uint32_t kMillimetresUnit = 36086;

// The about box.
inline constexpr std::uint32_t kAboutTitle = 36010;
inline constexpr std::uint32_t kAboutVersion = 36011;
inline constexpr std::uint32_t kAboutWarning = 36012;

// The calibration dialog; from kCalibrationPiezo on, the device's figures as formats.
inline constexpr std::uint32_t kCalibrationTitle = 36020;
inline constexpr std::uint32_t kCalibrationAdjust = 36021;
inline constexpr std::uint32_t kCalibrationUsbOptical = 36022;
inline constexpr std::uint32_t kCalibrationImageSensor = 36023;
inline constexpr std::uint32_t kCalibrationUltraSensitive = 36024;
inline constexpr std::uint32_t kCalibrationFilterForeign = 36025;
inline constexpr std::uint32_t kCalibrationPreview = 36026;
inline constexpr std::uint32_t kCalibrationFiftyHertz = 36027;
inline constexpr std::uint32_t kCalibrationSixtyHertz = 36028;
inline constexpr std::uint32_t kCalibrationPiezo = 36029;
inline constexpr std::uint32_t kCalibrationLeds = 36030;
inline constexpr std::uint32_t kCalibrationLamps = 36031;
inline constexpr std::uint32_t kCalibrationBattery = 36032;
inline constexpr std::uint32_t kCalibrationDistance = 36033;

// The options dialog and its tree's labels the code fills in.
inline constexpr std::uint32_t kOptionsTitle = 36040;
inline constexpr std::uint32_t kOptionsIntervalLabel = 34138;
inline constexpr std::uint32_t kOptionsAddLabel = 34139;
inline constexpr std::uint32_t kOptionsFrequencyLabel = 34181;

// The page setup dialog.
inline constexpr std::uint32_t kPageSetupTitle = 36050;
inline constexpr std::uint32_t kPageSetupToFile = 36051;
inline constexpr std::uint32_t kPageSetupOrientation = 36052;
inline constexpr std::uint32_t kPageSetupPortrait = 36053;
inline constexpr std::uint32_t kPageSetupLandscape = 36054;
inline constexpr std::uint32_t kPageSetupMargins = 36055;
inline constexpr std::uint32_t kPageSetupLeft = 36056;
inline constexpr std::uint32_t kPageSetupRight = 36057;
inline constexpr std::uint32_t kPageSetupTop = 36058;
inline constexpr std::uint32_t kPageSetupBottom = 36059;
inline constexpr std::uint32_t kPageSetupPrinter = 36060;
inline constexpr std::uint32_t kPageSetupPaper = 36061;

// The print target tool.
inline constexpr std::uint32_t kPrintTargetTitle = 36070;
inline constexpr std::uint32_t kPrintTargetScoreRings = 36071;
inline constexpr std::uint32_t kPrintTargetClip = 36072;
inline constexpr std::uint32_t kPrintTargetMeters = 36073;
inline constexpr std::uint32_t kPrintTargetTargetType = 36075;
inline constexpr std::uint32_t kPrintTargetDistance = 36076;
inline constexpr std::uint32_t kPrintTargetPreview = 36077;

// The shots parameters dialog.
inline constexpr std::uint32_t kShotsParametersTitle = 36080;
inline constexpr std::uint32_t kShotsParametersDispersion = 36081;
inline constexpr std::uint32_t kShotsParametersShotMoment = 36082;
inline constexpr std::uint32_t kShotsParametersCoefficient = 36083;
inline constexpr std::uint32_t kShotsParametersInterval = 36084;
inline constexpr std::uint32_t kShotsParametersCoincide = 36085;
inline constexpr std::uint32_t kSecondsUnit = 36087;

// The start practice dialog.
inline constexpr std::uint32_t kStartPracticeTitle = 36100;
inline constexpr std::uint32_t kStartPracticePosition = 36101;
inline constexpr std::uint32_t kStartPracticeIssf = 36102;
inline constexpr std::uint32_t kStartPracticeMilitary = 36103;
inline constexpr std::uint32_t kStartPracticeOther = 36104;
inline constexpr std::uint32_t kStartPracticeNra = 36105;
inline constexpr std::uint32_t kStartPracticeConnected = 36106;
inline constexpr std::uint32_t kStartPracticeShooter = 36107;
inline constexpr std::uint32_t kStartPracticeStart = 36108;
/// The target distance and the device's switch position for it, as a format.
inline constexpr std::uint32_t kStartPracticeSwitch = 36115;

} // namespace talvodesk::strings
