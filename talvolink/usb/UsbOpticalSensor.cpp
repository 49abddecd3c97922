/*
 * Decodes the optical sensor's USB records into OpticalSample blocks and raises each block through
 * eventSignal one record late. Initialize reads the firmware version and serial number, picks bare
 * or tagged block delivery, and designs the scale and angle filters. Older firmware's bare long
 * records arrive through OnData. Newer firmware's tagged packets arrive through OnPacket as short
 * records, or as long records split into two halves that are joined again. decodeShort and
 * decodeLong extract eight quadrant intensities and the shot timing, then decode turns them into
 * spot offsets, a filtered scale and angle, and the output block. The settings are read and
 * written under requestLock, which decode also takes to copy them.
 */
#include "talvolink/usb/UsbOpticalSensor.h"

#include "talvolink/usb/Bytes.h"
#include "talvolink/usb/DeviceRequests.h"

#include "talvolink/Angle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace talvolink {

using platform::kernel::LockGuard;
using platform::kernel::RecursiveMutex;

namespace {

constexpr std::uint8_t kRequestVersion = 0x90;
constexpr std::uint8_t kRequestSerialNumber = 0x8B;
constexpr std::uint8_t kRequestShotReference = 0x85;

constexpr double kMinIntensity = 20.0;    // A quadrant below this sees no spot.
constexpr double kNormalisedSum = 2000.0; // Bright spots are scaled to this sum.
// A spot whose quadrant sum exceeds this has dx and dy rescaled so the sum counts as
// kNormalisedSum; dimmer spots keep their raw offsets.
constexpr double kNormaliseAbove = 200.0;
constexpr double kChannelUnit = 102400.0; // Raw channel counts per intensity unit.
constexpr double kCounterTicks = 400.0;   // Counter ticks per record of the newer firmware.
constexpr double kBitsPerRecord = 200.0;  // Shot bits per record of the older firmware.
// Long record layout: 16 channels of 4 bytes fill bytes 0 to 63, then 25 shot bytes (25 x 8 = 200
// bits, matching kBitsPerRecord), then the 32-bit counter at byte 89.
constexpr std::size_t kShotBitsOffset = 64;
constexpr std::size_t kShotBitsLength = 25;
constexpr std::size_t kCounterOffset = 89;

// Parameters shared by the scale and angle low-pass filters designed in Initialize.
constexpr double kCutoff = 0.05;
constexpr double kRipple = 0.5;
constexpr int kPoles = 2;

struct Spot {
    double dx = 0.0;
    double dy = 0.0;
    double sum = 0.0;
};

// q points at four quadrant intensities. dx compares quadrants 2 and 3 against 0 and 1, and dy
// compares 2 and 1 against 3 and 0. For example, {50, 50, 150, 150} gives dx 200, dy 0 and sum
// 400, and because 400 > 200 dx is scaled by 2000 / 400 to 1000. The sum itself is never rescaled.
Spot spotOf(const double* q)
{
    Spot spot{(q[2] + q[3]) - (q[0] + q[1]), (q[2] + q[1]) - (q[3] + q[0]), q[0] + q[1] + q[2] + q[3]};
    if (spot.sum > kNormaliseAbove) {
        spot.dx *= kNormalisedSum / spot.sum;
        spot.dy *= kNormalisedSum / spot.sum;
    }
    return spot;
}

// Writes a shot into either the block being built or the kept block, which has not been raised
// yet.
void putShot(OpticalSample& block, double value, float shotTime)
{
    bytes::put(std::span(block), optical::kShotValue, value);
    bytes::put(std::span(block), optical::kShotTime, shotTime);
}

} // namespace

UsbOpticalSensor::UsbOpticalSensor(platform::usb::UsbTransport& transport) : UsbDevice(transport)
{
    // Older firmware sends bare records until Initialize has read the version.
    setTaggedBlocks(false);
}

// Each setter and getter takes requestLock because decode copies these fields under the same lock
// on the reading side.
void UsbOpticalSensor::setSensorKind(int kind)
{
    LockGuard<RecursiveMutex> lock(requestLock());
    m_sensorKind = kind;
}

void UsbOpticalSensor::setCalibrationScale(double scale)
{
    LockGuard<RecursiveMutex> lock(requestLock());
    m_calibrationScale = scale;
}

