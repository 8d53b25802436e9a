// Two copies of the game with one home folder would each save their own game over the other's.
// A second start shows the running copy and ends; once a copy has ended, however it ended, the
// next start plays as usual. The home folder's name is taken as bytes, which need not be UTF-8.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "puzzle/saved_game.h"
#include "running_program.h"
#include "test_name.h"
#include "virtual_screen.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// How long a later start may take at most: start-up, 5 s to reach the running copy and 10 s for
// its answer, with room for a loaded machine.
constexpr auto kStartLimit = 25s;
constexpr uid_t kNobody = 65534;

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

// A first copy that does not run (stopped, held by a debugger) must not hold up later starts:
// each gives up within its limits, however many queue up, and the first copy plays on.
TEST(TwoCopiesWithAStoppedFirst, EveryLaterStartEndsWithinItsLimits) {
    TemporaryHome home;
    RunningProgram first(home);
    ASSERT_TRUE(first.WaitUntilReady()) << first.StandardError();
    first.Send(SIGSTOP);
    std::vector<std::unique_ptr<RunningProgram>> later;
    for (int start = 0; start < 12; ++start) {
        later.push_back(std::make_unique<RunningProgram>(home));
    }
    for (std::size_t start = 0; start < later.size(); ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        const auto status = later[start]->WaitForEnd(kStartLimit);
        ASSERT_TRUE(status.has_value()) << "the start did not end\n"
                                        << later[start]->StandardError();
        EXPECT_TRUE(WIFEXITED(*status)) << DescribeWaitStatus(*status);
    }
    first.Send(SIGCONT);
    EXPECT_FALSE(first.WaitForEnd(1s).has_value()) << first.StandardError();
    first.Send(SIGTERM);
    EXPECT_EQ(first.FaultInEnding(20s), "");
    EXPECT_TRUE(ReadFile(home.SavedGame()).has_value()) << "the first copy saved nothing";
}

// ---------------------------------------------------------------------------------------------
// Another user may see the running copy's socket and connect to it: such a connection gets no
// answer and brings no window up.

// The abstract name of the socket on which the process listens, from /proc/net/unix.
std::optional<std::string> ListeningSocketOf(pid_t pid) {
    std::set<std::string> inodes;
    const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : fs::directory_iterator(descriptors)) {
        std::error_code failed;
        const std::string target = fs::read_symlink(entry.path(), failed).string();
        if (!failed && target.rfind("socket:[", 0) == 0) {
            inodes.insert(target.substr(8, target.size() - 9));
        }
    }
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, path;
        fields >> number >> references >> protocol >> flags >> type >> state >> inode >> path;
        const bool listening = flags == "00010000";
        if (listening && inodes.count(inode) != 0 && path.rfind('@', 0) == 0) {
            return path.substr(1);
        }
    }
    return std::nullopt;
}

struct SocketAddress {
    sockaddr_un address{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

SocketAddress AbstractAddress(const std::string& name) {
    SocketAddress result;
    result.address.sun_family = AF_UNIX;
    std::memcpy(result.address.sun_path + 1, name.data(), name.size());
    result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return result;
}

bool BecomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

enum class Stranger { Answered, NotAnswered, NotConnected, NotStarted };

// Connects to the abstract socket as the user `nobody` and waits a few seconds for an answer.
Stranger ConnectAsNobody(const std::string& name) {
    const SocketAddress address = AbstractAddress(name);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!BecomeNobody()) {
            ::_exit(static_cast<int>(Stranger::NotStarted));
        }
        const int connection = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(connection, address.get(), address.length) != 0) {
            ::_exit(static_cast<int>(Stranger::NotConnected));
        }
        pollfd answer{connection, POLLIN, 0};
        char byte = 0;
        const bool answered = ::poll(&answer, 1, 3000) > 0 && ::read(connection, &byte, 1) == 1;
        ::_exit(static_cast<int>(answered ? Stranger::Answered : Stranger::NotAnswered));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<Stranger>(WEXITSTATUS(status)) : Stranger::NotStarted;
}

