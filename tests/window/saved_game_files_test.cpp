// Whatever stands at ~/Puzzleorder, the program starts: a damaged, huge, unreadable or odd entry
// never stops the game. Where a file stands there, the next quit leaves the game in it for the
// next start; anything else (a folder, a FIFO, a socket, a link to something that is no file) is
// left as it was. The program touches no other entry.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>

#include "puzzle/saved_game.h"
#include "window_fixture.h"

namespace {

std::string BoardTextOf(const puzzle::TileGrid& board) {
    return puzzle::FormatSavedGame(board, -1).substr(0, 100);
}

const std::string kSolved = BoardTextOf(puzzle::SolvedBoard());
// The black tile stands in cell (2, 3).
const std::string kMixed = [] {
    puzzle::TileGrid board = puzzle::SolvedBoard();
    std::swap(board.at(5, 5), board.at(2, 3));
    std::swap(board.at(1, 1), board.at(4, 2));
    return BoardTextOf(board);
}();

std::string WithCode(int index, const std::string& code) {
    std::string text = kSolved;
    text.replace(static_cast<std::size_t>(4 * index), 4, code);
    return text;
}

std::string NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

// Every entry under the home folder with its kind, size, permissions and, for a small regular
// file, its bytes: what a run must leave as it found it.
std::map<std::string, std::string> Snapshot(const QString& home) {
    std::map<std::string, std::string> entries;
    QDirIterator it(home, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status {};
        if (::lstat(NativePath(path).c_str(), &status) != 0) {
            continue;
        }
        std::string description = std::to_string(status.st_mode) + ' ' +
                                  std::to_string(status.st_size) + ' ' +
                                  std::to_string(status.st_rdev);
        if (S_ISREG(status.st_mode) && status.st_size < 4096) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                description += ' ' + file.readAll().toStdString();
            }
        }
        entries[QDir(home).relativeFilePath(path).toStdString()] = description;
    }
    return entries;
}

// What one run shows: the start, a move, "Spiel beenden", what stands at ~/Puzzleorder then, and
// the next start. Gathered as texts, so a run in a child process can send it back.
struct Outcome {
    std::string startBoard;
    std::string hole;  // "(column,row) code"
    std::string cellsNotShowingTheirCodes;
    std::string peakGrowthKiB;
    std::string movedBoard;
    std::string quitCode;
    std::string errors;
    std::string entryAfterQuit;  // "file:" and its bytes, "directory", "link", "other", ...
    std::string restartBoard;

    std::vector<std::string> Texts() const {
        return {startBoard,    hole,           cellsNotShowingTheirCodes,
                peakGrowthKiB, movedBoard,     quitCode,
                errors,        entryAfterQuit, restartBoard};
    }
    static Outcome From(const std::vector<std::string>& t) {
        if (t.size() != 9) {
            Outcome broken;
            for (const std::string& text : t) {
                broken.errors += text + '\n';
            }
            return broken;
        }
        return {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]};
    }
};

std::string DescribeEntry(const QString& path) {
    struct stat status {};
    if (::lstat(NativePath(path).c_str(), &status) != 0) {
        return "missing";
    }
    if (S_ISDIR(status.st_mode)) {
        return "directory";
    }
    if (S_ISLNK(status.st_mode)) {
        return "link";
    }
    if (!S_ISREG(status.st_mode)) {
        return "other";
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? "file:" + file.readAll().toStdString()
                                          : "unreadable file";
}

struct SavedGameCase {
    const char* name;
    std::function<void(const QString& path)> make;  // puts the entry at ~/Puzzleorder
    std::string startBoard = kSolved;
    // The next quit leaves the game in a regular file there. Otherwise the entry is left as it
    // was, and one line on standard error names it.
    bool replaced = true;
    // Runs without root's privilege to read and write any file, as a user would.
    bool asUser = false;
};

void PrintTo(const SavedGameCase& row, std::ostream* out) {
    *out << row.name;
}

std::function<void(const QString&)> Holding(std::string bytes) {
    return [bytes](const QString& path) { WriteBytes(path, bytes); };
}

// A sparse file of 1 GiB that begins with `head`.
std::function<void(const QString&)> GibibyteBeginningWith(std::string head) {
    return [head](const QString& path) {
        WriteBytes(path, head);
        ASSERT_EQ(::truncate(NativePath(path).c_str(), off_t{1} << 30), 0);
    };
}

std::function<void(const QString&)> WithMode(std::string bytes, mode_t mode) {
    return [bytes, mode](const QString& path) {
        WriteBytes(path, bytes);
        ASSERT_EQ(::chmod(NativePath(path).c_str(), mode), 0);
    };
}

void MakeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(NativePath(path).c_str(), 0644), 0);
}

