// A burst of termination signals ends the program once: one save, status 0, never a hang. The
// burst comes while the program waits for the player, or while it is still starting (loading a
// large picture).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <thread>

#include "puzzle/saved_game.h"
#include "running_program.h"

namespace {

using namespace std::chrono_literals;

// An uncompressed 24-bit bitmap of the given size, all one colour: large enough to make the
// start take a while.
std::string LargeBitmap(int width, int height) {
    const int rowBytes = (3 * width + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes) * height;
    std::string file(54, '\0');
    auto put = [&file](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            file[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, 54 + pixelBytes, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixelBytes, 4);
    file.append(pixelBytes, '\x60');
    return file;
}

struct Burst {
    const char* name;
    int signal;
    int count;
    bool duringStart;
};

void PrintTo(const Burst& burst, std::ostream* out) {
    *out << burst.name;
}

class SignalBurst : public ::testing::TestWithParam<Burst> {};

TEST_P(SignalBurst, EndsOnceWithTheGameSaved) {
    const Burst burst = GetParam();
    puzzle::TileGrid board = puzzle::SolvedBoard();
    std::swap(board.at(5, 5), board.at(2, 4));
    TemporaryHome home;
    WriteFile(home.SavedGame(), puzzle::FormatSavedGame(board, +1));
    if (burst.duringStart) {
        WriteFile(home.Path() / "Puzzle.bmp", LargeBitmap(3000, 3000));
    }
    RunningProgram program(home);
    ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();
    if (!burst.duringStart) {
        // Time to reach the event loop; a burst that comes earlier must end it all the same.
        std::this_thread::sleep_for(500ms);
    }

    // Signals of one kind that arrive together count once; each of these is sent only when the
    // one before has been taken (or a handler that no longer takes them keeps it waiting).
    for (int i = 0; i < burst.count; ++i) {
        program.Send(burst.signal);
        const auto giveUp = std::chrono::steady_clock::now() + 100ms;
        while (program.Pending(burst.signal) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
    }
    ASSERT_EQ(program.FaultInEnding(20s), "");
    EXPECT_EQ(ReadFile(home.SavedGame()), puzzle::FormatSavedGame(board, -1));
    EXPECT_EQ(program.StandardError().find("Puzzleorder"), std::string::npos)
        << program.StandardError();
}

INSTANTIATE_TEST_SUITE_P(Bursts, SignalBurst,
                         ::testing::Values(Burst{"ThousandHangupsWhileIdle", SIGHUP, 1000, false},
                                           Burst{"ThreeHundredTermsDuringStart", SIGTERM, 300,
                                                 true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
