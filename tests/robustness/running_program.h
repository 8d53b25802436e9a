#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A home folder of its own for one run of the program, removed afterwards.
class TemporaryHome {
  public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path SavedGame() const { return path_ / "Puzzleorder"; }
    // The names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const;

  private:
    std::filesystem::path path_;
};

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// How a run differs from the usual one.
struct Launch {
    // Signals that start out ignored, as `nohup` leaves SIGHUP; every other signal starts with
    // its default action.
    std::vector<int> ignored;
    // Variables set to a value, or removed where the value is nothing, after HOME and
    // QT_QPA_PLATFORM have been set.
    std::map<std::string, std::optional<std::string>> environment;
    // Runs the program as this user and its group instead of the test's own.
    std::optional<uid_t> user;
};

// The real program, started on the offscreen platform with `home` as its home folder and its
// standard error collected.
class RunningProgram {
  public:
    explicit RunningProgram(const TemporaryHome& home, const Launch& launch = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits until the program has set up its handling of SIGTERM, which it does before it
    // loads the game: a signal from then on is taken once the game is on the board. False when
    // that did not happen within a few seconds.
    bool WaitUntilReady();
    // True when the program handles the signal itself; false when it ignores it or leaves the
    // default action.
    bool Catches(int signal) const;
    bool Ignores(int signal) const;
    void Send(int signal) const;
    // True while a signal sent to the program waits to be taken.
    bool Pending(int signal) const;
    // The wait status once the program has ended, or nothing if it still runs after `limit`.
    std::optional<int> WaitForEnd(std::chrono::seconds limit);
    // Waits up to `limit` for the program to end: nothing when it exited with status 0,
    // otherwise how it ended, or that it did not, and its standard error.
    std::string FaultInEnding(std::chrono::seconds limit);
    std::string StandardError() const;

  private:
    unsigned long long SignalMask(const char* field) const;

    pid_t pid_ = -1;
    std::filesystem::path errors_;
    std::optional<int> status_;  // once the program has ended
};

// Checks the condition every few milliseconds until it holds: false if it still does not after
// `limit`.
bool PollUntil(const std::function<bool()>& condition,
               std::chrono::seconds limit = std::chrono::seconds(20));

// A readable account of a wait status for failure messages.
std::string DescribeWaitStatus(int status);
