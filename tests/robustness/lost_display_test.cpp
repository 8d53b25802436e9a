// When the connection to the X server breaks, Qt ends the program from inside its event loop;
// the game the player had on the board must still be saved.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "puzzle/saved_game.h"
#include "running_program.h"
#include "virtual_screen.h"

namespace {

using namespace std::chrono_literals;

enum class Loss { WindowKilled, ServerEnded };

void PrintTo(Loss loss, std::ostream* out) {
    *out << (loss == Loss::WindowKilled ? "WindowKilled" : "ServerEnded");
}

std::string LossName(const ::testing::TestParamInfo<Loss>& info) {
    return ::testing::PrintToString(info.param);
}

// The middle of the tile in cell (column, row), in screen pixels: the surface starts two pixels
// above and left of the window, and cells are 122 pixels apart.
std::string CellMiddle(std::pair<int, int> window, int column, int row) {
    return std::to_string(window.first + 122 * (column - 1) + 60) + " " +
           std::to_string(window.second + 122 * (row - 1) + 60);
}

class LostDisplay : public ::testing::TestWithParam<Loss> {};

TEST_P(LostDisplay, SavesTheBoardAsItWasAfterTheLastSlide) {
    TemporaryHome home;
    VirtualScreen screen;
    RunningProgram program(home, screen.ProgramLaunch());
    const auto window = screen.WaitForWindow("Quendal-Puzzle");
    ASSERT_TRUE(window) << "no window\n" << program.StandardError();
    const auto place = screen.Position(*window);
    ASSERT_TRUE(place);

    // The click on the tile above the hole slides it down: the hole moves to (5, 4).
    ASSERT_TRUE(screen.Xdotool("mousemove " + CellMiddle(*place, 5, 4) + " click 1"));
    // Events are handled in order, and only a press on the hole drags the window: once the
    // window has moved, the slide has been made.
    ASSERT_TRUE(screen.Xdotool("mousedown 1 mousemove_relative 40 30"));
    ASSERT_TRUE(PollUntil([&] { return screen.Position(*window) != place; }))
        << "the slide or the drag did not happen";
    ASSERT_TRUE(screen.Xdotool("mouseup 1"));

    if (GetParam() == Loss::WindowKilled) {
        ASSERT_TRUE(screen.Xdotool("windowkill " + *window));
    } else {
        screen.Stop();
    }
    const auto status = program.WaitForEnd(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    // The display is gone, not quit by the player: the program ends with Qt's status 1.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1)
        << DescribeWaitStatus(*status) << '\n'
        << program.StandardError();
    puzzle::TileGrid slid = puzzle::SolvedBoard();
    std::swap(slid.at(5, 4), slid.at(5, 5));
    EXPECT_EQ(ReadFile(home.SavedGame()), puzzle::FormatSavedGame(slid, -1))
        << program.StandardError();
}

INSTANTIATE_TEST_SUITE_P(Ends, LostDisplay,
                         ::testing::Values(Loss::WindowKilled, Loss::ServerEnded), LossName);

}  // namespace
