/*
 * Decodes wireless sensor packets into WirelessSample values. decode checks the length byte,
 * undoes byte inversion, and routes each packet to status, spot or position decoding by its status
 * bit and kind. State carries across packets: the last kind and ident, the spot counter, the lens
 * bytes gathered four packets apart, the side angle and scale assembled from byte pairs, and the
 * battery reading. Scale and angle pass through low-pass filters that restart whenever the sender
 * changes or the packet sequence breaks. reset returns to the fresh state but keeps the spacing.
 */
#include "talvolink/usb/WirelessDecoder.h"

#include "talvolink/usb/Bytes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace talvolink {

namespace {

// In the first byte, the low five bits give the packet length, 0x20 marks a status packet, and
// 0x40 marks inverted bytes. 0x80 is the saturation bit in the counter byte. 31 is the largest
// length that five bits can hold.
constexpr std::uint8_t kLengthMask = 0x1F;
constexpr std::uint8_t kStatusBit = 0x20;
constexpr std::uint8_t kInvertedBit = 0x40;
constexpr std::uint8_t kSaturatedBit = 0x80;
constexpr std::size_t kMaxPacket = 31;

// The shortest packets that hold what every packet of their kind must carry.
constexpr std::size_t kSpotPacket = 22;
constexpr std::size_t kSpotPacketWithPhase = 24;
constexpr std::size_t kPositionPacket = 14;
constexpr std::size_t kShortStatus = 6;
constexpr std::size_t kLongStatus = 18;

constexpr double kIntensityDivisor = 12.0;
constexpr double kMinQuadrant = 10.0;
constexpr double kNormalisedSum = 2000.0;
constexpr double kNormaliseAbove = 50.0;
constexpr double kPositionUnit = 50.0;
constexpr double kCodeUnit = 10000.0;
constexpr double kSpacingUnit = 50.0;
constexpr double kLongScaleUnit = 251658240.0; // 15 x 2^24
constexpr double kFilterCutoff = 0.05;
constexpr double kFilterRipple = 0.5;
constexpr int kFilterPoles = 2;

constexpr double kPi = std::numbers::pi;

bool isSpotKind(int kind)
{
    return kind == 0 || kind == 1 || kind == 4;
}

// Brings the angle into [-pi, pi] by whole turns. For example, 4.0 becomes about -2.283.
double wrapAngle(double angle)
{
    while (angle > kPi) {
        angle -= 2.0 * kPi;
    }
    while (angle < -kPi) {
        angle += 2.0 * kPi;
    }
    return angle;
}

// Only the low nibble counts. For example, 0x2C gives 12 / 16 = 0.75.
double phaseOf(std::uint8_t byte)
{
    return (byte & 0x0F) / 16.0;
}

} // namespace

bool IsPositionKind(int kind)
{
    return kind == 2 || kind == 3 || (kind >= 5 && kind <= 8);
}

// The byte is scaled to 0..4 by 4 / 1023 and then multiplied by a kind-specific factor. For
// example, 128 for kind 6 gives about 0.5005 x 5.24 ≈ 2.62. Unknown kinds yield kNoValue.
double BatteryVoltage(std::uint8_t battery, int kind)
{
    double factor = 0.0;
    switch (kind) {
    case 0:
    case 1:
        factor = 1.92 * 2;
        break;
    case 3:
    case 7:
    case 8:
        factor = 2.06 * 2;
        break;
    case 6:
        factor = 2.62 * 2;
        break;
    case 2:
    case 4:
    case 5:
        factor = 2.18 * 3;
        break;
    default:
        return kNoValue;
    }
    return battery * 4.0 / 1023.0 * factor;
}

// Maps the voltage linearly between the kind's empty and full levels, clamped to 0..100. For
// example, kind 1 at 2.85 V gives 0.25 / 0.5 = 50. A non-finite voltage gives -1.
int BatteryPercent(double voltage, int kind)
{
    if (!std::isfinite(voltage)) {
        return -1;
    }
    double full = 1.55;
    double empty = 1.15;
    if (kind == 1) {
        full = 3.1;
        empty = 2.6;
    } else if (kind == 2 || kind == 4 || kind == 5) {
        full = 4.2;
        empty = 3.3;
    }
    const double percent = std::round(std::max(voltage - empty, 0.0) / (full - empty) * 100.0);
    return static_cast<int>(std::min(percent, 100.0));
}

void WirelessDecoder::reset()
{
    // Everything, including the designed filters, goes back to its freshly constructed state
    // except the spacing.
    const double spacing = m_spacing;
    *this = WirelessDecoder();
    m_spacing = spacing;
}

