// The real program on an X display, with and without a session bus: where a bus runs, the
// program's accessibility bridge connects to it; where none runs, the program starts none and
// leaves nothing running behind it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "running_program.h"
#include "virtual_screen.h"

namespace {

using namespace std::chrono_literals;

// What a shell command prints.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 512> chunk;
        while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) {
            text.append(chunk.data(), n);
        }
        ::pclose(pipe);
    }
    return text;
}

// A child process started with its standard output read until it closes; ended on destruction.
class Helper {
  public:
    // Runs `command` under sh, which prints and forks away what it starts.
    explicit Helper(const std::string& command) : output_(Output(command)) {}
    ~Helper() {
        for (pid_t pid : pids_) {
            ::kill(pid, SIGTERM);
        }
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    const std::string& Printed() const { return output_; }
    void EndOnDestruction(pid_t pid) { pids_.push_back(pid); }

  private:
    std::string output_;
    std::vector<pid_t> pids_;
};

// The value after `key` and a separator on the line that starts with it, as dbus-daemon and
// dbus-launch print them.
std::string ValueAfter(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
    }
    return {};
}

// The process ids of the clients of the bus at `address`.
std::vector<pid_t> BusClients(const std::string& address) {
    const auto ask = [&address](const std::string& call) {
        return Output("dbus-send --bus='" + address +
                      "' --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                      "org.freedesktop.DBus." +
                      call + " 2>/dev/null");
    };
    std::vector<pid_t> pids;
    std::istringstream names(ask("ListNames"));
    for (std::string word; names >> word;) {
        if (word.rfind("\":", 0) == 0) {
            const std::string name = word.substr(1, word.size() - 2);
            const std::string reply = ask("GetConnectionUnixProcessID string:" + name);
            const std::string value = ValueAfter(reply.substr(reply.find('\n') + 1), "   uint32 ");
            if (!value.empty()) {
                pids.push_back(static_cast<pid_t>(std::stol(value)));
            }
        }
    }
    return pids;
}

bool ConnectsWithin(const std::string& address, pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        for (pid_t client : BusClients(address)) {
            if (client == pid) {
                return true;
            }
        }
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// The processes other than `except` whose environment holds this HOME: what a run left behind.
std::vector<pid_t> ProcessesOf(const TemporaryHome& home, pid_t except) {
    std::vector<pid_t> pids;
    const std::string setting = "HOME=" + home.Path().string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos ||
            std::stol(name) == except) {
            continue;
        }
        std::ifstream environ(entry.path() / "environ");
        for (std::string variable; std::getline(environ, variable, '\0');) {
            if (variable == setting) {
                pids.push_back(static_cast<pid_t>(std::stol(name)));
            }
        }
    }
    return pids;
}

class SessionBus : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(runtime_, home_.Path());
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        launch_ = screen_.ProgramLaunch();
        launch_.environment["XDG_RUNTIME_DIR"] = runtime_.string();
        launch_.environment["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
    }

    // Ends the program the ordinary way.
    static void End(RunningProgram& program) {
        program.Send(SIGTERM);
        EXPECT_TRUE(program.WaitForEnd(20s).has_value()) << "the program did not end";
    }

    VirtualScreen screen_;
    TemporaryHome home_;
    std::filesystem::path runtime_ = home_.Path() / "runtime";
    Launch launch_;
};

TEST_F(SessionBus, WhereNoneRunsTheProgramStartsNone) {
    RunningProgram program(home_, launch_);
    ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();
    // A bus started for it would outlive the program: look once it has ended.
    std::this_thread::sleep_for(500ms);
    End(program);
    std::this_thread::sleep_for(500ms);
    const std::vector<pid_t> left = ProcessesOf(home_, program.Pid());
    for (pid_t pid : left) {
        ::kill(pid, SIGTERM);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " processes were left running";
    EXPECT_EQ(program.StandardError(), "");
}

// A bus named in the environment, or listening at the user's runtime folder.
TEST_F(SessionBus, TheProgramConnectsToARunningBus) {
    for (const bool inRuntimeFolder : {false, true}) {
        SCOPED_TRACE(inRuntimeFolder ? "at $XDG_RUNTIME_DIR/bus" : "in the environment");
        const std::string socket = (runtime_ / "bus").string();
        Helper bus("dbus-daemon --session --fork --nosyslog --print-pid=1 --address=unix:path='" +
                   socket + "'");
        ASSERT_FALSE(bus.Printed().empty()) << "dbus-daemon did not start";
        bus.EndOnDestruction(static_cast<pid_t>(std::stol(bus.Printed())));
        const std::string address = "unix:path=" + socket;
        Launch launch = launch_;
        if (!inRuntimeFolder) {
            launch.environment["DBUS_SESSION_BUS_ADDRESS"] = address;
        }
        RunningProgram program(home_, launch);
        ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();
        EXPECT_TRUE(ConnectsWithin(address, program.Pid(), 20s));
        End(program);
    }
}

// A bus that an earlier dbus-launch registered on the display is the one libdbus finds there.
TEST_F(SessionBus, TheProgramConnectsToABusRegisteredOnTheDisplay) {
    if (Output("command -v dbus-launch").empty()) {
        GTEST_SKIP() << "dbus-launch is not installed";
    }
    const std::string machine = Output(
        "cat /var/lib/dbus/machine-id /etc/machine-id 2>/dev/null"
        " | head -n1 | tr -d '\\n'");
    Helper launcher("DISPLAY=" + screen_.Display() + " dbus-launch --autolaunch=" + machine);
    const std::string address = ValueAfter(launcher.Printed(), "DBUS_SESSION_BUS_ADDRESS=");
    const std::string busPid = ValueAfter(launcher.Printed(), "DBUS_SESSION_BUS_PID=");
    ASSERT_FALSE(address.empty() || busPid.empty()) << launcher.Printed();
    launcher.EndOnDestruction(static_cast<pid_t>(std::stol(busPid)));

    RunningProgram program(home_, launch_);
    ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();
    EXPECT_TRUE(ConnectsWithin(address, program.Pid(), 20s));
    End(program);
}

}  // namespace
