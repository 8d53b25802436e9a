/*
 * Starts a private Xvfb server in a forked child and learns its display number through a pipe,
 * then drives it with xdotool and other X programs run through the shell with DISPLAY set to that
 * server. The constructor either gets a display number or stops the child and throws. Window
 * lookups, geometry and pointer queries all go through Xdotool and read its shell-style output.
 * Stop, which the destructor also calls, kills the server and reaps it.
 */
#include "virtual_screen.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

VirtualScreen::VirtualScreen() {
    // Xvfb picks a free display number itself and writes it to the pipe once it takes clients.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("no pipe");
    }
    // The child inherits the write end under this same descriptor number, so the number can be
    // passed as text to -displayfd.
    const std::string numberFile = std::to_string(pipeEnds[1]);
    server_ = ::fork();
    if (server_ == 0) {
        ::close(pipeEnds[0]);
        // All three standard streams of the server go to /dev/null.
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        // Without -noreset the server resets whenever its last client leaves, and a client that
        // connects meanwhile can be turned away.
        ::execlp("Xvfb", "Xvfb", "-displayfd", numberFile.c_str(), "-nolisten", "tcp", "-noreset",
                 "-screen", "0", "1024x768x24", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string number;
    char c;
    // The parent closed its own write end first, so if Xvfb cannot be run and the child exits with
    // 127, read returns 0 instead of blocking forever.
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(pipeEnds[0]);
    // A failed fork leaves server_ negative, so Stop does nothing. An empty number means the child
    // is stopped and reaped before the throw.
    if (server_ < 0 || number.empty()) {
        Stop();
        throw std::runtime_error("Xvfb did not start");
    }
    // For example, "12" read from the pipe becomes ":12".
    display_ = ":" + number;
}

VirtualScreen::~VirtualScreen() {
    Stop();
}

// Resetting server_ to -1 makes a second call, such as the destructor's after an explicit Stop, do
// nothing.
void VirtualScreen::Stop() {
    if (server_ > 0) {
        ::kill(server_, SIGTERM);
        int status;
        ::waitpid(server_, &status, 0);
        server_ = -1;
    }
}

Launch VirtualScreen::ProgramLaunch() const {
    Launch launch;
    // QT_QPA_PLATFORM and WAYLAND_DISPLAY are given no value, while DISPLAY names this server.
    launch.environment = {{"QT_QPA_PLATFORM", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"DISPLAY", display_}};
    return launch;
}

std::optional<std::string> VirtualScreen::Xdotool(const std::string& arguments) const {
    // The arguments go unquoted into a shell command line. When timeout kills xdotool, the exit
    // status is nonzero, so the call yields nothing.
    const std::string command =
        "DISPLAY=" + display_ + " timeout 20 xdotool " + arguments + " 2>/dev/null";
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 256> block;
    while (const std::size_t got = std::fread(block.data(), 1, block.size(), output)) {
        text.append(block.data(), got);
    }
    const int status = ::pclose(output);
    // Text already read is dropped if xdotool was killed by a signal or exited nonzero.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> VirtualScreen::WaitForWindow(const std::string& title) const {
    // The title is anchored with ^ and $ to match exactly, and --sync makes xdotool wait until
    // such a window is visible.
    const auto found = Xdotool("search --sync --onlyvisible --limit 1 --name '^" + title + "$'");
    if (!found) {
        return std::nullopt;
    }
    std::istringstream lines(*found);
    std::string window;
    lines >> window;
    if (window.empty()) {
        return std::nullopt;
    }
    return window;
}

std::optional<std::pair<int, int>> VirtualScreen::Position(const std::string& window) const {
    const auto shell = Xdotool("getwindowgeometry --shell " + window);
    if (!shell) {
        return std::nullopt;
    }
    std::istringstream lines(*shell);
    std::string line;
    std::optional<int> x, y;
    while (std::getline(lines, line)) {
        // A prefix test. std::stoi throws if no number follows "X=" or "Y=".
        if (line.rfind("X=", 0) == 0) {
            x = std::stoi(line.substr(2));
        } else if (line.rfind("Y=", 0) == 0) {
            y = std::stoi(line.substr(2));
        }
    }
    if (!x || !y) {
        return std::nullopt;
    }
    return std::pair{*x, *y};
}

std::optional<std::string> VirtualScreen::TopWindowAt(int x, int y) const {
    // One xdotool run moves the pointer and then reports what lies under it, including a WINDOW=
    // line.
    const auto shell = Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) +
                               " getmouselocation --shell");
    if (!shell) {
        return std::nullopt;
    }
    std::istringstream lines(*shell);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("WINDOW=", 0) == 0) {
            return line.substr(7);
        }
    }
    return std::nullopt;
}

void VirtualScreen::StartClient(const std::string& commandLine) const {
    // The trailing & makes the shell return at once, so the program's exit status is never seen.
    const std::string command = "DISPLAY=" + display_ + " " + commandLine + " >/dev/null 2>&1 &";
    [[maybe_unused]] const int status = std::system(command.c_str());
}