WirelessDecoder::WirelessDecoder()
{
    (void)m_scaleFilter.Design(kFilterCutoff, FilterKind::LowPass, kFilterRipple, kFilterPoles); // valid constants
    (void)m_angleFilter.Design(kFilterCutoff, FilterKind::LowPass, kFilterRipple, kFilterPoles); // As above.
}

void WirelessDecoder::restartFilters()
{
    m_scaleFilter.restart();
    m_angleFilter.restart();
}

void WirelessDecoder::setBattery(std::uint8_t battery, int kind)
{
    const double voltage = BatteryVoltage(battery, kind);
    // An unchanged reading skips the recompute. NaN never equals NaN, so two NaN readings are
    // checked explicitly.
    if (voltage == m_batteryVoltage || (std::isnan(voltage) && std::isnan(m_batteryVoltage))) {
        return;
    }
    m_batteryVoltage = voltage;
    m_batteryPercent = BatteryPercent(voltage, kind);
}

WirelessSample WirelessDecoder::decode(std::span<const std::uint8_t> packet)
{
    WirelessSample sample;
    const std::size_t n = packet.size();
    // At least four bytes are needed for the length, kind and ident. The length field must equal
    // the real size; otherwise the default sample is returned.
    if (n < 4 || n > kMaxPacket || (packet[0] & kLengthMask) != n) {
        return sample;
    }
    // Inversion works on a copy, leaving the caller's buffer unchanged. Byte 0 is never inverted,
    // so its flags stay readable.
    std::array<std::uint8_t, kMaxPacket> bytes{};
    std::ranges::copy(packet, bytes.begin());
    if ((packet[0] & kInvertedBit) != 0) {
        std::for_each(bytes.begin() + 1, bytes.begin() + static_cast<std::ptrdiff_t>(n),
                      [](std::uint8_t& byte) { byte = static_cast<std::uint8_t>(~byte); });
    }
    const std::span<const std::uint8_t> p(bytes.data(), n);
    sample.kind = p[1];
    sample.ident = bytes::le16(p, 2);
    // A change of sender kind or ident restarts both filters, so one sender's history never
    // smooths another's.
    if (sample.kind != m_lastKind || sample.ident != m_lastIdent) {
        restartFilters();
        m_lastKind = sample.kind;
        m_lastIdent = sample.ident;
    }
    // A packet too short for its kind falls through all three branches and keeps the sample's
    // default state.
    if ((p[0] & kStatusBit) != 0) {
        decodeStatus(p, sample);
    } else if (isSpotKind(sample.kind) && n >= kSpotPacket) {
        decodeSpots(p, sample);
    } else if (IsPositionKind(sample.kind) && n >= kPositionPacket) {
        decodePositions(p, sample);
    }
    return sample;
}

void WirelessDecoder::decodeStatus(std::span<const std::uint8_t> p, WirelessSample& sample)
{
    const int kind = sample.kind;
    const std::size_t n = p.size();
    if (isSpotKind(kind)) {
        // Spot kinds need six bytes, and byte 4 must be 0 (status) or 1 (on).
        if (n < kShortStatus || p[4] > 1) {
            return;
        }
        sample.state = p[4] == 0 ? WirelessSample::State::Status : WirelessSample::State::StatusOn;
        setBattery(p[5], kind);
        return;
    }
    // Position status packets must be exactly 18 bytes, or 19 for kind 8, which adds an auxiliary
    // byte at the end.
    const bool longKind8 = kind == 8 && n == kLongStatus + 1;
    if (!IsPositionKind(kind) || (n != kLongStatus && !longKind8)) {
        return;
    }
    sample.state = WirelessSample::State::StatusOn;
    std::copy_n(p.begin() + 4, sample.statusBytes.size(), sample.statusBytes.begin());
    setBattery(p[15], kind);
    sample.statusByte = p[16];
    if (longKind8) {
        sample.auxiliary = p[18];
    }
}

