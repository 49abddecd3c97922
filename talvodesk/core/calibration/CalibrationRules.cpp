/*
 * Turns calibration device values into what the calibration texts and marks need: the variant from
 * a model number, slider captions, a scaled signal level, an optical reading, an aim direction in
 * whole degrees and a status line. Raw floats become a DeviceData of optional slots with
 * non-finite values left empty, and OpticalReadingFrom and OpticalStatusText read only the slots
 * they need. Captions are module strings filled by the platform formatters, falling back to an
 * empty string when formatting fails.
 */
#include "talvodesk/core/calibration/CalibrationRules.h"

#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/DialogStrings.h"

#include "platform/text/Ascii.h"
#include "platform/text/Printf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvodesk {

namespace {

constexpr long kUsbModel = 500;
constexpr long kImageSensorModel = 600;
constexpr long kScaledTop = 425;
constexpr long kReportedTop = 4000;

// A translation of another shape never reaches here: the language table drops it for the English text.
std::u16string formatted(const CTalvoAppModule& module, std::uint32_t id, int value)
{
    return platform::text::formatIntegerWith(module.LoadString(id), value).value_or(u"");
}

std::u16string formatted(const CTalvoAppModule& module, std::uint32_t id, double value)
{
    return platform::text::formatRealWith(module.LoadString(id), value).value_or(u"");
}

} // namespace

// Model 600 and up is the image sensor, 500 to 599 USB optical, anything lower, zero or negative
// included, serial.
CalibrationVariant CalibrationVariantOf(long modelVersion)
{
    if (modelVersion >= kImageSensorModel) {
        return CalibrationVariant::ImageSensor;
    }
    return modelVersion >= kUsbModel ? CalibrationVariant::UsbOptical : CalibrationVariant::Serial;
}

std::u16string PiezoSensitivityText(int position, const CTalvoAppModule& module)
{
    return formatted(module, strings::kCalibrationPiezo, position * 100.0 / kPiezoMaximum);
}

std::u16string LedsBrightnessText(int brightness, const CTalvoAppModule& module)
{
    return formatted(module, strings::kCalibrationLeds, brightness);
}

std::u16string LampsBrightnessText(int brightness, const CTalvoAppModule& module)
{
    return formatted(module, strings::kCalibrationLamps, brightness);
}

// USB models map 4000 to 425 by integer arithmetic: 2000 gives 212.
long ScaledSignalLevel(long modelVersion, long level)
{
    return modelVersion >= kUsbModel ? level * kScaledTop / kReportedTop : level;
}

DeviceData DeviceDataFrom(const std::array<float, 9>& raw)
{
    DeviceData data;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (std::isfinite(raw[i])) {
            data[i] = raw[i];
        }
    }
    return data;
}

std::optional<OpticalReading> OpticalReadingFrom(const DeviceData& data)
{
    // All four slots read below must be present, else there is no reading at all.
    if (!data[1] || !data[6] || !data[2] || !data[3]) {
        return std::nullopt;
    }
    OpticalReading reading;
    reading.distance = *data[1] * *data[6];
    // Example: distance 5 gives 5 * 60 - 160 = 140, and any distance up to about 2.67 gives 0; a
    // point on the circle's edge counts as inside.
    reading.workingDiameter = static_cast<float>(std::max(0.0, reading.distance * 0.06 * 1000 - 160));
    reading.x = *data[2];
    reading.y = *data[3];
    reading.inside = std::hypot(reading.x, reading.y) <= reading.workingDiameter / 2;
    return reading;
}

int AimDirection(float x, float y)
{
    const double degrees = std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / std::numbers::pi;
    const long whole = std::lround(degrees);
    // Rounds atan2 in degrees and wraps it into 0..359: (0,-1) gives -90, then 270; a rounding to
    // 360 comes out as 0.
    return static_cast<int>((whole % 360 + 360) % 360);
}

std::u16string OpticalStatusText(const DeviceData& data, std::optional<float> averageDistance,
                                 const CTalvoAppModule& module)
{
    std::u16string text;
    if (data[7]) {
        // Clamped so that a wild reading cannot overflow the conversion.
        text += formatted(module, strings::kCalibrationBattery, static_cast<int>(std::clamp(*data[7], -1e6F, 1e6F)));
    }
    if (data[8]) {
        text += platform::text::widenAscii(platform::text::formatC(" (%3.2fV)", static_cast<double>(*data[8])));
    }
    if (averageDistance) {
        // A space goes before the distance only after text already built; the voltage part brings
        // its own leading space.
        text += text.empty() ? u"" : u" ";
        text += formatted(module, strings::kCalibrationDistance, static_cast<double>(*averageDistance));
    }
    return text;
}

} // namespace talvodesk
