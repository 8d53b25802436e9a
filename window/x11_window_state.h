#pragma once

class QWidget;

// What Qt offers no flag for on an X11 desktop. On any other platform these do nothing.
namespace x11_window_state {

// Asks the window manager, through _NET_WM_STATE_SKIP_TASKBAR, to keep the top-level window out
// of taskbars. Call it before the window is first shown: managers read the state when they map
// the window, and Qt keeps the states already set when it maps.
void KeepOutOfTaskbar(QWidget& window);

}  // namespace x11_window_state
