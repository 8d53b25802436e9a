// SIGTERM, SIGINT and SIGHUP end the real program the ordinary way: the window unloads, the
// game is saved, and the program exits normally. A signal that the program was started with
// ignored, as nohup leaves SIGHUP, stays ignored.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>

#include "puzzle/saved_game.h"
#include "running_program.h"

namespace {

using namespace std::chrono_literals;

// A game whose black tile stands in cell (4, 1), saved with the arrow mode +1: every start
// takes -1, so a file that reads "-1" afterwards was written anew from the board.
puzzle::TileGrid MixedBoard() {
    puzzle::TileGrid board = puzzle::SolvedBoard();
    std::swap(board.at(5, 5), board.at(4, 1));
    std::swap(board.at(2, 3), board.at(3, 2));
    return board;
}

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
    return std::string("SIG") + ::sigabbrev_np(info.param);
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, EndsTheProgramNormallyAndSavesTheBoard) {
    TemporaryHome home;
    WriteFile(home.SavedGame(), puzzle::FormatSavedGame(MixedBoard(), +1));
    RunningProgram program(home);
    ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();

    program.Send(GetParam());
    const auto status = program.WaitForEnd(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << DescribeWaitStatus(*status) << '\n'
        << program.StandardError();
    EXPECT_EQ(ReadFile(home.SavedGame()), puzzle::FormatSavedGame(MixedBoard(), -1));
    EXPECT_EQ(home.Entries(), std::vector<std::string>{"Puzzleorder"});
    EXPECT_EQ(program.StandardError().find("Puzzleorder"), std::string::npos)
        << program.StandardError();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         SignalName);

class SignalIgnoredAtStart : public ::testing::TestWithParam<int> {};

TEST_P(SignalIgnoredAtStart, StaysIgnored) {
    TemporaryHome home;
    Launch launch;
    launch.ignored = {GetParam()};
    RunningProgram program(home, launch);
    ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();
    EXPECT_TRUE(program.Ignores(GetParam()));
    EXPECT_FALSE(program.Catches(GetParam()));

    program.Send(GetParam());
    EXPECT_FALSE(program.WaitForEnd(1s).has_value()) << "the ignored signal ended the program";
    program.Send(SIGTERM);
    const auto status = program.WaitForEnd(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeWaitStatus(*status);
    EXPECT_EQ(ReadFile(home.SavedGame()), puzzle::FormatSavedGame(puzzle::SolvedBoard(), -1));
}

// nohup leaves SIGHUP ignored; a shell leaves SIGINT ignored for a job it starts in the
// background.
INSTANTIATE_TEST_SUITE_P(Signals, SignalIgnoredAtStart, ::testing::Values(SIGHUP, SIGINT),
                         SignalName);

}  // namespace
