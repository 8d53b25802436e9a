#pragma once

#include <functional>

// When the connection to the X server breaks (the server ends, the window is killed, a
// forwarded display drops), Qt ends the program with exit() from inside the event loop, and the
// window never unloads. While an instance of this class lives, such an end runs `save`, once.
// At that point no Qt GUI object may be used: `save` may only read plain data and write files.
class SaveAtExit {
  public:
    explicit SaveAtExit(std::function<void()> save);
    // An ordinary end leaves main(): the window has unloaded and saved the game itself.
    ~SaveAtExit();
    SaveAtExit(const SaveAtExit&) = delete;
    SaveAtExit& operator=(const SaveAtExit&) = delete;
};