// A link to a zero device of the test's own making, never to the system's /dev/zero: a program
// that wrote through the link would replace the device node.
void MakeLinkToZeroDevice(const QString& path) {
    const QString device = QFileInfo(path).dir().filePath(QStringLiteral("zero"));
    if (::mknod(NativePath(device).c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
        // Without the right to make device nodes, a FIFO stands in: also no file.
        MakeFifo(device);
    }
    ASSERT_EQ(::symlink(NativePath(device).c_str(), NativePath(path).c_str()), 0);
}

void MakeLinkToFifo(const QString& path) {
    const QString fifo = QFileInfo(path).dir().filePath(QStringLiteral("fifo"));
    MakeFifo(fifo);
    ASSERT_EQ(::symlink(NativePath(fifo).c_str(), NativePath(path).c_str()), 0);
}

void MakeLinkLoop(const QString& path) {
    ASSERT_EQ(::symlink("Puzzleorder", NativePath(path).c_str()), 0);
}

// A socket that a program bound there and has closed: its entry stays.
void MakeSocket(const QString& path) {
    const std::string name = NativePath(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(name.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(socket);
}

void MakeDirectory(const QString& path) {
    ASSERT_TRUE(QDir().mkdir(path));
    WriteBytes(QDir(path).filePath(QStringLiteral("kept")), "not the program's");
}

std::vector<SavedGameCase> Cases() {
    return {
        {"an empty file", Holding("")},
        {"99 characters", Holding(kSolved.substr(0, 99))},
        {"a line end inside the codes", Holding(WithCode(7, " 2\r\n") + "-1\r\n")},
        {"a code twice", Holding(WithCode(24, " 1 1") + "-1\r\n")},
        {"row 0", Holding(WithCode(0, " 0 1") + "-1\r\n")},
        {"column 6", Holding(WithCode(3, " 1 6") + "-1\r\n")},
        {"letters", Holding(WithCode(12, " a b") + "-1\r\n")},
        {"no blanks", Holding(WithCode(5, "2121") + "-1\r\n")},
        {"a minus sign", Holding(WithCode(0, "-1 1") + "-1\r\n")},
        {"a NUL byte", Holding(WithCode(9, std::string(" 2\0005", 4)) + "-1\r\n")},
        {"1 GiB of zeros", GibibyteBeginningWith("")},
        // Only the first 100 bytes are read, however large the file.
        {"1 GiB beginning with a game", GibibyteBeginningWith(kMixed + "-1\r\n"), kMixed},
        // Only a regular file is the game's: anything else there is kept, and the game is not
        // saved.
        {"a link to a zero device", MakeLinkToZeroDevice, kSolved, false},
        {"a link to a FIFO", MakeLinkToFifo, kSolved, false},
        {"a loop of links", MakeLinkLoop, kSolved, false},
        {"a FIFO", MakeFifo, kSolved, false},
        {"a socket", MakeSocket, kSolved, false},
        {"a directory", MakeDirectory, kSolved, false},
        // The user took away every right to the file: it is not overwritten against that.
        {"a file no one may read or write", WithMode(kMixed, 0), kSolved, false, true},
        {"a file that may be written but not read", WithMode(kMixed, 0200), kSolved, true, true},
    };
}

class SavedGameFile : public WindowTest, public ::testing::WithParamInterface<SavedGameCase> {
  protected:
    Outcome Play() {
        Outcome outcome;
        const long peakBefore = PeakMemoryKiB();
        {
            const Deadline deadline(20);  // a FIFO or a device must not be waited on
            Start();
        }
        outcome.peakGrowthKiB = std::to_string(PeakMemoryKiB() - peakBefore);
        outcome.startBoard = BoardText();
        const QPoint hole = HoleCell();
        outcome.hole = ::testing::PrintToString(hole) + ' ' + window->Model().HoleCode;
        outcome.cellsNotShowingTheirCodes = CellsNotShowingTheirCodes();

        ClickCell(hole.x(), hole.y() == 1 ? 5 : 1);  // slides tiles along the hole's column
        outcome.movedBoard = BoardText();
        StandardErrorCapture errors;
        outcome.quitCode = std::to_string(QuitThroughMenu());
        outcome.errors = errors.Finish();
        outcome.entryAfterQuit = DescribeEntry(HomePath(QStringLiteral("Puzzleorder")));

        window.reset();
        Start();
        outcome.restartBoard = BoardText();
        return outcome;
    }
};

TEST_P(SavedGameFile, StartsAndTheNextQuitLeavesAGoodFile) {
    const SavedGameCase& row = GetParam();
    const QString path = HomePath(QStringLiteral("Puzzleorder"));
    row.make(path);
    if (HasFatalFailure()) {
        return;
    }
    auto before = Snapshot(home.path());

    const Outcome outcome = row.asUser ? Outcome::From(InChildProcess([this] {
        if (!DropFilePermissionOverride()) {
            return std::vector<std::string>{"could not give up the file privileges"};
        }
        return Play().Texts();
    }))
                                       : Play();
    ASSERT_FALSE(outcome.startBoard.empty()) << "no outcome: " << outcome.errors;

    EXPECT_EQ(outcome.startBoard, row.startBoard);
    int black = 0;
    while (black < 24 && row.startBoard.substr(4 * black, 4) != " 5 5") {
        ++black;
    }
    const QPoint hole(black % 5 + 1, black / 5 + 1);
    EXPECT_EQ(outcome.hole, ::testing::PrintToString(hole) + "  5 5");
    // Only the hole's cell differs from its tile: it carries the red mark.
    EXPECT_EQ(outcome.cellsNotShowingTheirCodes, ::testing::PrintToString(hole));
    EXPECT_LT(std::stol(outcome.peakGrowthKiB), 64 * 1024) << "the start read too much";
    EXPECT_NE(outcome.movedBoard, outcome.startBoard);
    EXPECT_EQ(outcome.quitCode, "0") << "quitting did not end the program";

    const auto namingTheFile = LinesContaining(outcome.errors, NativePath(path));
    auto after = Snapshot(home.path());
    if (row.replaced) {
        EXPECT_EQ(outcome.entryAfterQuit, "file:" + outcome.movedBoard + "-1\r\n");
        EXPECT_EQ(outcome.restartBoard, outcome.movedBoard);
        EXPECT_TRUE(namingTheFile.empty()) << outcome.errors;
        before.erase("Puzzleorder");
        after.erase("Puzzleorder");
    } else {
        EXPECT_EQ(outcome.restartBoard, row.startBoard);
        EXPECT_EQ(namingTheFile.size(), 1u) << outcome.errors;
    }
    EXPECT_EQ(after, before) << "an entry the program does not own changed";
}

INSTANTIATE_TEST_SUITE_P(AtHome, SavedGameFile, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SavedGameCase>& info) {
                             return TestNameOf(info.param.name);
                         });

}  // namespace
