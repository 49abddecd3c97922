/*
 * Reads and writes the current user's settings in the registry: the root key and its subkeys, an F
 * coefficient kept two keys below a given root for each shooter and event, and dialog rectangles
 * stored as 16-byte binary values. Each function gives back nothing, false or the failing status
 * instead of a partial result, and the rectangle's load and save use the same byte layout.
 */
#include "talvodesk/core/options/Settings.h"

#include "talvodesk/core/options/internal/LittleEndian.h"

#include <string>

namespace talvodesk {

using platform::registry::Hive;
using platform::registry::Key;

namespace {

// Inclusive bounds for a loaded F coefficient: a stored 4 or 101 is ignored, while
// SaveFCoefficient writes any value.
constexpr std::uint32_t kMinFCoefficient = 5;
constexpr std::uint32_t kMaxFCoefficient = 100;

/// The shooter's key with the event's below it; an empty name would make the path name a key above them.
std::optional<Key> fCoefficientKey(const Key& root, std::u16string_view eventShortName, std::u16string_view shooterName)
{
    if (eventShortName.empty() || shooterName.empty()) {
        return std::nullopt;
    }
    // Loading uses this helper too, so just reading a coefficient creates the shooter's and the
    // event's keys when they are missing.
    auto shooter = root.createSubkey(shooterName);
    if (!shooter) {
        return std::nullopt;
    }
    auto event = shooter->createSubkey(eventShortName);
    if (!event) {
        return std::nullopt;
    }
    return std::move(*event);
}

} // namespace

std::optional<Key> OpenSettingsRoot()
{
    auto software = Key::open(Hive::CurrentUser, u"software");
    if (!software) {
        return std::nullopt;
    }
    auto root = software->createSubkey(u"Talvo\\Talvo Professional");
    if (!root) {
        return std::nullopt;
    }
    return std::move(*root);
}

std::optional<Key> OpenSettingsSubkey(std::u16string_view name)
{
    // Each call opens the root afresh, and only the subkey is handed back.
    const std::optional<Key> root = OpenSettingsRoot();
    if (!root) {
        return std::nullopt;
    }
    auto subkey = root->createSubkey(name);
    if (!subkey) {
        return std::nullopt;
    }
    return std::move(*subkey);
}

std::optional<std::uint32_t> LoadFCoefficient(const Key& root, std::u16string_view eventShortName,
                                              std::u16string_view shooterName)
{
    const std::optional<Key> key = fCoefficientKey(root, eventShortName, shooterName);
    if (!key) {
        return std::nullopt;
    }
    const auto value = key->dword(u"FCoefficient");
    if (!value || *value < kMinFCoefficient || *value > kMaxFCoefficient) {
        return std::nullopt;
    }
    return *value;
}

bool SaveFCoefficient(const Key& root, std::u16string_view eventShortName, std::u16string_view shooterName,
                      std::uint32_t value)
{
    const std::optional<Key> key = fCoefficientKey(root, eventShortName, shooterName);
    return key && key->setDword(u"FCoefficient", value);
}

std::optional<WindowRect> LoadWindowRect(const Key& root, std::u16string_view valueName)
{
    const auto value = root.value(valueName);
    // Exactly 16 bytes: a 12- or 20-byte value is refused rather than read in part.
    if (!value || value->type != REG_BINARY || value->data.size() != 16) {
        return std::nullopt;
    }
    const std::uint8_t* bytes = value->data.data();
    const WindowRect rect{internal::readI32(bytes), internal::readI32(bytes + 4), internal::readI32(bytes + 8),
                          internal::readI32(bytes + 12)};
    // A saved rectangle whose left and right are both 100 has no width and is refused, so the
    // system's placement is kept.
    if (rect.isEmpty()) {
        return std::nullopt;
    }
    return rect;
}

platform::Status SaveWindowRect(const Key& root, std::u16string_view valueName, const WindowRect& rect)
{
    std::vector<std::uint8_t> bytes;
    // Written as left, top, right, bottom to match the read offsets 0, 4, 8 and 12; the cast keeps
    // the bits, so -10 is stored as 0xFFFFFFF6. No emptiness check is made here, so an empty
    // rectangle is saved but then refused by LoadWindowRect.
    for (const std::int32_t side : {rect.left, rect.top, rect.right, rect.bottom}) {
        internal::appendU32(bytes, static_cast<std::uint32_t>(side));
    }
    return root.setValue(valueName, REG_BINARY, bytes);
}

} // namespace talvodesk
