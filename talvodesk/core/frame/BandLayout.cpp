/*
 * Saves the order, row breaks and widths of the frame's bar bands to a registry key, one DWORD per
 * band, and restores them from it. SaveBandLayout stores each band with its position in the
 * vector. RestoreBandLayout looks the values up by band identifier, starting at kFirstBandId.
 */
#include "talvodesk/core/frame/BandLayout.h"

#include "talvodesk/core/options/Settings.h"

#include "platform/registry/Key.h"

#include <algorithm>
#include <string>

namespace talvodesk {

namespace {

// Decimal digits are ASCII, so widening each char keeps the text: 0xEB00 becomes u"60160".
std::u16string valueName(std::uint32_t id)
{
    const std::string digits = std::to_string(id);
    return std::u16string(digits.begin(), digits.end());
}

constexpr std::uint32_t kBreakBit = 1U << 16;

} // namespace

std::uint32_t EncodeBand(std::uint32_t index, const Band& band)
{
    // Example: a band at index 2 with a break and width 150 gives (2 << 24) | 0x10000 | 150 =
    // 0x02010096.
    return ((index & 0xFF) << 24) | (band.breakBefore ? kBreakBit : 0) | band.width;
}

platform::Status SaveBandLayout(const platform::registry::Key& key, const std::vector<Band>& bands)
{
    SettingsWrites writes;
    for (std::uint32_t i = 0; i < bands.size(); ++i) {
        writes.note(key.setDword(valueName(bands[i].id), EncodeBand(i, bands[i])));
    }
    return writes.status();
}

void RestoreBandLayout(const platform::registry::Key& key, std::vector<Band>& bands)
{
    for (std::uint32_t i = 0; i < bands.size(); ++i) {
        const std::uint32_t id = kFirstBandId + i;
        const auto value = key.dword(valueName(id));
        if (!value) {
            continue;
        }
        // The band is searched by identifier each time because earlier moves have already
        // reordered the vector.
        const auto band = std::find_if(bands.begin(), bands.end(), [id](const Band& b) { return b.id == id; });
        if (band == bands.end()) {
            continue;
        }
        Band moved = *band;
        moved.breakBefore = (*value & kBreakBit) != 0;
        moved.width = *value & 0xFFFF;
        // A stored index past the end is clamped to the last slot. size() - 1 cannot wrap, because
        // the loop only runs when there is at least one band.
        const std::size_t target = std::min<std::size_t>(*value >> 24, bands.size() - 1);
        bands.erase(band);
        bands.insert(bands.begin() + static_cast<std::ptrdiff_t>(target), moved);
    }
}

} // namespace talvodesk
