/*
 * Maps a Qt key event to the virtual-key code that the key rules use, or to 0 for a key they do
 * not test. Digits and letters are worked out from ranges of Qt key codes. Keypad digits and the
 * keypad's + and - are picked out by the keypad modifier. Every other key is found in a fixed
 * table.
 */
#include "talvodesk/views/VirtualKey.h"

#include "talvodesk/core/frame/VirtualKeys.h"

#include <array>
#include <utility>

namespace talvodesk {

namespace {

// A linear search over this table ignores modifiers, so the keypad's Enter and arrow keys map like
// the main ones; both Return and Enter give kKeyEnter.
constexpr std::array<std::pair<int, std::uint32_t>, 12> kNamedKeys{{
    {Qt::Key_Return, kKeyEnter},
    {Qt::Key_Enter, kKeyEnter},
    {Qt::Key_Escape, kKeyEscape},
    {Qt::Key_Space, kKeySpace},
    {Qt::Key_PageUp, kKeyPageUp},
    {Qt::Key_PageDown, kKeyPageDown},
    {Qt::Key_End, kKeyEnd},
    {Qt::Key_Home, kKeyHome},
    {Qt::Key_Left, kKeyLeft},
    {Qt::Key_Up, kKeyUp},
    {Qt::Key_Right, kKeyRight},
    {Qt::Key_Down, kKeyDown},
}};

} // namespace

std::uint32_t VirtualKeyOf(const QKeyEvent& key)
{
    const int code = key.key();
    const bool keypad = (key.modifiers() & Qt::KeypadModifier) != 0;
    // Qt's codes of digits and capital letters are their ASCII codes, as are the virtual keys'.
    if (code >= Qt::Key_0 && code <= Qt::Key_9) {
        // Qt::Key_7 with the keypad flag gives kKeyNumpad0 + 7; without it the code stays 0x37,
        // the character '7'.
        return static_cast<std::uint32_t>(keypad ? kKeyNumpad0 + (code - Qt::Key_0) : code);
    }
    // Letters keep their code whether or not the keypad flag or any other modifier is set.
    if (code >= Qt::Key_A && code <= Qt::Key_Z) {
        return static_cast<std::uint32_t>(code);
    }
    // Without the keypad flag, + and - fall through to the table, which lacks them, and so give 0.
    if (keypad && code == Qt::Key_Plus) {
        return kKeyAdd;
    }
    if (keypad && code == Qt::Key_Minus) {
        return kKeySubtract;
    }
    for (const auto& [qtKey, virtualKey] : kNamedKeys) {
        if (qtKey == code) {
            return virtualKey;
        }
    }
    return 0;
}

} // namespace talvodesk
