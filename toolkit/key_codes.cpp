/*
 * Translates Qt key codes, mouse buttons and keyboard modifiers into the small numbers the
 * surface's event handlers take, each mapping done by a stateless function.
 */
#include "key_codes.h"

namespace key_codes {

short FromQtKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kEnter;
        case Qt::Key_Left:
            return kLeft;
        case Qt::Key_Up:
            return kUp;
        case Qt::Key_Right:
            return kRight;
        case Qt::Key_Down:
            return kDown;
        case Qt::Key_Escape:
            // Escape and Space get their desktop codes too, though no named constant covers them.
            return 27;
        case Qt::Key_Space:
            return 32;
        default:
            break;
    }
    // Qt numbers these keys by their ASCII capitals and digits, so Qt::Key_A passes through as 65.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<short>(key);
    }
    return 0;
}

short ButtonMask(Qt::MouseButtons buttons) {
    // Buttons other than these three add nothing; left and middle held together give 1 | 4 = 5.
    return static_cast<short>((buttons.testFlag(Qt::LeftButton) ? 1 : 0) |
                              (buttons.testFlag(Qt::RightButton) ? 2 : 0) |
                              (buttons.testFlag(Qt::MiddleButton) ? 4 : 0));
}

// Only Shift, Ctrl and Alt count; Ctrl+Alt gives 6.
short ShiftMask(Qt::KeyboardModifiers modifiers) {
    return static_cast<short>((modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
                              (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
                              (modifiers.testFlag(Qt::AltModifier) ? 4 : 0));
}

}  // namespace key_codes
