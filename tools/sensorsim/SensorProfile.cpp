/*
 * Describes each simulated sensor model: its encoder kind, name, baud table, sequence modulus and
 * the argument count of each command it accepts. It also builds the plug-and-play identity string
 * with its checksum. The simulator reads a command as its code, that many argument bytes and then
 * one checksum byte.
 */
#include "tools/sensorsim/SensorProfile.h"

#include "tools/sensorsim/PacketEncoder.h"

#include <cstdio>

namespace sensorsim {

std::string SensorProfile::pnpAnswer(const std::string& serialNumber) const
{
    std::string answer = "(01TLV" + std::to_string(modelCode) + "\\" + serialNumber + "\\SENSOR\\TLV" +
                         std::to_string(modelCode) + "\\" + modelName;
    // Seeding the sum with ')' covers the closing parenthesis, which is appended after the
    // checksum digits.
    unsigned sum = ')';
    for (char c : answer) {
        sum += static_cast<unsigned char>(c);
    }
    char digits[3] = {};
    // Keeping only the low byte gives exactly two hex digits plus the terminator, so a sum of
    // 0x7E3 yields "E3".
    std::snprintf(digits, sizeof digits, "%02X", sum & 0xFF);
    return answer + digits + ")";
}

std::vector<std::uint8_t> SensorProfile::encode(const AimSample& sample, std::uint8_t sequence) const
{
    switch (kind) {
    case SensorKind::Pavane:
        return encodePavane(sample, sequence);
    case SensorKind::Model306:
        return encode306(sample, sequence);
    case SensorKind::Biathlon:
        return encodeBiathlon(sample, sequence);
    }
    // Reached only for a kind value outside the three cases, giving an empty packet.
    return {};
}

std::optional<SensorProfile> profileFor(int modelCode)
{
    // Range 1, rate 2, period 16, start and stop 13.
    const std::map<std::uint8_t, int> pavane = {{1, 1}, {2, 1}, {16, 2}, {13, 3}};
    SensorProfile profile;
    profile.modelCode = modelCode;
    profile.commandArguments = pavane;
    profile.initialBaud = 19200;
    profile.rateBauds = {9600, 19200, 38400, 57600};
    // Models 300, 302 and 303 keep the default kind and differ only in name and extra commands.
    switch (modelCode) {
    case 300:
        profile.modelName = "TALVO PAVANE";
        return profile;
    case 302:
        profile.modelName = "TALVO PAVANE I";
        profile.commandArguments[22] = 1; // Signal light.
        return profile;
    case 303:
        profile.modelName = "TALVO PAVANE S";
        profile.commandArguments[21] = 1;
        return profile;
    case 306:
        profile.kind = SensorKind::Model306;
        profile.modelName = "TALVO 306";
        profile.commandArguments[21] = 1;
        profile.initialBaud = 38400;
        // The rate command's argument indexes this table, so for model 306 argument 1 selects
        // 38400. Argument 4 or above is rejected as a fault.
        profile.rateBauds = {19200, 38400, 57600, 57600};
        profile.sequenceModulus = 16;
        return profile;
    case 307:
        profile.kind = SensorKind::Biathlon;
        profile.modelName = "TALVO BIATHLON";
        // The table is replaced rather than extended, so codes 1, 2, 16 and 13 are unknown to this
        // model. fixedSampleRate lets a start command work without a period command.
        profile.commandArguments = {{8, 3}, {9, 0}, {6, 0}, {5, 1}}; // Start, stop, state reset, light a target.
        profile.initialBaud = 57600;
        profile.rateBauds = {57600, 57600, 57600, 57600};
        profile.sequenceModulus = 32;
        profile.fixedSampleRate = 100;
        return profile;
    default:
        // Unknown model codes give no profile, which create reports as E_INVALIDARG.
        return std::nullopt;
    }
}

} // namespace sensorsim
