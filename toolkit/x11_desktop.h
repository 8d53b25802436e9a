#pragma once

#include <optional>
#include <string>

class QWidget;

// What the X11 desktop offers beyond Qt's flags, through Qt's own connection to the display. On
// any other platform these do nothing and know nothing.
namespace x11_desktop {

// Asks the window manager, through _NET_WM_STATE_SKIP_TASKBAR, to keep the top-level window out
// of taskbars. Call it before the window is first shown: managers read the state when they map
// the window, and Qt keeps the states already set when it maps.
void KeepOutOfTaskbar(QWidget& window);

// Whether some client owns the named selection on the display, or nothing when there is no X11
// display or no answer. The name is looked up without being made, so a display on which the
// name was never used answers in one round trip.
std::optional<bool> SelectionOwned(const std::string& selection);

}  // namespace x11_desktop
