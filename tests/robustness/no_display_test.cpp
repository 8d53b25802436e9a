// Without a display the program says so in one line and ends with status 1: no abort, no core
// file, no hint to reinstall, and nothing written to the home folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "running_program.h"

namespace {

using namespace std::chrono_literals;

struct MissingDisplay {
    const char* name;
    // The value of DISPLAY, or nothing to leave it unset; "dead" names a server that has ended.
    std::optional<std::string> display;
    const char* message;
};

void PrintTo(const MissingDisplay& missing, std::ostream* out) {
    *out << missing.name;
}

// A display on which no server listens, as after its server ended. Far above the numbers that
// the tests' own servers take (the lowest free ones), so that none of them starts there while
// this test runs; a server leaves its lock file and its socket while it runs.
std::string DisplayOfAnEndedServer() {
    for (int number = 900; number < 1000; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X" + n + "-lock") &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + n)) {
            return ":" + n;
        }
    }
    return ":999";
}

class NoDisplay : public ::testing::TestWithParam<MissingDisplay> {};

TEST_P(NoDisplay, EndsWithOneLineNamingTheDisplay) {
    std::optional<std::string> display = GetParam().display;
    if (display == "dead") {
        display = DisplayOfAnEndedServer();
    }
    std::string message = GetParam().message;
    if (display) {
        message += "\"" + *display + "\"";
    }
    TemporaryHome home;
    Launch launch;
    launch.environment = {
        {"QT_QPA_PLATFORM", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"DISPLAY", display}};
    RunningProgram program(home, launch);

    const auto status = program.WaitForEnd(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1)
        << DescribeWaitStatus(*status) << '\n'
        << program.StandardError();
    EXPECT_EQ(program.StandardError(), "Quendal-Puzzle: " + message + "\n");
    EXPECT_EQ(home.Entries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Displays, NoDisplay,
    ::testing::Values(MissingDisplay{"Unset", std::nullopt, "no display: DISPLAY is not set"},
                      MissingDisplay{"DeadServer", "dead", "cannot open the display "},
                      MissingDisplay{"Garbage", "not a display::", "cannot open the display "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
