/*
 * Checks that VirtualKeyOf names only the keys the rules test, and that it names them in the right
 * way. Digits keep their character codes unless the keypad flag is set, and other modifiers do not
 * change them. The keypad's Enter and arrow keys map like the main ones. The + and - keys count
 * only on the keypad.
 */
#include "talvodesk/views/VirtualKey.h"

#include "talvodesk/core/frame/VirtualKeys.h"

#include <gtest/gtest.h>

namespace talvodesk {
namespace {

TEST(VirtualKeyTest, NamesTheKeysTheRulesTestAndNoOthers)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t expected;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // Control on a digit changes nothing, while the keypad flag on a digit moves it into the
    // numpad range.
    for (const Case& c : {
             Case{Qt::Key_0, none, '0'},
             Case{Qt::Key_9, Qt::ControlModifier, '9'},
             Case{Qt::Key_0, keypad, kKeyNumpad0},
             Case{Qt::Key_7, keypad, kKeyNumpad0 + 7},
             Case{Qt::Key_A, none, 'A'},
             Case{Qt::Key_Z, none, 'Z'},
             Case{Qt::Key_Return, none, kKeyEnter},
             Case{Qt::Key_Enter, keypad, kKeyEnter},
             Case{Qt::Key_Escape, none, kKeyEscape},
             Case{Qt::Key_Space, none, kKeySpace},
             Case{Qt::Key_PageUp, none, kKeyPageUp},
             Case{Qt::Key_PageDown, none, kKeyPageDown},
             Case{Qt::Key_Home, none, kKeyHome},
             Case{Qt::Key_End, none, kKeyEnd},
             Case{Qt::Key_Left, none, kKeyLeft},
             Case{Qt::Key_Up, none, kKeyUp},
             Case{Qt::Key_Right, none, kKeyRight},
             Case{Qt::Key_Down, keypad, kKeyDown},
             Case{Qt::Key_Plus, keypad, kKeyAdd},
             Case{Qt::Key_Minus, keypad, kKeySubtract},
             // Only the keypad's + and - change the sensitivity.
             Case{Qt::Key_Plus, none, 0},
             Case{Qt::Key_Minus, none, 0},
             Case{Qt::Key_F1, none, 0},
             Case{Qt::Key_Tab, none, 0},
         }) {
        SCOPED_TRACE(c.qtKey);
        // The modifiers are given with the event, since VirtualKeyOf reads them from it.
        const QKeyEvent key(QEvent::KeyPress, c.qtKey, c.modifiers);
        EXPECT_EQ(VirtualKeyOf(key), c.expected);
    }
}

} // namespace
} // namespace talvodesk
