/*
 * Packs one aim sample into a fixed-length byte packet for a simulated sensor: 8 bytes for the
 * Pavane form, 10 for the 306 form and 28 for the Biathlon form. The Pavane and 306 forms share
 * their first six bytes through spotBytes and then add their own sequence bits, fields and check.
 * Every field is clamped to its bit width before packing, so a sample out of range saturates and
 * does not spill into neighbouring bits. In all three forms, byte 0 is the only byte whose top bit
 * is set.
 */
#include "tools/sensorsim/PacketEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sensorsim {
namespace {

// std::clamp needs low <= high; every caller here passes 0 and a positive bound.
int clamp(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

// Bytes 0 to 5 of both Pavane forms: x, y (10 bits around 512), twice the level (10 bits), piezo / 4 (8 bits) and
// three sequence bits in byte 5.
std::vector<std::uint8_t> spotBytes(const AimSample& sample, std::size_t length, int sequenceLow)
{
    // Offsetting by 512 makes signed positions unsigned: x = 100 gives 612, and x = -600 gives
    // -88, which clamps to 0.
    const int x = clamp(sample.x + 512, 0, 1023);
    const int y = clamp(sample.y + 512, 0, 1023);
    const int level = clamp(sample.level, 0, 511) * 2;
    // Integer division drops the low two bits, so piezo 7 packs as 1, and 1020 packs as 255, the
    // 8-bit maximum.
    const int piezo = clamp(sample.piezo, 0, 1020) / 4;
    std::vector<std::uint8_t> p(length);
    // Bits 0 to 6 of x go here and bits 7 to 9 go into byte 1: x = 612 (0x264) gives 0x64 here and
    // 4 in byte 1.
    p[0] = static_cast<std::uint8_t>(0x80 | (x & 0x7F));
    p[1] = static_cast<std::uint8_t>(((x >> 7) & 0x07) | ((y & 0x0F) << 3));
    p[2] = static_cast<std::uint8_t>((y >> 4) & 0x3F);
    p[3] = static_cast<std::uint8_t>(level & 0x7F);
    p[4] = static_cast<std::uint8_t>(((level >> 7) & 0x07) | ((piezo & 0x0F) << 3));
    p[5] = static_cast<std::uint8_t>(((piezo >> 4) & 0x0F) | ((sequenceLow & 0x07) << 4));
    return p;
}

} // namespace

std::vector<std::uint8_t> encodePavane(const AimSample& sample, std::uint8_t sequence)
{
    // spotBytes keeps sequence bits 0 to 2 in byte 5, and the next line puts bits 3 to 7 into byte
    // 6, so all eight bits travel.
    std::vector<std::uint8_t> p = spotBytes(sample, 8, sequence);
    p[6] = static_cast<std::uint8_t>((sequence >> 3) & 0x1F);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        sum += p[i];
    }
    // The sum covers bytes 0 to 6 before the check bit is merged in: a sum of 0x1A3 gives check
    // 0xA3, so byte 6 gains bit 6 and byte 7 becomes 0x51.
    const unsigned check = sum & 0xFF; // Bit 0 in byte 6's bit 6, the rest in byte 7.
    p[6] = static_cast<std::uint8_t>(p[6] | ((check & 1) << 6));
    p[7] = static_cast<std::uint8_t>(check >> 1);
    return p;
}

