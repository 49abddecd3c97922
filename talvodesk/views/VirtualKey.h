#pragma once

#include <QKeyEvent>

#include <cstdint>

namespace talvodesk {

/// The virtual-key code the key rules know a key by: letters, digits, Enter, Escape, the navigation keys (arrows,
/// pages, Home, End, Space) and the keypad's digits, + and -; 0 for any other key.
std::uint32_t VirtualKeyOf(const QKeyEvent& key);

} // namespace talvodesk