void WirelessDecoder::decodeSpots(std::span<const std::uint8_t> p, WirelessSample& sample)
{
    sample.state = WirelessSample::State::Sample;
    // Kind 4 packs saturation into the top bit of the counter, so its counter has seven bits and
    // wraps through 0x7F.
    const int modulus = sample.kind == 4 ? 0x7F : 0xFF;
    sample.counter = p[4];
    if (sample.kind == 4) {
        sample.saturated = (p[4] & kSaturatedBit) != 0;
        sample.counter = p[4] & 0x7F;
    }
    // Counters with bit 2 clear carry lens byte counter & 3, and each byte is stored only once.
    // For example, counter 9 fills byte 1. Counters whose low three bits equal 4 (for example, 12)
    // carry the battery byte. Others, such as 13, carry neither.
    if ((sample.counter & 4) == 0) {
        const unsigned index = sample.counter & 3;
        if ((m_lensMask & (1U << index)) == 0) {
            m_lens |= static_cast<std::uint32_t>(p[5]) << (8 * index);
            m_lensMask |= 1U << index;
            if (lensKnown()) {
                // An all-ones lens word selects the default factor. Otherwise the word is read as
                // a 16.16 fixed-point value; for example, 0x00020000 gives 2.0.
                m_lensFactor = m_lens == 0xFFFFFFFF ? kDefaultLensFactor : m_lens / 65536.0;
            }
        }
    } else if ((sample.counter & 7) == 4) {
        setBattery(p[5], sample.kind);
    }
    for (std::size_t i = 0; i < 8; ++i) {
        // Quadrants alternate between the spots: i = 0, 1, 2, 3 go to indexes 0, 4, 1, 5, and so
        // on.
        sample.quadrants[(i % 2) * 4 + i / 2] = bytes::le16(p, 6 + 2 * i) / kIntensityDivisor;
    }
    if (p.size() >= kSpotPacketWithPhase) {
        sample.phase = p[22] / 32.0;
        sample.piezoStatus = p[23];
    }

    // The first packet always counts as continuous. After that, the counter must be the previous
    // one plus one, wrapped; for example, kind 0 expects 0 after 255. A gap restarts the filters.
    const bool continuous = m_lastCounter < 0 || sample.counter == ((m_lastCounter + 1) & modulus);
    m_lastCounter = sample.counter;
    if (!continuous) {
        restartFilters();
    }

    for (int spot = 0; spot < 2; ++spot) {
        const double* q = &sample.quadrants[spot * 4];
        double dx = q[1] + q[0] - q[2] - q[3];
        double dy = q[2] + q[0] - q[1] - q[3];
        const double sum = q[0] + q[1] + q[2] + q[3];
        if (sum > kNormaliseAbove) {
            dx *= kNormalisedSum / sum;
            dy *= kNormalisedSum / sum;
        }
        sample.spotDx[spot] = dx;
        sample.spotDy[spot] = dy;
        sample.spotSum[spot] = sum;
    }
    sample.midX = (sample.spotDx[0] + sample.spotDx[1]) / 2.0;
    sample.midY = (sample.spotDy[0] + sample.spotDy[1]) / 2.0;
    const double ex = sample.spotDx[1] - sample.spotDx[0];
    const double ey = sample.spotDy[1] - sample.spotDy[0];
    sample.distance = std::hypot(ex, ey);
    // A quadrant below kMinQuadrant keeps the spot data, but the sample gets no scale or angle and
    // stays invalid.
    if (*std::ranges::min_element(sample.quadrants) < kMinQuadrant) {
        return;
    }
    // A spacing that is not positive (or NaN), or spots closer than a quarter of it, restarts the
    // filters instead of smoothing.
    if (!(m_spacing > 0.0) || m_spacing / 4.0 > sample.distance) {
        restartFilters();
        return;
    }
    // For example, spacing 200 with the spots 100 apart gives a raw scale of 2.
    sample.rawScale = m_spacing / sample.distance;
    // The reference line runs from (0, spacing / 2) down to (0, -spacing / 2).
    sample.rawAngle = wrapAngle(std::atan2(ey, ex) - std::atan2(-m_spacing, 0.0));
    smooth(sample, sample.rawScale, sample.rawAngle);
}

