/*
 * Starts the puzzle program as a child process with a home folder, environment and signal setup of
 * the test's choosing, and watches it from outside. The constructor builds every string and opens
 * every descriptor before the fork, so the child only redirects its standard streams, resets
 * signals and limits, may change user, and executes the program. Signal state is read from the
 * masks in /proc/<pid>/status. Once the program is reaped its wait status is kept in status_, so
 * later waits return it again and the destructor neither kills nor waits a second time.
 */
#include "running_program.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// mkdtemp and mkstemp replace the trailing XXXXXX in place in name's buffer, so the returned path
// is the one actually created; a file's descriptor is closed at once because only its name is
// needed, and the child opens it later by that name.
std::filesystem::path MakeTemporary(const char* pattern, bool directory) {
    std::string name = (std::filesystem::temp_directory_path() / pattern).string();
    if (directory) {
        if (::mkdtemp(name.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
    } else {
        const int descriptor = ::mkstemp(name.data());
        if (descriptor < 0) {
            throw std::runtime_error("no temporary file");
        }
        ::close(descriptor);
    }
    return name;
}

}  // namespace

TemporaryHome::TemporaryHome() : path_(MakeTemporary("quendal-home-XXXXXX", true)) {}

TemporaryHome::~TemporaryHome() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryHome::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no set order, so the names are sorted for tests to compare against
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

RunningProgram::RunningProgram(const TemporaryHome& home, const Launch& launch)
    : errors_(MakeTemporary("quendal-errors-XXXXXX", false)) {
    // Everything the child needs is made before the fork.
    std::map<std::string, std::optional<std::string>> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string setting = *variable;
        const std::size_t equals = setting.find('=');
        variables[setting.substr(0, equals)] = setting.substr(equals + 1);
    }
    // The inherited variables come first, then HOME and the offscreen platform, then the launch's
    // own, so a launch can override or remove even these two; a value of nothing is dropped when
    // the settings are built below.
    variables["HOME"] = home.Path().string();
    variables["QT_QPA_PLATFORM"] = "offscreen";
    for (const auto& [name, value] : launch.environment) {
        variables[name] = value;
    }
    std::vector<std::string> settings;
    for (const auto& [name, value] : variables) {
        if (value) {
            settings.push_back(name + "=" + *value);
        }
    }
    // These pointers point into the strings in settings, which must not change until execve has
    // copied them.
    std::vector<char*> environment;
    for (std::string& setting : settings) {
        environment.push_back(setting.data());
    }
    environment.push_back(nullptr);
    // O_CLOEXEC keeps these originals out of the program; the copies dup2 makes on 0, 1 and 2 do
    // not inherit the flag, so only those stay open.
    const int errors = ::open(errors_.c_str(), O_WRONLY | O_CLOEXEC);
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    char program[] = PUZZLE_PROGRAM;
    char* arguments[] = {program, nullptr};
    const std::vector<int>& ignored = launch.ignored;
    std::optional<gid_t> group;
    // The group is the user's primary group, or the user id itself when no password entry exists;
    // it is looked up before the fork.
    if (launch.user) {
        const passwd* user = ::getpwuid(*launch.user);
        group = user != nullptr ? user->pw_gid : *launch.user;
    }

    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        // Ignored signals and the signal mask carry over through fork and execve, so every signal
        // is set explicitly to the launch's choice rather than the test's.
        for (int number = 1; number < NSIG; ++number) {
            const bool ignore = std::find(ignored.begin(), ignored.end(), number) != ignored.end();
            action.sa_handler = ignore ? SIG_IGN : SIG_DFL;
            ::sigaction(number, &action, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A zero core limit means a crash leaves no core file in the home folder or elsewhere.
        const rlimit noCoreFiles{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCoreFiles);
        // Supplementary groups and the group are changed before the user, because after setuid the
        // process may no longer change them; 126 and 127 tell a failed change of user from a
        // failed execve.
        if (launch.user && (::setgroups(0, nullptr) != 0 || ::setgid(*group) != 0 ||
                            ::setuid(*launch.user) != 0)) {
            ::_exit(126);
        }
        ::execve(program, arguments, environment.data());
        ::_exit(127);
    }
    ::close(errors);
    ::close(nothing);
    if (pid_ < 0) {
        throw std::runtime_error("no child process");
    }
}

RunningProgram::~RunningProgram() {
    // No stored status means the child was never reaped: it is killed and waited for so no zombie
    // remains.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(errors_, ignored);
}

// A field's value is a hexadecimal mask in which bit n−1 stands for signal n, so SIGTERM (15) is
// bit 14; 0 comes back when the process or the field is gone.
unsigned long long RunningProgram::SignalMask(const char* field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stoull(line.substr(std::strlen(field)), nullptr, 16);
        }
    }
    return 0;
}

bool RunningProgram::Catches(int signal) const {
    return (SignalMask("SigCgt:") >> (signal - 1)) & 1;
}

bool RunningProgram::Ignores(int signal) const {
    return (SignalMask("SigIgn:") >> (signal - 1)) & 1;
}

bool RunningProgram::WaitUntilReady() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        int status;
        // Reaping an early exit here stores its status, so a later WaitForEnd still reports how it
        // ended.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            return false;
        }
        if (Catches(SIGTERM)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void RunningProgram::Send(int signal) const {
    ::kill(pid_, signal);
}

bool RunningProgram::Pending(int signal) const {
    // ShdPnd holds signals pending for the whole process and SigPnd those for its main thread;
    // either one counts.
    return ((SignalMask("ShdPnd:") | SignalMask("SigPnd:")) >> (signal - 1)) & 1;
}

std::optional<int> RunningProgram::WaitForEnd(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The loop body runs at least once, so a limit of zero still collects a status that is already
    // there.
    do {
        int status;
        if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
        }
        if (status_) {
            return status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

std::string RunningProgram::FaultInEnding(std::chrono::seconds limit) {
    const auto status = WaitForEnd(limit);
    if (!status) {
        return "the program did not end\n" + StandardError();
    }
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) {
        return {};
    }
    return DescribeWaitStatus(*status) + "\n" + StandardError();
}

std::string RunningProgram::StandardError() const {
    return ReadFile(errors_).value_or("");
}

bool PollUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string DescribeWaitStatus(int status) {
    if (WIFEXITED(status)) {
        return "exited with " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        // sigabbrev_np gives the name without its prefix, such as "TERM" for SIGTERM.
        return std::string("killed by ") + ::sigabbrev_np(WTERMSIG(status));
    }
    return "wait status " + std::to_string(status);
}