void UsbOpticalSensor::setNominalDistance(double distance)
{
    LockGuard<RecursiveMutex> lock(requestLock());
    m_nominalDistance = distance;
}

double UsbOpticalSensor::nominalDistance() const
{
    LockGuard<RecursiveMutex> lock(requestLock());
    return m_nominalDistance;
}

void UsbOpticalSensor::setPiezoSensitivity(long sensitivity)
{
    LockGuard<RecursiveMutex> lock(requestLock());
    m_piezoSensitivity = sensitivity;
}

long UsbOpticalSensor::piezoSensitivity() const
{
    LockGuard<RecursiveMutex> lock(requestLock());
    return m_piezoSensitivity;
}

void UsbOpticalSensor::setParity(int parity)
{
    LockGuard<RecursiveMutex> lock(requestLock());
    m_parity = parity;
}

int UsbOpticalSensor::parity() const
{
    LockGuard<RecursiveMutex> lock(requestLock());
    return m_parity;
}

// Skips the request when the value matches the last one that was sent. The value is stored only
// after the command succeeds, so a failed send is retried by the next call. decodeShort treats
// only shot counters above this value as new shots.
bool UsbOpticalSensor::SendShotReference(std::uint16_t value)
{
    LockGuard<RecursiveMutex> lock(requestLock());
    if (value == m_lastShotReference.load()) {
        return true;
    }
    if (!SendVendorCommand(kRequestShotReference, value, 0)) {
        return false;
    }
    m_lastShotReference.store(value);
    return true;
}

bool UsbOpticalSensor::Initialize()
{
    // A failed version read falls back to 1.1, which selects bare long records.
    const FirmwareVersion version = ReadFirmwareVersion(*this, kRequestVersion).value_or(FirmwareVersion{1, 1});
    m_major = version.major;
    m_minor = version.minor;
    // On failure the version fields are already updated, but the filters and the pending state are
    // left as they were.
    if (!ReadSerialNumber(*this, kRequestSerialNumber, m_serialNumber)) {
        return false;
    }
    // Tagged blocks are used from version 1.10 or 5.x upward. For example, 1.9 stays bare, while
    // 1.10 and 5.0 become tagged.
    setTaggedBlocks(m_major > 4 || m_minor > 9);
    (void)m_scaleFilter.Design(kCutoff, FilterKind::LowPass, kRipple, kPoles); // fixed, valid parameters
    (void)m_angleFilter.Design(kCutoff, FilterKind::LowPass, kRipple, kPoles); // As above.
    // Clearing these makes the next valid record restart the angle filter, stops a block kept from
    // an earlier session from being raised, and drops any half record still waiting for its second
    // half.
    m_previousValid = false;
    m_haveKept = false;
    m_firstHalf.reset();
    return true;
}

// Only the handle is closed; stop is left untouched.
void UsbOpticalSensor::OnReadError(platform::usb::UsbError /*error*/, bool& /*stop*/)
{
    CloseHandle();
}

void UsbOpticalSensor::OnData(std::span<const std::uint8_t> bytes)
{
    // Bare records are handled only below minor version 10. A buffer that is not a whole number of
    // long records is dropped entirely.
    if (m_minor >= 10 || bytes.size() % optical::kLongRecord != 0) {
        return;
    }
    for (std::size_t at = 0; at < bytes.size(); at += optical::kLongRecord) {
        decodeLong(bytes.subspan(at, optical::kLongRecord));
    }
}

void UsbOpticalSensor::OnPacket(std::span<const std::uint8_t> bytes)
{
    // Firmware above major version 4 sends short records, possibly several to a packet. A packet
    // of any other size is ignored.
    if (m_major > 4) {
        if (bytes.size() % optical::kShortRecord != 0) {
            return;
        }
        for (std::size_t at = 0; at < bytes.size(); at += optical::kShortRecord) {
            decodeShort(bytes.subspan(at, optical::kShortRecord));
        }
        return;
    }
    // Versions up to 1.9 deliver through OnData, so their packets are ignored here.
    if (m_minor <= 9) {
        return;
    }
    if (bytes.size() == optical::kFirstHalf) {
        m_firstHalf.emplace();
        std::ranges::copy(bytes, m_firstHalf->begin());
        return;
    }
    // A second half completes a record only if a first half is pending. Any other packet discards
    // the pending half, so a lost half never pairs with a stale one.
    if (bytes.size() == optical::kSecondHalf && m_firstHalf) {
        std::array<std::uint8_t, optical::kLongRecord> record{};
        std::ranges::copy(*m_firstHalf, record.begin());
        std::ranges::copy(bytes, record.begin() + optical::kFirstHalf);
        decodeLong(record);
    }
    m_firstHalf.reset();
}

