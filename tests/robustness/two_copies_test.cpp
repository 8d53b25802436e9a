// Two copies of the game with one home folder would each save their own game over the other's.
// A second start shows the running copy and ends; once a copy has ended, however it ended, the
// next start plays as usual. The home folder's name is taken as bytes, which need not be UTF-8.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>

#include "puzzle/saved_game.h"
#include "running_program.h"
#include "virtual_screen.h"

namespace {

using namespace std::chrono_literals;

struct HomeName {
    const char* name;
    std::string folder;
};

void PrintTo(const HomeName& home, std::ostream* out) {
    *out << home.name;
}

std::vector<std::string> EntriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class TwoCopies : public ::testing::TestWithParam<HomeName> {
  protected:
    TwoCopies() : folder_(home_.Path() / GetParam().folder) {
        std::filesystem::create_directory(folder_);
        launch_.environment["HOME"] = folder_.string();
    }

    TemporaryHome home_;
    std::filesystem::path folder_;
    Launch launch_;
};

TEST_P(TwoCopies, ASecondStartShowsTheFirstAndLeavesItsGameAlone) {
    puzzle::TileGrid board = puzzle::SolvedBoard();
    std::swap(board.at(5, 5), board.at(3, 1));
    const std::string saved = puzzle::FormatSavedGame(board, +1);
    WriteFile(folder_ / "Puzzleorder", saved);
    RunningProgram first(home_, launch_);
    ASSERT_TRUE(first.WaitUntilReady()) << first.StandardError();
    // As if the first copy were in the middle of saving: what it writes is not a leftover.
    WriteFile(folder_ / "Puzzleorder.quendal-save-Ab12Cd34Ef", "half a game");
    const std::vector<std::string> entries = EntriesOf(folder_);

    RunningProgram second(home_, launch_);
    EXPECT_EQ(second.FaultInEnding(30s), "");
    EXPECT_FALSE(first.WaitForEnd(0s).has_value()) << "the first copy ended";
    EXPECT_EQ(EntriesOf(folder_), entries);
    EXPECT_EQ(ReadFile(folder_ / "Puzzleorder"), saved);

    first.Send(SIGTERM);
    EXPECT_EQ(first.FaultInEnding(20s), "");
}

TEST_P(TwoCopies, AStartAfterTheLastCopyEndedPlaysAsUsual) {
    // Killed, a copy leaves its lock file behind; quitting, it removes it.
    for (const int ending : {SIGKILL, SIGTERM, SIGTERM}) {
        SCOPED_TRACE(std::string("the copy before ended by SIG") + ::sigabbrev_np(ending));
        RunningProgram program(home_, launch_);
        ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();
        EXPECT_FALSE(program.WaitForEnd(1s).has_value()) << program.StandardError();
        program.Send(ending);
        if (ending == SIGTERM) {
            EXPECT_EQ(program.FaultInEnding(20s), "");
        } else {
            ASSERT_TRUE(program.WaitForEnd(20s).has_value()) << "the program did not end";
        }
    }
    const std::vector<std::string> entries = EntriesOf(folder_);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), ".Puzzleorder.lock"), 0);
}

INSTANTIATE_TEST_SUITE_P(Homes, TwoCopies,
                         ::testing::Values(HomeName{"Plain", "home"},
                                           HomeName{"NotUtf8", "h\xf6me-\xff\xfe"}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a real screen the second start brings the first copy's window up from under another one.
TEST(TwoCopiesOnAScreen, TheSecondStartBringsTheFirstWindowToTheFront) {
    TemporaryHome home;
    VirtualScreen screen;
    RunningProgram first(home, screen.ProgramLaunch());
    const auto window = screen.WaitForWindow("Quendal-Puzzle");
    ASSERT_TRUE(window) << "no window\n" << first.StandardError();
    // The middle of the screen, where the game's window stands, then lies under a window that
    // covers nearly the whole screen.
    const auto topAtMiddle = [&screen] { return screen.TopWindowAt(512, 384); };
    ASSERT_EQ(topAtMiddle(), window);
    screen.StartClient("xmessage -geometry 1000x740+0+0 a window that covers the game");
    ASSERT_TRUE(PollUntil([&] { return topAtMiddle() != window; }))
        << "the game's window was not covered";

    RunningProgram second(home, screen.ProgramLaunch());
    EXPECT_EQ(second.FaultInEnding(30s), "");
    EXPECT_TRUE(PollUntil([&] { return topAtMiddle() == window; }))
        << "the game's window stays covered";
}

}  // namespace