// The user `nobody` listening on the game's socket name before the game does, and answering
// whoever connects as the game would.
class Impostor {
  public:
    explicit Impostor(const std::string& name) {
        const SocketAddress address = AbstractAddress(name);
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (!BecomeNobody() || ::bind(listener, address.get(), address.length) != 0 ||
                ::listen(listener, 8) != 0) {
                ::_exit(1);
            }
            [[maybe_unused]] const ssize_t told = ::write(ready[1], "r", 1);
            for (;;) {
                const int connection = ::accept(listener, nullptr, nullptr);
                [[maybe_unused]] const ssize_t answered = ::write(connection, "\1", 1);
                ::close(connection);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        listening_ = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~Impostor() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Listening() const { return listening_; }

  private:
    pid_t pid_ = -1;
    bool listening_ = false;
};

TEST(TwoCopiesOnAScreen, AnotherUsersConnectionIsNotAnsweredAndRaisesNothing) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can connect as another user";
    }
    TemporaryHome home;  // a folder of mode 0700 that the other user cannot enter
    VirtualScreen screen;
    RunningProgram first(home, screen.ProgramLaunch());
    const auto window = screen.WaitForWindow("Quendal-Puzzle");
    ASSERT_TRUE(window) << "no window\n" << first.StandardError();
    const auto topAtMiddle = [&screen] { return screen.TopWindowAt(512, 384); };
    screen.StartClient("xmessage -geometry 1000x740+0+0 a window that covers the game");
    ASSERT_TRUE(PollUntil([&] { return topAtMiddle() != window; }))
        << "the game's window was not covered";
    std::optional<std::string> socket;
    ASSERT_TRUE(PollUntil([&] { return (socket = ListeningSocketOf(first.Pid())).has_value(); }))
        << "the game listens on no abstract socket";

    EXPECT_EQ(ConnectAsNobody(*socket), Stranger::NotAnswered);
    EXPECT_NE(topAtMiddle(), window) << "another user's connection raised the game's window";
    EXPECT_FALSE(first.WaitForEnd(0s).has_value()) << first.StandardError();
}

// A socket of the game's name that another user made first: its answer does not count, and the
// second start says that the copy it found does not answer.
TEST(TwoCopiesWithAnImpostor, AnAnswerFromAnotherUsersSocketDoesNotCount) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can listen as another user";
    }
    TemporaryHome home;
    std::optional<std::string> socket;
    {
        RunningProgram probe(home);
        ASSERT_TRUE(probe.WaitUntilReady()) << probe.StandardError();
        ASSERT_TRUE(PollUntil([&] {
            return (socket = ListeningSocketOf(probe.Pid())).has_value();
        })) << "the game listens on no abstract socket";
        probe.Send(SIGTERM);
        ASSERT_EQ(probe.FaultInEnding(20s), "");
    }
    const Impostor impostor(*socket);
    ASSERT_TRUE(impostor.Listening());
    RunningProgram first(home);
    ASSERT_TRUE(first.WaitUntilReady()) << first.StandardError();

    RunningProgram second(home);
    const auto ended = second.WaitForEnd(kStartLimit);
    ASSERT_TRUE(ended.has_value()) << "the second start did not end";
    EXPECT_EQ(DescribeWaitStatus(*ended), "exited with 1") << second.StandardError();
    EXPECT_FALSE(first.WaitForEnd(0s).has_value()) << first.StandardError();
    first.Send(SIGTERM);
    EXPECT_EQ(first.FaultInEnding(20s), "");
}

// ---------------------------------------------------------------------------------------------
// Whatever stands at the lock file's place, a second start finds the first copy, shows it and
// ends; the thing at that place is left as it was, and nothing is made where a link points. The
// program runs as an ordinary user where it can, so that root's files are another user's.

struct LockPathCase {
    const char* name;
    // Puts something at `lock`; `outside` is a folder beside the home folder.
    std::function<void(const fs::path& lock, const fs::path& outside)> prepare;
    bool needsRoot;     // puts another user's file there, or mounts a file system
    bool noFreeInodes;  // the home folder lies on a file system without a free inode
};

void PrintTo(const LockPathCase& row, std::ostream* out) {
    *out << row.name;
}

// What stands at a path: its kind, identity, owner, mode and bytes.
std::string Describe(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return "nothing";
    }
    std::string description = std::to_string(status.st_mode) + " " + std::to_string(status.st_ino) +
                              " " + std::to_string(status.st_uid);
    if (S_ISLNK(status.st_mode)) {
        description += " -> " + fs::read_symlink(path).string();
    } else if (S_ISREG(status.st_mode)) {
        description += " " + ReadFile(path).value_or("(unreadable)");
    }
    return description;
}