// Short record layout: two 32-bit counters at bytes 4 and 8, the 16-bit shot counter at byte 12,
// eight floats from byte 14, and a flag in the last byte.
void UsbOpticalSensor::decodeShort(std::span<const std::uint8_t> record)
{
    Quadrants quadrants;
    for (std::size_t i = 0; i < quadrants.q.size(); ++i) {
        quadrants.q[i] = bytes::leFloat(record, 14 + 4 * i);
    }
    const std::uint32_t first = bytes::le32(record, 4);
    const std::uint32_t second = bytes::le32(record, 8);
    const std::uint16_t value = bytes::le16(record, 12);
    ShotTiming shot;
    shot.flag = record[optical::kShortRecord - 1];
    // A shot counts only when its counter is above the last reference sent with SendShotReference.
    if (value > m_lastShotReference.load()) {
        shot.valid = true;
        shot.value = value;
        const auto ticks = static_cast<std::int64_t>(second) - static_cast<std::int64_t>(first);
        if (second >= first) {
            // The tick difference is a fraction of one record of 400 ticks. For example, first 100
            // and second 300 gives 0.5.
            shot.shotTime = static_cast<double>(ticks) / kCounterTicks;
        } else {
            // The shot fell into the previous record.
            shot.intoPrevious = true;
            // When the counter wrapped, the difference is negative, so one record of ticks is
            // added back and the result is capped at 1.0. For example, first 350 and second 50
            // gives -300 + 400 = 100, which is 0.25 of the previous record.
            shot.shotTime = std::min(static_cast<double>(ticks) + kCounterTicks, kCounterTicks) / kCounterTicks;
        }
    }
    decode(quadrants, shot);
}

void UsbOpticalSensor::decodeLong(std::span<const std::uint8_t> record)
{
    Quadrants quadrants;
    // Each quadrant is the sum of two signed 32-bit channels (2i and 2i + 1), each divided by
    // 102400.
    for (std::size_t i = 0; i < quadrants.q.size(); ++i) {
        double pair = 0.0;
        for (std::size_t c = 2 * i; c < 2 * i + 2; ++c) {
            const auto raw = static_cast<std::int32_t>(bytes::le32(record, 4 * c));
            pair += static_cast<double>(raw) / kChannelUnit;
        }
        quadrants.q[i] = pair;
    }
    ShotTiming shot;
    // Bits are scanned lowest bit first, byte by byte, and only the first set bit is used. For
    // example, bit 50 gives a shot time of 50 / 200 = 0.25.
    for (std::size_t bit = 0; bit < kShotBitsLength * 8; ++bit) {
        if ((record[kShotBitsOffset + bit / 8] >> (bit % 8) & 1) != 0) {
            shot.valid = true;
            shot.flag = 1;
            shot.shotTime = static_cast<double>(bit) / kBitsPerRecord;
            shot.value = bytes::le32(record, kCounterOffset) / kBitsPerRecord;
            break;
        }
    }
    decode(quadrants, shot);
}

