// A crash between writing the temporary file of a save and renaming it leaves that file behind.
// The only copy of the game removes such files at start, and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "running_program.h"

namespace {

using namespace std::chrono_literals;

enum class Kind { File, Folder, Link, Fifo };

struct Entry {
    std::string name;
    Kind kind;
    bool removed;
};

TEST(LeftoverSaveFiles, OnlyTemporarySaveFilesAreRemoved) {
    const std::vector<Entry> entries = {
        {"Puzzleorder.Ab12Cd", Kind::File, true},  {"Puzzleorder.000000", Kind::File, true},
        {"Puzzleorder.zzZZ9a", Kind::File, true},  {"Puzzleorder", Kind::File, false},
        {"Puzzleorder.Ab12C", Kind::File, false},  {"Puzzleorder.Ab12Cde", Kind::File, false},
        {"Puzzleorder.Ab-2Cd", Kind::File, false}, {"Puzzleorder.Ab12C\xe9", Kind::File, false},
        {"puzzleorder.Ab12Cd", Kind::File, false}, {"MyPuzzleorder.Ab12Cd", Kind::File, false},
        {"Puzzleorder-Ab12Cd", Kind::File, false}, {"Puzzleorder.Folder", Kind::Folder, false},
        {"Puzzleorder.Link12", Kind::Link, false}, {"Puzzleorder.Fifo12", Kind::Fifo, false},
    };
    TemporaryHome home;
    std::vector<std::string> kept;
    for (const Entry& entry : entries) {
        const std::filesystem::path path = home.Path() / entry.name;
        switch (entry.kind) {
            case Kind::File:
                WriteFile(path, "not a game");
                break;
            case Kind::Folder:
                std::filesystem::create_directory(path);
                break;
            case Kind::Link:
                std::filesystem::create_symlink("Puzzleorder.Ab12C", path);
                break;
            case Kind::Fifo:
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                break;
        }
        if (!entry.removed) {
            kept.push_back(entry.name);
        }
    }
    std::sort(kept.begin(), kept.end());

    RunningProgram program(home);
    ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();
    program.Send(SIGTERM);
    EXPECT_EQ(program.FaultInEnding(20s), "");
    EXPECT_EQ(home.Entries(), kept);
}

}  // namespace