std::vector<std::uint8_t> encode306(const AimSample& sample, std::uint8_t sequence)
{
    // Only four sequence bits fit: bits 0 to 2 in byte 5 and bit 3 in bit 0 of byte 6, matching
    // the modulus of 16 that the 306 profile sets.
    std::vector<std::uint8_t> p = spotBytes(sample, 10, sequence);
    const int trigger = clamp(sample.trigger, 0, 1023);
    const int pulse = clamp(sample.pulse, 0, 1023);
    // Trigger bits 0 to 1 go to byte 6 bits 5 to 6, bits 2 to 8 to byte 7, and bit 9 to byte 8 bit
    // 0. Pulse bits 0 to 5 go to byte 8 bits 1 to 6, and bits 6 to 9 to byte 9.
    p[6] = static_cast<std::uint8_t>(((sequence >> 3) & 1) | ((trigger & 3) << 5));
    p[7] = static_cast<std::uint8_t>((trigger >> 2) & 0x7F);
    p[8] = static_cast<std::uint8_t>(((trigger >> 9) & 1) | ((pulse & 0x3F) << 1));
    p[9] = static_cast<std::uint8_t>((pulse >> 6) & 0x0F);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        sum += p[i]; // Byte 6 holds no check bits yet.
    }
    // XOR of the sum's bits 4 to 7 with bits 0 to 3: a sum of 0x2B7 gives 0xB ^ 0x7 = 0xC, stored
    // in byte 6 bits 1 to 4.
    const unsigned nibble = ((sum >> 4) ^ sum) & 0x0F;
    p[6] = static_cast<std::uint8_t>(p[6] | (nibble << 1));
    return p;
}

std::vector<std::uint8_t> encodeBiathlon(const AimSample& sample, std::uint8_t sequence)
{
    constexpr int kTargets = 5;
    constexpr double kSpacing = 250.0;
    // Five targets sit 250 units apart, centred on k = 2. A larger level makes r smaller and
    // spreads the coordinates: level 0 gives r = 10.24, and level 1023 gives about 1.67.
    const int size = clamp(sample.level, 0, 1023);
    const double aimX = sample.x / 10.0;
    const double aimY = -sample.y / 10.0;
    std::array<int, 18> values{};
    for (int k = 0; k < kTargets; ++k) {
        const double r = 1024.0 / (0.5 * size + 100.0);
        const double a = ((k - 2) * kSpacing - aimX) / r;
        const double b = aimY / r;
        // Each target gets the rotated pair (a-b)/2 and (a+b)/2 around 512. For aim 0,0 and level
        // 0, target 0 has a = -48.83 and b = 0, so both values become 488.
        values[static_cast<std::size_t>(3 * k)] = clamp(static_cast<int>(std::lround((a - b) / 2.0)) + 512, 0, 1023);
        values[static_cast<std::size_t>(3 * k + 1)] =
            clamp(static_cast<int>(std::lround((a + b) / 2.0)) + 512, 0, 1023);
        values[static_cast<std::size_t>(3 * k + 2)] = size;
    }
    values[15] = clamp(sample.piezo, 0, 1023);
    values[16] = clamp(sample.pulse, 0, 1023);
    values[17] = clamp(sample.trigger, 0, 1023);

    // 18 values of 10 bits make 180 bits at 7 bits per byte, which fill bytes 0 to 25; byte 26
    // takes the sequence and byte 27 the check.
    std::vector<std::uint8_t> p(28);
    for (std::size_t index = 0; index < values.size(); ++index) {
        for (int bit = 0; bit < 10; ++bit) {
            // Bits run on across byte boundaries: value 1 bit 0 is position 10, which lands in
            // byte 1 bit 3.
            const std::size_t position = index * 10 + static_cast<std::size_t>(bit);
            p[position / 7] =
                static_cast<std::uint8_t>(p[position / 7] | (((values[index] >> bit) & 1) << (position % 7)));
        }
    }
    p[0] |= 0x80;
    // Five sequence bits, matching the Biathlon profile's modulus of 32.
    p[26] = static_cast<std::uint8_t>(p[26] | ((sequence & 0x1F) << 2));
    unsigned sum = 0;
    for (std::size_t i = 0; i < 27; ++i) {
        sum += p[i];
    }
    // Chosen so that the low seven bits of the sum plus this byte are all ones: a sum of 0x105
    // gives 0x7A, and 0x05 + 0x7A = 0x7F.
    p[27] = static_cast<std::uint8_t>(~sum & 0x7F);
    return p;
}

} // namespace sensorsim