void UsbOpticalSensor::decode(const Quadrants& quadrants, const ShotTiming& shot)
{
    // The settings are copied under the lock so that the rest of decode runs without holding it.
    int kind = kDefaultSensorKind;
    double calibrationScale = kDefaultCalibrationScale;
    double nominal = kReferenceSpacing;
    {
        LockGuard<RecursiveMutex> lock(requestLock());
        nominal = m_nominalDistance;
        kind = m_sensorKind;
        calibrationScale = m_calibrationScale;
    }

    const Spot spots[2] = {spotOf(&quadrants.q[0]), spotOf(&quadrants.q[4])};
    // The sample is valid only when all eight quadrants reach kMinIntensity.
    const bool valid = std::ranges::all_of(quadrants.q, [](double q) { return q >= kMinIntensity; });
    const double midX = (spots[0].dx + spots[1].dx) / 2.0;
    const double midY = (spots[0].dy + spots[1].dy) / 2.0;
    const double spanX = spots[1].dx - spots[0].dx;
    const double spanY = spots[1].dy - spots[0].dy;
    const double distance = std::hypot(spanX, spanY);

    // The scale is updated only for a valid sample whose spots are more than a hundredth of the
    // nominal distance apart. Otherwise the previous m_scale is fed to the filter again. For
    // example, nominal 200 and distance 400 give 0.5.
    if (valid && distance > nominal / 100.0) {
        m_scale = nominal / distance;
    }
    const double filteredScale = m_scaleFilter.Step(m_scale);

    // An invalid sample keeps the angle filter's last output and does not step the filter.
    double measuredAngle = m_angleFilter.lastOutput();
    if (valid) {
        const double reference = kind == 2 ? direction(0.0, -182.0) : direction(200.0, 0.0);
        const double angle = AngleBetween(direction(spanX, spanY), reference);
        // The first valid sample after an invalid one restarts the filter. A jump across ±pi
        // shifts the filter history by a full turn, so the output does not sweep back through
        // zero.
        if (!m_previousValid) {
            m_angleFilter.restart();
        } else if (angle > kHalfPi && m_angleFilter.lastOutput() < -kHalfPi) {
            m_angleFilter.shiftHistory(2.0 * kPi);
        } else if (angle < -kHalfPi && m_angleFilter.lastOutput() > kHalfPi) {
            m_angleFilter.shiftHistory(-2.0 * kPi);
        }
        measuredAngle = m_angleFilter.Step(angle);
    }
    // Remembered so that the next valid sample knows whether the filter history can be trusted.
    m_previousValid = valid;

    // The model sets no angle of its own: kinds other than 2 place the spots unturned.
    const double angle = kind == 2 ? measuredAngle : 0.0;
    // Kind 2 uses the filtered measured scale. Other kinds use 25 (kind 4) or 50, divided by the
    // calibration scale; for example, kind 0 with calibration scale 2 gives 25.
    const double factor = kind == 2 ? filteredScale : (kind == 4 ? 25.0 : 50.0) / calibrationScale;
    // Rotates the spot midpoint by angle and scales it. With angle 0, this reduces to midX and
    // midY multiplied by factor.
    const double x = (std::sin(angle) * midY + std::cos(angle) * midX) * factor;
    const double y = (std::cos(angle) * midY - std::sin(angle) * midX) * factor;

    OpticalSample block{};
    const std::span out(block);
    bytes::put(out, optical::kMidX, midX);
    bytes::put(out, optical::kSpotDx, spots[0].dx);
    bytes::put(out, optical::kSpotDx + 8, spots[1].dx);
    bytes::put(out, optical::kMidY, midY);
    bytes::put(out, optical::kSpotDy, spots[0].dy);
    bytes::put(out, optical::kSpotDy + 8, spots[1].dy);
    bytes::put(out, optical::kSumBoth, spots[0].sum + spots[1].sum);
    bytes::put(out, optical::kSpotSum, spots[0].sum);
    bytes::put(out, optical::kSpotSum + 8, spots[1].sum);
    bytes::put(out, optical::kX, x);
    bytes::put(out, optical::kY, y);
    for (std::size_t i = 0; i < quadrants.q.size(); ++i) {
        bytes::put(out, optical::kQuadrants + 8 * i, quadrants.q[i]);
    }
    bytes::put(out, optical::kShotValue, 0.0);
    bytes::put(out, optical::kShotTime, std::numeric_limits<std::uint32_t>::max()); // All bits set: no shot.
    // A shot inside this record goes into the current block. A shot that fell into the previous
    // record is written into the kept block, which is still unraised. If there is no kept block,
    // that shot is dropped.
    if (shot.valid && !shot.intoPrevious) {
        putShot(block, shot.value, static_cast<float>(shot.shotTime));
    } else if (shot.valid && m_haveKept) {
        putShot(m_kept, shot.value, static_cast<float>(shot.shotTime));
    }
    bytes::put(out, optical::kAngleUsed, angle);
    bytes::put(out, optical::kAngleMeasured, measuredAngle);
    bytes::put(out, optical::kFactor, factor);
    block[optical::kValid] = valid ? 1 : 0;
    block[optical::kShotFlag] = shot.flag;

    // The previous block is raised only now, so that a late shot can still reach it. The newest
    // block is held back until the next record arrives.
    if (m_haveKept) {
        eventSignal.raise(m_kept);
    }
    m_kept = block;
    m_haveKept = true;
}

} // namespace talvolink
