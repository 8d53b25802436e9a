// A program killed in the middle of saving leaves the last good game in place, and the next run
// starts from it, removes the half-written file and saves as usual.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <optional>
#include <thread>

#include "puzzle/saved_game.h"
#include "running_program.h"

namespace {

using namespace std::chrono_literals;

TEST(CrashWhileSaving, LeavesTheLastGoodGameAndTheNextRunGoesOn) {
    puzzle::TileGrid board = puzzle::SolvedBoard();
    std::swap(board.at(5, 5), board.at(1, 3));
    const std::string lastGood = puzzle::FormatSavedGame(board, +1);
    TemporaryHome home;
    WriteFile(home.SavedGame(), lastGood);
    // The killed save leaves its half-written file beside the game (and the lock file of a copy
    // that did not end by itself).
    const auto halfWrittenFile = [&home]() -> std::optional<std::string> {
        for (const std::string& name : home.Entries()) {
            if (name != "Puzzleorder" && name != ".Puzzleorder.lock") {
                return name;
            }
        }
        return std::nullopt;
    };
    for (int attempt = 0; attempt < 10 && !halfWrittenFile(); ++attempt) {
        RunningProgram program(home);
        ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();
        // Standard error is a file too: a start that still writes Qt's warnings when the limit
        // comes dies there, before it saves. Such a run is tried again, a little later each time.
        std::this_thread::sleep_for(attempt * 200ms);
        // From now on no file of the program may grow beyond 50 bytes, and the signal for that
        // kills it: the save of 104 bytes dies half-way through writing its new file, before
        // that file could take the place of the last good one.
        const rlimit fiftyBytes{50, 50};
        ASSERT_EQ(::prlimit(program.Pid(), RLIMIT_FSIZE, &fiftyBytes, nullptr), 0);
        program.Send(SIGTERM);
        const auto status = program.WaitForEnd(20s);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGXFSZ)
            << "not killed by the file size limit: " << DescribeWaitStatus(*status);
        ASSERT_EQ(ReadFile(home.SavedGame()), lastGood);
    }
    const auto halfWritten = halfWrittenFile();
    ASSERT_TRUE(halfWritten.has_value()) << "no run was killed while saving";
    EXPECT_EQ(ReadFile(home.Path() / *halfWritten).value_or("").size(), 50u);

    // The next run starts from the last good game and saves as usual.
    RunningProgram program(home);
    ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();
    program.Send(SIGTERM);
    EXPECT_EQ(program.FaultInEnding(20s), "");
    EXPECT_EQ(ReadFile(home.SavedGame()), puzzle::FormatSavedGame(board, -1));
    // The half-written file of the killed save is gone with the next start.
    EXPECT_EQ(home.Entries(), std::vector<std::string>{"Puzzleorder"});
}

}  // namespace
