#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "running_program.h"

// A private X server (Xvfb) of 1024 × 768 pixels for one test, and xdotool to act on it.
class VirtualScreen {
  public:
    VirtualScreen();
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // The value of DISPLAY that names the server, such as ":12".
    const std::string& Display() const { return display_; }
    // Ends the server and waits until it is gone.
    void Stop();
    // How the game is started on this screen instead of the offscreen platform.
    Launch ProgramLaunch() const;

    // Runs xdotool with these arguments on the server; its standard output, or nothing when it
    // failed or did not end within 20 seconds.
    std::optional<std::string> Xdotool(const std::string& arguments) const;
    // The id of the visible window of that exact title, once it is mapped; nothing if none
    // appeared within 20 seconds.
    std::optional<std::string> WaitForWindow(const std::string& title) const;
    // The top-left corner of a window on the screen.
    std::optional<std::pair<int, int>> Position(const std::string& window) const;

    // The id of the topmost window at that point of the screen; the pointer moves there.
    std::optional<std::string> TopWindowAt(int x, int y) const;
    // Starts an X program on the server in the background; it ends with the server.
    void StartClient(const std::string& commandLine) const;

  private:
    pid_t server_ = -1;
    std::string display_;
};
