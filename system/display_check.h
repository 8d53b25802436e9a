#pragma once

// Qt ends the program with an abort, and a hint to reinstall it, when it cannot open the display.
// Between these two calls, made around the construction of the application object, that failure
// instead prints one line that names the display and ends the program with status 1. Qt's own
// messages of that time are held back and printed once the display is open.
namespace display_check {

void BeforeOpeningDisplay();
void DisplayOpened();

}  // namespace display_check
