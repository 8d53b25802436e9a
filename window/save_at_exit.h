#pragma once

class Quendal_Puzzle;

// When the connection to the X server breaks (the server ends, the window is killed, a
// forwarded display drops), Qt ends the program with exit() from inside the event loop, and the
// window never unloads. While an instance of this class lives, such an end saves the game,
// unless the window has unloaded and saved it already. The save reads only the window's board
// and arrow mode: at that point no Qt GUI object may be used.
class SaveAtExit {
  public:
    explicit SaveAtExit(const Quendal_Puzzle& window);
    // An ordinary end leaves main(): the window has saved the game, and goes.
    ~SaveAtExit();
    SaveAtExit(const SaveAtExit&) = delete;
    SaveAtExit& operator=(const SaveAtExit&) = delete;
};
