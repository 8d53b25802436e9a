// A crash between writing the temporary file of a save and renaming it leaves that file behind.
// The only copy of the game removes such files at start, and nothing else: a file of the player's
// own beside the saved game stays, whatever its name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "running_program.h"

namespace {

using namespace std::chrono_literals;

enum class Kind { File, OtherUsersFile, Folder, Link, Fifo };

struct Entry {
    std::string name;
    Kind kind;
    bool removed;
};

TEST(LeftoverSaveFiles, OnlyTemporarySaveFilesAreRemoved) {
    const std::vector<Entry> entries = {
        {"Puzzleorder.quendal-save-Ab12Cd34Ef", Kind::File, true},
        {"Puzzleorder.quendal-save-0000000000", Kind::File, true},
        {"Puzzleorder.quendal-save-zzZZ9azzZZ", Kind::File, true},
        {"Puzzleorder", Kind::File, false},
        // The player's own files, named as a dot and six letters or digits.
        {"Puzzleorder.backup", Kind::File, false},
        {"Puzzleorder.2024ok", Kind::File, false},
        {"Puzzleorder.Ab12Cd", Kind::File, false},
        {"Puzzleorder.000000", Kind::File, false},
        {"Puzzleorder.quendal-save-Ab12Cd34E", Kind::File, false},
        {"Puzzleorder.quendal-save-Ab12Cd34Efg", Kind::File, false},
        {"Puzzleorder.quendal-save-Ab12-d34Ef", Kind::File, false},
        {"Puzzleorder.quendal-save-Ab12Cd34E\xe9", Kind::File, false},
        {"Puzzleorder.quendal-save-", Kind::File, false},
        {"Puzzleorder.Quendal-save-Ab12Cd34Ef", Kind::File, false},
        {"puzzleorder.quendal-save-Ab12Cd34Ef", Kind::File, false},
        {"MyPuzzleorder.quendal-save-Ab12Cd34Ef", Kind::File, false},
        {"Puzzleorder-quendal-save-Ab12Cd34Ef", Kind::File, false},
        {"Puzzleorder.quendal-save-Ab12Cd34Ef~", Kind::File, false},
        {"Puzzleorder.quendal-save-OtherUser1", Kind::OtherUsersFile, false},
        {"Puzzleorder.quendal-save-Folder1234", Kind::Folder, false},
        {"Puzzleorder.quendal-save-Link123456", Kind::Link, false},
        {"Puzzleorder.quendal-save-Fifo123456", Kind::Fifo, false},
    };
    TemporaryHome home;
    std::vector<std::string> kept;
    for (const Entry& entry : entries) {
        const std::filesystem::path path = home.Path() / entry.name;
        switch (entry.kind) {
            case Kind::File:
                WriteFile(path, "not a game");
                break;
            case Kind::OtherUsersFile:
                // Only root can give a file away; the program, running as root, could remove it.
                if (::geteuid() != 0) {
                    continue;
                }
                WriteFile(path, "not a game");
                ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
                break;
            case Kind::Folder:
                std::filesystem::create_directory(path);
                break;
            case Kind::Link:
                std::filesystem::create_symlink("Puzzleorder.backup", path);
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
