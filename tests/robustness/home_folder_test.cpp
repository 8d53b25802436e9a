// Where the program keeps its saved game when the home folder is unusual: HOME unset or empty,
// a folder name that is no valid UTF-8, a home folder the player may not write. Each run starts
// from a saved game, is asked to end at once, and must leave its game where the next start
// reads it. Where the game cannot be saved (no home folder at all, a read-only file system, a
// link that another user put into a shared home), the run changes nothing and says why.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

#include "in_own_process.h"
#include "puzzle/saved_game.h"
#include "running_program.h"
#include "test_name.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The game that each run starts from, and what the run must save of it: the same board with
// the arrow mode of a fresh start.
const puzzle::TileGrid kBoard = [] {
    puzzle::TileGrid board = puzzle::SolvedBoard();
    std::swap(board.at(5, 5), board.at(2, 4));
    std::swap(board.at(1, 1), board.at(3, 2));
    return board;
}();
const std::string kPrevious = puzzle::FormatSavedGame(kBoard, +1);
const std::string kSaved = puzzle::FormatSavedGame(kBoard, -1);

// Starts the program, asks it to end once it is ready, and gives how it ended and what it said,
// or why that did not happen.
std::string StartAndEnd(const TemporaryHome& home, const Launch& launch) {
    RunningProgram program(home, launch);
    if (!program.WaitUntilReady()) {
        return "not ready: " + program.StandardError();
    }
    program.Send(SIGTERM);
    const auto status = program.WaitForEnd(30s);
    if (!status) {
        return "did not end";
    }
    return DescribeWaitStatus(*status) + "\n" + program.StandardError();
}

bool EndedWell(const std::string& ended) {
    return ended.rfind("exited with 0\n", 0) == 0;
}

void GiveTo(const fs::path& path, uid_t user) {
    ::lchown(path.c_str(), user, user);
    if (fs::is_directory(fs::symlink_status(path))) {
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            ::lchown(entry.path().c_str(), user, user);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// HOME unset or empty: the home folder of the user database. That folder is made a temporary
// one by a user database of the test's own, laid over the system's in a mount namespace that
// only the child running the program sees; the program runs as that database's user.

constexpr uid_t kDatabaseUser = 54321;

std::optional<std::string> UseUserDatabaseWithHome(const fs::path& home, const fs::path& scratch) {
    const fs::path database = scratch / "passwd";
    WriteFile(database, ReadFile("/etc/passwd").value_or("") +
                            "quendal-player:x:" + std::to_string(kDatabaseUser) + ":" +
                            std::to_string(kDatabaseUser) + "::" + home.string() + ":/bin/sh\n");
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(database.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
        return std::string("no user database of its own: ") + std::strerror(errno);
    }
    return std::nullopt;
}

struct HomeCase {
    const char* name;
    // The value of HOME, nothing for unset; set to a folder when `folder` is given.
    std::optional<std::string> home;
    // The folder below the temporary one that HOME names; empty where HOME names none and the
    // home folder is the user database's.
    std::string folder;
};

void PrintTo(const HomeCase& row, std::ostream* out) {
    *out << row.name;
}

class HomeFolder : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeFolder, TheSavedGameIsReadAndWrittenThere) {
    const HomeCase& row = GetParam();
    TemporaryHome base;
    TemporaryHome scratch;
    const bool fromDatabase = row.folder.empty();
    const fs::path folder = base.Path() / row.folder;
    fs::create_directories(folder);
    WriteFile(folder / "Puzzleorder", kPrevious);
    Launch launch;
    launch.environment["HOME"] = fromDatabase ? row.home : folder.string();
    if (fromDatabase) {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "only root can lay a user database over the system's";
        }
        launch.user = kDatabaseUser;
        GiveTo(base.Path(), kDatabaseUser);
    }

    const auto ended = InOwnProcess([&]() -> std::string {
        if (fromDatabase) {
            if (auto failure = UseUserDatabaseWithHome(base.Path(), scratch.Path())) {
                return "skip " + *failure;
            }
        }
        return StartAndEnd(base, launch);
    });
    ASSERT_TRUE(ended.has_value());
    if (ended->rfind("skip ", 0) == 0) {
        GTEST_SKIP() << *ended;
    }
    EXPECT_TRUE(EndedWell(*ended)) << *ended;
    EXPECT_EQ(ReadFile(folder / "Puzzleorder"), kSaved) << "the game was not read or not saved";
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        entries.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(entries, std::vector<std::string>{"Puzzleorder"});
}

