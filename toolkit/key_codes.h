#pragma once

#include <Qt>

// The key codes that the handlers know, as the Windows desktop numbers them.
namespace key_codes {

inline constexpr short kEnter = 13;
inline constexpr short kLeft = 37;
inline constexpr short kUp = 38;
inline constexpr short kRight = 39;
inline constexpr short kDown = 40;

// The code of a Qt key: the five above, letters and digits as their capitals and digits, and 0
// for any key that the handlers need not tell apart.
short FromQtKey(int key);

short ButtonMask(Qt::MouseButtons buttons);
short ShiftMask(Qt::KeyboardModifiers modifiers);

}  // namespace key_codes