class LockPathInTheWay : public ::testing::TestWithParam<LockPathCase> {
  protected:
    LockPathInTheWay()
        : folder_(home_.Path() / "home"),
          outside_(home_.Path() / "outside"),
          lock_(folder_ / ".Puzzleorder.lock") {
        fs::create_directory(folder_);
        fs::create_directory(outside_);
        launch_.environment["HOME"] = folder_.string();
    }
    ~LockPathInTheWay() override {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }

    // Leaves no free inode on a small file system mounted on the home folder.
    void FillAllInodes() {
        ASSERT_EQ(::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m,nr_inodes=64"), 0)
            << std::strerror(errno);
        mounted_ = true;
        WriteFile(folder_ / "Puzzleorder", puzzle::FormatSavedGame(puzzle::SolvedBoard(), +1));
        ::lchown((folder_ / "Puzzleorder").c_str(), kNobody, kNobody);
        for (int n = 0;; ++n) {
            std::error_code full;
            if (!fs::create_directory(folder_ / ("filler" + std::to_string(n)), full)) {
                ASSERT_EQ(full, std::errc::no_space_on_device) << full.message();
                break;
            }
        }
    }

    TemporaryHome home_;
    fs::path folder_;
    fs::path outside_;
    fs::path lock_;
    Launch launch_;
    bool mounted_ = false;
};

TEST_P(LockPathInTheWay, ASecondStartShowsTheFirstAndEnds) {
    const LockPathCase& row = GetParam();
    if (row.needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    if (row.noFreeInodes) {
        FillAllInodes();
    }
    row.prepare(lock_, outside_);
    if (::geteuid() == 0) {
        launch_.user = kNobody;
        fs::permissions(home_.Path(), fs::perms::others_exec, fs::perm_options::add);
        ::lchown(folder_.c_str(), kNobody, kNobody);
        ::lchown(outside_.c_str(), kNobody, kNobody);
    }
    const std::string before = Describe(lock_);
    const std::vector<std::string> outside = EntriesOf(outside_);

    RunningProgram first(home_, launch_);
    ASSERT_TRUE(first.WaitUntilReady()) << first.StandardError();
    RunningProgram second(home_, launch_);
    EXPECT_EQ(second.FaultInEnding(kStartLimit), "") << "a second window opened";
    EXPECT_FALSE(first.WaitForEnd(0s).has_value()) << first.StandardError();
    if (before != "nothing") {  // where nothing stood, the copy may make its lock file
        EXPECT_EQ(Describe(lock_), before);
    }
    EXPECT_EQ(EntriesOf(outside_), outside) << "a file made where the link points";

    first.Send(SIGTERM);
    EXPECT_EQ(first.FaultInEnding(20s), "");
    EXPECT_EQ(Describe(lock_), before) << "the ending copy left or changed the lock path";
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockPathInTheWay,
    ::testing::Values(
        LockPathCase{"a folder",
                     [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
                     false, false},
        LockPathCase{"a dangling link",
                     [](const fs::path& lock, const fs::path& outside) {
                         fs::create_symlink(outside / "made-through-the-link", lock);
                     },
                     false, false},
        LockPathCase{"a file of the player's with something in it",
                     [](const fs::path& lock, const fs::path&) {
                         WriteFile(lock, "notes");
                         ::lchown(lock.c_str(), kNobody, kNobody);
                     },
                     false, false},
        LockPathCase{"another user's file of mode 000",
                     [](const fs::path& lock, const fs::path&) {
                         WriteFile(lock, "");
                         fs::permissions(lock, fs::perms::none);
                     },
                     true, false},
        LockPathCase{"a link to another user's file",
                     [](const fs::path& lock, const fs::path&) {
                         const fs::path file = fs::path(lock).replace_filename("root's file");
                         WriteFile(file, "");
                         fs::create_symlink(file, lock);
                     },
                     true, false},
        // Only the lock file can be locked there.
        LockPathCase{"a home folder that cannot be read",
                     [](const fs::path& lock, const fs::path&) {
                         fs::permissions(lock.parent_path(),
                                         fs::perms::owner_write | fs::perms::owner_exec);
                     },
                     true, false},
        LockPathCase{"no free inode", [](const fs::path&, const fs::path&) {}, true, true}),
    [](const ::testing::TestParamInfo<LockPathCase>& info) { return TestNameOf(info.param.name); });

}  // namespace

// A home folder that cannot be read, with a folder at the lock file's place: nothing can be
// locked. The game plays all the same and says in one line that it could not guard its game.
TEST(NothingToLock, TheGamePlaysAndSaysSo) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    TemporaryHome home;
    fs::create_directory(home.Path() / ".Puzzleorder.lock");
    ::lchown(home.Path().c_str(), kNobody, kNobody);
    fs::permissions(home.Path(), fs::perms::owner_write | fs::perms::owner_exec);
    Launch launch;
    launch.user = kNobody;
    RunningProgram program(home, launch);
    ASSERT_TRUE(program.WaitUntilReady()) << program.StandardError();
    EXPECT_FALSE(program.WaitForEnd(1s).has_value()) << program.StandardError();
    program.Send(SIGTERM);
    EXPECT_EQ(program.FaultInEnding(20s), "");
    fs::permissions(home.Path(), fs::perms::owner_all);
    EXPECT_TRUE(ReadFile(home.SavedGame()).has_value()) << "the game was not saved";
    // Qt may add lines of its own; the program's own begin with its name.
    std::vector<std::string> own;
    std::istringstream said(program.StandardError());
    for (std::string line; std::getline(said, line);) {
        if (line.rfind("Quendal-Puzzle:", 0) == 0) {
            own.push_back(line);
        }
    }
    ASSERT_EQ(own.size(), 1u) << program.StandardError();
    EXPECT_NE(own[0].find("locked"), std::string::npos) << own[0];
}

// Any user who may read a home folder can lock it. Such a lock, another user's, keeps the
// player neither from the game nor from the guard against a second copy.
TEST(AnotherUsersLockOnTheHomeFolder, TheGamePlaysAndASecondStartShowsIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the test's own lock would be the player's";
    }
    TemporaryHome home;
    ::lchown(home.Path().c_str(), kNobody, kNobody);
    fs::permissions(home.Path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    const int folder = ::open(home.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
    const std::shared_ptr<void> unlock(nullptr, [folder](void*) { ::close(folder); });
    Launch launch;
    launch.user = kNobody;

    RunningProgram first(home, launch);
    ASSERT_TRUE(first.WaitUntilReady()) << first.StandardError();
    EXPECT_FALSE(first.WaitForEnd(1s).has_value()) << first.StandardError();
    RunningProgram second(home, launch);
    EXPECT_EQ(second.FaultInEnding(kStartLimit), "") << "a second window opened";
    EXPECT_FALSE(first.WaitForEnd(0s).has_value()) << first.StandardError();
    first.Send(SIGTERM);
    EXPECT_EQ(first.FaultInEnding(20s), "");
    EXPECT_TRUE(ReadFile(home.SavedGame()).has_value()) << "the game was not saved";
}

// A file system that refuses flock() on the lock file or on the folder: the other lock still
// keeps a second start from opening a second window.
class FlockRefused : public ::testing::TestWithParam<const char*> {};

TEST_P(FlockRefused, ASecondStartShowsTheFirstAndEnds) {
    TemporaryHome home;
    Launch launch;
    launch.environment["LD_PRELOAD"] = FLOCK_REFUSED_LIBRARY;
    launch.environment["QUENDAL_FLOCK_REFUSED"] = GetParam();
    // A sanitized program wants its runtime loaded first, before the preloaded library.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    launch.environment["ASAN_OPTIONS"] =
        std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    RunningProgram first(home, launch);
    ASSERT_TRUE(first.WaitUntilReady()) << first.StandardError();
    RunningProgram second(home, launch);
    EXPECT_EQ(second.FaultInEnding(kStartLimit), "") << "a second window opened";
    EXPECT_FALSE(first.WaitForEnd(0s).has_value()) << first.StandardError();
    first.Send(SIGTERM);
    EXPECT_EQ(first.FaultInEnding(20s), "");
}

INSTANTIATE_TEST_SUITE_P(Locks, FlockRefused, ::testing::Values("file", "folder"),
                         [](const auto& info) { return std::string("On") + info.param; });