INSTANTIATE_TEST_SUITE_P(
    Environment, HomeFolder,
    ::testing::Values(HomeCase{"HOME unset", std::nullopt, ""}, HomeCase{"HOME empty", "", ""},
                      HomeCase{"a folder name that is no UTF-8", "", "Spiel\xe4\xff"}),
    [](const ::testing::TestParamInfo<HomeCase>& info) { return TestNameOf(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A saved game that may be written in a folder that may not: the game is written in place.
// Where a new file can be made beside it, the game is still replaced whole. Root may write
// anywhere, so the program runs as an ordinary user there.

struct WritableGameCase {
    const char* name;
    // Makes the saved game of `kPrevious` and everything around it in the home folder.
    std::function<void(const fs::path& home)> prepare;
    const char* game;  // where the game's bytes lie below the home folder
    bool inPlace;      // whether that file stays the same file
};

void PrintTo(const WritableGameCase& row, std::ostream* out) {
    *out << row.name;
}

void HomeWithGame(const fs::path& home) {
    WriteFile(home / "Puzzleorder", kPrevious);
}

void ReadOnlyHomeWithGame(const fs::path& home) {
    HomeWithGame(home);
    fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
}

void GameLinkedIntoReadOnlyFolder(const fs::path& home) {
    fs::create_directory(home / "elsewhere");
    WriteFile(home / "elsewhere" / "game", kPrevious);
    fs::create_symlink("elsewhere/game", home / "Puzzleorder");
    fs::permissions(home / "elsewhere", fs::perms::owner_read | fs::perms::owner_exec);
}

class WritableGame : public ::testing::TestWithParam<WritableGameCase> {};

TEST_P(WritableGame, IsSavedAndNothingIsLeftBeside) {
    const WritableGameCase& row = GetParam();
    TemporaryHome home;
    Launch launch;
    row.prepare(home.Path());
    if (::geteuid() == 0) {
        launch.user = 65534;  // nobody
        GiveTo(home.Path(), *launch.user);
    }
    const fs::path game = home.Path() / row.game;
    struct stat before {};
    ASSERT_EQ(::stat(game.c_str(), &before), 0);

    const std::string ended = StartAndEnd(home, launch);
    for (const auto& folder : {home.Path() / "elsewhere", home.Path()}) {
        std::error_code ignored;  // lets the folders be removed
        fs::permissions(folder, fs::perms::owner_all, ignored);
    }

    EXPECT_TRUE(EndedWell(ended)) << ended;
    EXPECT_EQ(ReadFile(game), kSaved);
    struct stat after {};
    ASSERT_EQ(::stat(game.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, row.inPlace)
        << (row.inPlace ? "the game was not written in place" : "the game was not replaced whole");
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(game.parent_path())) {
        beside.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(beside, std::vector<std::string>{game.filename().string()}) << "a file left beside";
}

INSTANTIATE_TEST_SUITE_P(
    Saving, WritableGame,
    ::testing::Values(WritableGameCase{"home folder writable", HomeWithGame, "Puzzleorder", false},
                      WritableGameCase{"home folder read-only", ReadOnlyHomeWithGame, "Puzzleorder",
                                       true},
                      WritableGameCase{"a link into a read-only folder",
                                       GameLinkedIntoReadOnlyFolder, "elsewhere/game", true}),
    [](const ::testing::TestParamInfo<WritableGameCase>& info) {
        return TestNameOf(info.param.name);
    });

// ---------------------------------------------------------------------------------------------
// Homes where the game cannot be saved: the program still starts and ends as usual, says why in
// one line, and changes nothing. Each run happens in a child process of the test, which may
// have a mount namespace of its own.

// Every entry of the folder but `except` (not what its subfolders hold) with its kind and owner,
// and the size and bytes of a small file or the target of a link: what a run must leave as it
// found it.
std::string Listing(const fs::path& folder, const std::string& except = {}) {
    std::string listing;
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        entries.push_back(entry.path());
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::path& path : entries) {
        struct stat status {};
        if (path.filename() == except || ::lstat(path.c_str(), &status) != 0) {
            continue;
        }
        listing += path.filename().string() + ' ' + std::to_string(status.st_mode) + ' ' +
                   std::to_string(status.st_uid);
        if (S_ISREG(status.st_mode)) {
            listing += ' ' + std::to_string(status.st_size);
            if (status.st_size < 4096) {
                listing += ' ' + ReadFile(path).value_or("unreadable");
            }
        } else if (S_ISLNK(status.st_mode)) {
            listing += " -> " + fs::read_symlink(path).string();
        }
        listing += '\n';
    }
    return listing;
}

// The lines of the program's standard error that say the game was not saved.
std::vector<std::string> SaveFailures(const std::string& ended) {
    std::vector<std::string> lines;
    std::istringstream text(ended);
    for (std::string line; std::getline(text, line);) {
        if (line.find("could not save") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The part of a run's report before the first NUL, and the rest after it.
std::pair<std::string, std::string> Split(const std::string& report) {
    const std::size_t end = std::min(report.find('\0'), report.size());
    return {report.substr(0, end), report.substr(std::min(end + 1, report.size()))};
}

struct UnsavableHomeCase {
    const char* name;
    // Sets up the run in the child process that starts the program; gives the folder whose
    // entries must not change, or "skip " and why the case cannot be set up.
    std::function<std::string(const fs::path& home, Launch& launch)> prepare;
    const char* reason;  // what the line on standard error must say
};

void PrintTo(const UnsavableHomeCase& row, std::ostream* out) {
    *out << row.name;
}

// No HOME and no entry in the user database: the game has no home folder, and its files are
// looked for nowhere, least of all in the root folder.
std::string NoHomeAtAll(const fs::path& /*home*/, Launch& launch) {
    constexpr uid_t kUserWithoutEntry = 54329;
    if (::getpwuid(kUserWithoutEntry) != nullptr) {
        return "skip the user database has an entry for the user without one";
    }
    launch.user = kUserWithoutEntry;
    launch.environment["HOME"] = std::nullopt;
    return "/";
}

// The home folder on a file system of its own, mounted read-only in a mount namespace that ends
// with the child.
std::string ReadOnlyFileSystem(const fs::path& home, Launch& /*launch*/) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", home.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
        return std::string("skip no file system of its own: ") + std::strerror(errno);
    }
    WriteFile(home / "Puzzleorder", kPrevious);
    if (::mount(nullptr, home.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        return std::string("skip not mounted read-only: ") + std::strerror(errno);
    }
    return home;
}

class UnsavableHome : public ::testing::TestWithParam<UnsavableHomeCase> {};

TEST_P(UnsavableHome, TheGameEndsAsUsualAndSaysWhyInOneLine) {
    const UnsavableHomeCase& row = GetParam();
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can set this home up";
    }
    TemporaryHome home;
    const auto report = InOwnProcess([&]() -> std::string {
        Launch launch;
        const std::string watched = row.prepare(home.Path(), launch);
        if (watched.rfind("skip ", 0) == 0) {
            return watched;
        }
        const std::string before = Listing(watched);
        const std::string ended = StartAndEnd(home, launch);
        return ended + '\0' + before + '\0' + Listing(watched);
    });
    ASSERT_TRUE(report.has_value());
    if (report->rfind("skip ", 0) == 0) {
        GTEST_SKIP() << *report;
    }
    const auto [ended, listings] = Split(*report);
    const auto [before, after] = Split(listings);

    EXPECT_TRUE(EndedWell(ended)) << ended;
    const std::vector<std::string> failures = SaveFailures(ended);
    ASSERT_EQ(failures.size(), 1u) << ended;
    EXPECT_NE(failures[0].find(row.reason), std::string::npos) << failures[0];
    EXPECT_EQ(after, before) << "an entry changed";
}

INSTANTIATE_TEST_SUITE_P(
    Saving, UnsavableHome,
    ::testing::Values(UnsavableHomeCase{"no home at all", NoHomeAtAll, "no home folder"},
                      UnsavableHomeCase{"a read-only file system", ReadOnlyFileSystem,
                                        "Read-only file system"}),
    [](const ::testing::TestParamInfo<UnsavableHomeCase>& info) {
        return TestNameOf(info.param.name);
    });

// ---------------------------------------------------------------------------------------------
// A home folder that every user may write, with the sticky bit, as /tmp: another user can put a
// link at ~/Puzzleorder there. The save follows a link in such a folder only where the kernel's
// protected_symlinks rule would (the link is the player's or the folder owner's), whether or not
// the machine turns that rule on, so no other user can steer the game over one of the player's
// files. Root owns the folder; the program runs as the player.

constexpr uid_t kPlayer = 54323;
constexpr uid_t kOtherUser = 65534;  // nobody

struct Link {
    const char* name;
    uid_t owner;
};

struct SharedHomeCase {
    const char* name;
    // The chain of links from ~/Puzzleorder to the player's file ~/notes, first to last.
    std::vector<Link> links;
    bool followed;
};

void PrintTo(const SharedHomeCase& row, std::ostream* out) {
    *out << row.name;
}

class LinkInASharedHome : public ::testing::TestWithParam<SharedHomeCase> {};

TEST_P(LinkInASharedHome, IsFollowedOnlyWhereTheKernelRuleWould) {
    const SharedHomeCase& row = GetParam();
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make links of other users";
    }
    TemporaryHome home;
    ASSERT_EQ(::chmod(home.Path().c_str(), 01777), 0);
    const fs::path notes = home.Path() / "notes";
    WriteFile(notes, kPrevious);
    ASSERT_EQ(::chown(notes.c_str(), kPlayer, kPlayer), 0);
    for (std::size_t i = 0; i < row.links.size(); ++i) {
        const fs::path link = home.Path() / row.links[i].name;
        fs::create_symlink(i + 1 < row.links.size() ? row.links[i + 1].name : "notes", link);
        ASSERT_EQ(::lchown(link.c_str(), row.links[i].owner, row.links[i].owner), 0);
    }
    const std::string before = Listing(home.Path(), "notes");
    Launch launch;
    launch.user = kPlayer;

    const std::string ended = StartAndEnd(home, launch);
    EXPECT_TRUE(EndedWell(ended)) << ended;
    const std::vector<std::string> failures = SaveFailures(ended);
    if (row.followed) {
        EXPECT_EQ(ReadFile(notes), kSaved) << "the game was not saved through the link";
        EXPECT_TRUE(failures.empty()) << ended;
    } else {
        EXPECT_EQ(ReadFile(notes), kPrevious) << "the player's file was replaced";
        ASSERT_EQ(failures.size(), 1u) << ended;
        EXPECT_NE(failures[0].find("another user"), std::string::npos) << failures[0];
    }
    EXPECT_EQ(Listing(home.Path(), "notes"), before) << "an entry changed";
}

INSTANTIATE_TEST_SUITE_P(
    Saving, LinkInASharedHome,
    ::testing::Values(SharedHomeCase{"the player's link", {{"Puzzleorder", kPlayer}}, true},
                      SharedHomeCase{"the folder owner's link", {{"Puzzleorder", 0}}, true},
                      SharedHomeCase{"another user's link", {{"Puzzleorder", kOtherUser}}, false},
                      SharedHomeCase{"the player's link to another user's link",
                                     {{"Puzzleorder", kPlayer}, {"relay", kOtherUser}},
                                     false}),
    [](const ::testing::TestParamInfo<SharedHomeCase>& info) {
        return TestNameOf(info.param.name);
    });

}  // namespace
