// When the game cannot be saved at the end, the last good saved game stays as it was, quitting
// still ends the program, and one line on standard error says what failed. Each case runs in a
// child process, which can give up privileges, mount a small file system or lower its file size
// limit without touching the test program.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>
#include <optional>

#include "puzzle/saved_game.h"
#include "window_fixture.h"

namespace {

std::string NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The last good game: the black tile in cell (3, 4).
const std::string kPrevious = [] {
    puzzle::TileGrid board = puzzle::SolvedBoard();
    std::swap(board.at(5, 5), board.at(3, 4));
    std::swap(board.at(2, 2), board.at(1, 5));
    return puzzle::FormatSavedGame(board, -1);
}();

bool WritePrevious(const QString& home) {
    QFile file(QDir(home).filePath(QStringLiteral("Puzzleorder")));
    return file.open(QIODevice::WriteOnly) &&
           file.write(kPrevious.data(), static_cast<qint64>(kPrevious.size())) ==
               static_cast<qint64>(kPrevious.size());
}

// Each prepares the child's home folder and the child itself; gives why it could not, if so.
using Preparation = std::function<std::optional<std::string>(const QString& home)>;

std::optional<std::string> Failed(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Neither a new file beside the game nor the game itself may be written.
std::optional<std::string> HomeAndSavedGameNotWritable(const QString& home) {
    const std::string path = NativePath(QDir(home).filePath(QStringLiteral("Puzzleorder")));
    if (!WritePrevious(home) || ::chmod(path.c_str(), 0444) != 0 ||
        ::chmod(NativePath(home).c_str(), 0555) != 0) {
        return Failed("preparing the home folder");
    }
    if (!DropFilePermissionOverride()) {
        return Failed("giving up the file privileges");
    }
    return std::nullopt;
}

std::optional<std::string> SavedGameWriteProtected(const QString& home) {
    const std::string path = NativePath(QDir(home).filePath(QStringLiteral("Puzzleorder")));
    if (!WritePrevious(home) || ::chmod(path.c_str(), 0444) != 0) {
        return Failed("preparing the saved game");
    }
    if (!DropFilePermissionOverride()) {
        return Failed("giving up the file privileges");
    }
    return std::nullopt;
}

// A file system of four pages of its own over the home folder, in a mount namespace that ends
// with the child, filled up to its last byte after the previous game was saved.
std::optional<std::string> DiskFull(const QString& home) {
    if (::unshare(CLONE_NEWNS) != 0) {
        return Failed("no mount namespace of its own");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return Failed("mounts not private");
    }
    if (::mount("tmpfs", NativePath(home).c_str(), "tmpfs", 0, "size=16k,mode=0700") != 0) {
        return Failed("no tmpfs");
    }
    if (!WritePrevious(home)) {
        return Failed("writing the previous game");
    }
    QFile filler(QDir(home).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Failed("no filler");
    }
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) {
    }
    return std::nullopt;
}

std::optional<std::string> FileSizeLimitReached(const QString& home) {
    if (!WritePrevious(home)) {
        return Failed("writing the previous game");
    }
    // Ignored, the signal turns into an error of the write, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 0;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return Failed("no file size limit");
    }
    return std::nullopt;
}

struct SavingFailureCase {
    const char* name;
    Preparation prepare;
    const char* reason;                       // what the line on standard error must say
    std::string entriesLeft = "Puzzleorder";  // the home folder afterwards: no stray file
};

void PrintTo(const SavingFailureCase& row, std::ostream* out) {
    *out << row.name;
}

class SavingFailure : public WindowTest, public ::testing::WithParamInterface<SavingFailureCase> {
  protected:
    void TearDown() override {
        ::chmod(NativePath(home.path()).c_str(), 0700);  // lets the home folder be removed
        WindowTest::TearDown();
    }
};

TEST_P(SavingFailure, KeepsTheLastGoodGameAndStillQuits) {
    const SavingFailureCase& row = GetParam();
    const QString path = HomePath(QStringLiteral("Puzzleorder"));
    const std::vector<std::string> seen = InChildProcess([&]() -> std::vector<std::string> {
        if (auto failure = row.prepare(home.path())) {
            return {"skip", *failure};
        }
        Start();
        const std::string startBoard = BoardText();
        const QPoint hole = HoleCell();
        ClickCell(hole.x() == 1 ? 5 : 1, hole.y());  // slides tiles along the hole's row
        const std::string movedBoard = BoardText();
        StandardErrorCapture errors;
        const int quitCode = QuitThroughMenu();
        const std::string errorText = errors.Finish();
        QFile saved(path);
        saved.open(QIODevice::ReadOnly);
        const QStringList entries =
            QDir(home.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
        return {startBoard,
                movedBoard,
                std::to_string(quitCode),
                window->Unloaded() ? "unloaded" : "still loaded",
                errorText,
                saved.readAll().toStdString(),
                entries.join(',').toStdString()};
    });
    ASSERT_GE(seen.size(), 2u);
    if (seen[0] == "skip") {
        GTEST_SKIP() << "this machine cannot set the case up: " << seen[1];
    }
    ASSERT_EQ(seen.size(), 7u);
    const auto& [startBoard, movedBoard, quitCode, unloaded, errors, saved, entries] =
        std::tie(seen[0], seen[1], seen[2], seen[3], seen[4], seen[5], seen[6]);

    EXPECT_EQ(startBoard, kPrevious.substr(0, 100)) << "the last good game did not come back";
    EXPECT_NE(movedBoard, startBoard);
    EXPECT_EQ(quitCode, "0") << "quitting did not end the program";
    EXPECT_EQ(unloaded, "unloaded");
    EXPECT_EQ(saved, kPrevious) << "the last good game was lost";
    EXPECT_EQ(entries, row.entriesLeft);
    const auto lines = LinesContaining(errors, NativePath(path));
    ASSERT_EQ(lines.size(), 1u) << errors;
    EXPECT_NE(lines[0].find(row.reason), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Quitting, SavingFailure,
    ::testing::Values(
        SavingFailureCase{"home folder and saved game not writable", HomeAndSavedGameNotWritable,
                          "not writable"},
        SavingFailureCase{"saved game write-protected", SavedGameWriteProtected, "not writable"},
        SavingFailureCase{"disk full", DiskFull, "No space left on device", "Puzzleorder,filler"},
        SavingFailureCase{"file size limit reached", FileSizeLimitReached, "File too large"}),
    [](const ::testing::TestParamInfo<SavingFailureCase>& info) {
        return TestNameOf(info.param.name);
    });

}  // namespace