void WirelessDecoder::decodePositions(std::span<const std::uint8_t> p, WirelessSample& sample)
{
    sample.state = WirelessSample::State::Sample;
    sample.saturated = (p[4] & kSaturatedBit) != 0;
    sample.counter = p[4] & 0x7F;
    const std::uint8_t side = p[5];
    // The counter modulo 6 selects what the side byte carries. Angle and scale codes arrive as a
    // low byte (remainder 2 or 4) followed by a high byte (3 or 5). A high byte completes the code
    // only if its low byte has arrived since the last one completed. The battery comes only with
    // counter 0.
    switch (sample.counter % 6) {
    case 0:
        m_levelA = side;
        if (sample.counter == 0) {
            setBattery(side, sample.kind);
        }
        break;
    case 1:
        m_levelB = side;
        break;
    case 2:
        m_angleCode = side;
        m_angleLow = true;
        break;
    case 3:
        if (std::exchange(m_angleLow, false)) {
            const auto code = static_cast<std::int16_t>(m_angleCode | side << 8);
            // The signed code over 10000 is a sine. For example, 5000 gives pi / 6. An odd code
            // places the angle in the other half, mirrored about ±pi / 2, so 5001 gives about pi -
            // 0.524 ≈ 2.618.
            double angle = std::asin(std::clamp(code / kCodeUnit, -1.0, 1.0));
            if ((code & 1) != 0) {
                angle = angle >= 0.0 ? kPi - angle : -kPi - angle;
            }
            m_sideAngle = angle;
        }
        break;
    case 4:
        m_scaleCode = side;
        m_scaleLow = true;
        break;
    default:
        if (std::exchange(m_scaleLow, false)) {
            // The code over 10000 is scaled by spacing / 50. For example, spacing 200 and code
            // 10000 give 4.
            m_sideScale = m_spacing / kSpacingUnit * static_cast<std::uint16_t>(m_scaleCode | side << 8) / kCodeUnit;
        }
        break;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        // Two points, each a signed 16-bit pair divided by 50, sit at bytes 6/8 and 10/12.
        sample.positions[i][0] = static_cast<std::int16_t>(bytes::le16(p, 6 + 4 * i)) / kPositionUnit;
        sample.positions[i][1] = static_cast<std::int16_t>(bytes::le16(p, 8 + 4 * i)) / kPositionUnit;
    }
    // A 32-bit value at byte 14, divided by 15 x 2^24 and scaled by spacing / 50, replaces the
    // assembled side scale. For example, 251658240 with spacing 50 gives 1.
    const auto longScale = [&] { m_sideScale = bytes::le32(p, 14) / kLongScaleUnit * m_spacing / kSpacingUnit; };
    const auto piezoAndPhase = [&](std::size_t piezo, std::size_t phase) {
        sample.piezoStatus = p[piezo];
        sample.phase = phaseOf(p[phase]);
    };
    const std::size_t n = p.size();
    // The packet length selects the optional trailing bytes, and kind 8 lays them out differently
    // from the other position kinds.
    if (sample.kind == 8) {
        if (n == 15) {
            sample.auxiliary = p[14];
        } else if (n == 16 || n == 17) {
            piezoAndPhase(15, 14);
            if (n == 17) {
                sample.auxiliary = p[16];
            }
        } else if (n == 18 || n == 19) {
            longScale();
            if (n == 19) {
                sample.auxiliary = p[18];
            }
        }
    } else if (n == 15) {
        sample.extra = p[14];
    } else if (n == 16) {
        // With the top bit of byte 14 set, extra is a 12-bit value from the low nibble of byte 14
        // and all of byte 15. For example, 0x83 and 0x10 give 0x310.
        if ((p[14] & 0x80) != 0) {
            sample.extra = ((p[14] * 256) & 0xFFF) + p[15];
        } else {
            piezoAndPhase(15, 14);
        }
    } else if (n == 17) {
        // The high nibble of byte 15 and all of byte 14 form extra, while the low nibble of byte
        // 15 supplies the phase.
        sample.extra = (p[15] / 16) * 256 + p[14];
        piezoAndPhase(16, 15);
    } else if (n == 18) {
        longScale();
    }
    // Smoothing waits until both side values are finite, which happens once their codes have been
    // assembled.
    if (std::isfinite(m_sideScale) && std::isfinite(m_sideAngle)) {
        sample.rawScale = m_sideScale;
        sample.rawAngle = m_sideAngle;
        smooth(sample, m_sideScale, m_sideAngle);
    }
}

void WirelessDecoder::smooth(WirelessSample& sample, double scale, double angle)
{
    // When the angle crosses ±pi, the filter history is shifted by a full turn, so the output does
    // not swing through zero. For example, a previous output of 3.0 followed by -3.0 shifts the
    // history by -2pi.
    const double previous = m_angleFilter.lastOutput();
    if (previous > kPi / 2 && angle < -kPi / 2) {
        m_angleFilter.shiftHistory(-2.0 * kPi);
    } else if (previous < -kPi / 2 && angle > kPi / 2) {
        m_angleFilter.shiftHistory(2.0 * kPi);
    }
    sample.scale = m_scaleFilter.Step(scale);
    sample.angle = m_angleFilter.Step(angle);
    // The sample is valid only when both filtered outputs are finite.
    sample.valid = std::isfinite(sample.scale) && std::isfinite(sample.angle);
}

} // namespace talvolink
