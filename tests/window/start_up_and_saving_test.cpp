// The saved game: written whole at every unload, read back at the next start when it is a
// sound board, ignored otherwise; the custom picture replaces the built-in one only when it
// loads.
#include <sys/stat.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWindow>
#include <algorithm>
#include <string>
#include <utility>

#include "window_fixture.h"

namespace {

// The solved board after a click on (5, 3) and then on (2, 3): the hole climbs column 5 and
// runs along row 3.
const std::string kMovedBoard =
    " 1 1 1 2 1 3 1 4 1 5"
    " 2 1 2 2 2 3 2 4 2 5"
    " 3 1 5 5 3 2 3 3 3 4"
    " 4 1 4 2 4 3 4 4 3 5"
    " 5 1 5 2 5 3 5 4 4 5";

QByteArray Bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

using SavedGame = WindowTest;

TEST_F(SavedGame, QuittingSavesTheBoardAndTheNextStartRestoresIt) {
    Start();
    ClickCell(5, 3);
    ClickCell(2, 3);
    ASSERT_EQ(BoardText(), kMovedBoard);

    window->Command3_Click();

    EXPECT_TRUE(window->Unloaded());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ReadHomeFile("Puzzleorder"), Bytes(kMovedBoard + "-1\r\n"));

    window.reset();
    Quendal_Puzzle& w = Start();
    EXPECT_EQ(BoardText(), kMovedBoard);
    EXPECT_EQ(w.Model().HoleCode, " 5 5");
    EXPECT_EQ(w.Model().HoleCol, 2);
    EXPECT_EQ(w.Model().HoleRow, 3);
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            if (column != 2 || row != 3) {  // the hole carries its mark
                EXPECT_TRUE(CellShowsItsCode(column, row)) << column << ',' << row;
            }
        }
    }
    // The restored board plays on: the hole moves back down its column.
    ClickCell(2, 5);
    EXPECT_EQ(w.Model().Board.at(2, 5), " 5 5");
}

TEST_F(SavedGame, TheArrowSettingIsWrittenButEveryStartUsesStoneMode) {
    Quendal_Puzzle& w = Start();
    w.Command7_Click();
    ASSERT_EQ(w.ArrowMode, 1);
    w.Command3_Click();
    EXPECT_EQ(ReadHomeFile("Puzzleorder"), Bytes(SolvedBoardText() + " 1\r\n"));

    window.reset();
    Quendal_Puzzle& again = Start();
    EXPECT_EQ(again.ArrowMode, -1);
    EXPECT_EQ(again.Command7.text(), "Pfeiltasten schieben Stein");
}

TEST_F(SavedGame, ClosingTheWindowByTheWindowManagerAlsoSaves) {
    Quendal_Puzzle& w = Start();
    ClickCell(5, 3);
    ClickCell(2, 3);

    // A window manager's close arrives at the platform window as a close event, which Qt
    // passes on to the widget as a spontaneous one.
    ASSERT_NE(w.windowHandle(), nullptr);
    QCloseEvent close;
    QCoreApplication::sendEvent(w.windowHandle(), &close);
    EXPECT_TRUE(close.isAccepted());

    EXPECT_TRUE(w.Unloaded());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ReadHomeFile("Puzzleorder"), Bytes(kMovedBoard + "-1\r\n"));
}

// Whatever follows the 100 characters of the board is not used: the board comes back and the
// arrow keys start in stone mode.
class SavedGameTail : public WindowTest,
                      public ::testing::WithParamInterface<std::pair<const char*, std::string>> {};

TEST_P(SavedGameTail, IsIgnoredAtStart) {
    WriteHomeFile("Puzzleorder", Bytes(kMovedBoard + GetParam().second));
    Quendal_Puzzle& w = Start();
    EXPECT_EQ(BoardText(), kMovedBoard);
    EXPECT_EQ(w.Model().HoleCode, " 5 5");
    EXPECT_EQ(w.ArrowMode, -1);
    EXPECT_EQ(w.Command7.text(), "Pfeiltasten schieben Stein");
}

INSTANTIATE_TEST_SUITE_P(Tails, SavedGameTail,
                         ::testing::Values(std::pair("NoNumberLine", std::string()),
                                           std::pair("HoleModeNumberLine", std::string(" 1\r\n")),
                                           std::pair("Garbage", std::string("x\r\n 1 1\0\xff", 9))),
                         [](const auto& info) { return std::string(info.param.first); });

// A file that is no sound board starts the solved arrangement, and the next quit replaces it
// with a good file.
struct DamagedCase {
    const char* name;
    const char* fileName;
    std::string content;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedSavedGame : public WindowTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSavedGame, StartsSolvedAndTheNextQuitWritesAGoodFile) {
    const DamagedCase& c = GetParam();
    WriteHomeFile(c.fileName, Bytes(c.content));
    Quendal_Puzzle& w = Start();

    EXPECT_EQ(BoardText(), SolvedBoardText());
    EXPECT_EQ(w.Model().HoleCode, " 5 5");
    EXPECT_EQ(w.Model().HoleCol, 5);
    EXPECT_EQ(w.Model().HoleRow, 5);
    EXPECT_TRUE(CellShowsItsCode(1, 1));
    EXPECT_TRUE(CellShowsItsCode(4, 5));

    w.Command3_Click();
    EXPECT_EQ(ReadHomeFile("Puzzleorder"), Bytes(SolvedBoardText() + "-1\r\n"));
}

const DamagedCase kDamagedCases[] = {
    {"Empty", "Puzzleorder", ""},
    {"Short", "Puzzleorder", kMovedBoard.substr(0, 99)},
    {"DuplicateCode", "Puzzleorder", std::string(kMovedBoard).replace(0, 4, " 5 5") + "-1\r\n"},
    {"LineEndInsideTheCodes", "Puzzleorder",
     kMovedBoard.substr(0, 20) + "\r\n" + kMovedBoard.substr(20) + "-1\r\n"},
    {"CodeOffTheBoard", "Puzzleorder", std::string(kMovedBoard).replace(0, 4, " 6 1") + "-1\r\n"},
    {"CommasForBlanks", "Puzzleorder", std::string(kMovedBoard).replace(0, 4, ",1,1") + "-1\r\n"},
    {"NameInSmallLetters", "puzzleorder", kMovedBoard + "-1\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedSavedGame, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A saved game that cannot be written: quitting still unloads the window, the previous state of
// the home folder stays, and one line on the error output names the file.
class UnwritableSavedGame : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnwritableSavedGame, StillUnloadsAndSaysWhichFile) {
    const bool homeUnderAFile = std::string(GetParam()) == "HomeUnderAFile";
    if (homeUnderAFile) {
        WriteHomeFile("file", "not a folder");
        qputenv("HOME", QFile::encodeName(HomePath("file/sub")));
    } else {
        ASSERT_TRUE(QDir(home.path()).mkdir("Puzzleorder"));
    }
    const QString savedGame = QDir::homePath() + "/Puzzleorder";
    Quendal_Puzzle& w = Start();
    EXPECT_EQ(BoardText(), SolvedBoardText());
    ClickCell(5, 3);

    testing::internal::CaptureStderr();
    w.Command3_Click();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(w.Unloaded());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(errors.ends_with('\n')) << errors;
    EXPECT_NE(errors.find(savedGame.toStdString()), std::string::npos) << errors;
    if (homeUnderAFile) {
        EXPECT_EQ(ReadHomeFile("file"), "not a folder");
    } else {
        EXPECT_TRUE(QFileInfo(savedGame).isDir());
        EXPECT_TRUE(QDir(savedGame).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Homes, UnwritableSavedGame,
                         ::testing::Values("HomeUnderAFile", "FolderNamedLikeTheSavedGame"),
                         [](const auto& info) { return std::string(info.param); });

// Only a regular file is a saved game; a FIFO of that name must not hold up the start.
TEST_F(SavedGame, AFifoOfThatNameStartsSolvedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(HomePath("Puzzleorder")).constData(), 0600), 0);
    Start();
    EXPECT_EQ(BoardText(), SolvedBoardText());
}

// The custom picture replaces the built-in one only when it loads as a picture.
class UnusableCustomPicture : public WindowTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(UnusableCustomPicture, LeavesTheBuiltInPicture) {
    if (std::string(GetParam()) == "Folder") {
        ASSERT_TRUE(QDir(home.path()).mkdir("Puzzle.bmp"));
    } else {
        WriteHomeFile("Puzzle.bmp", "BM this is no bitmap");
    }
    const QImage builtIn = Quendal_Puzzle().PuzzlePicture();
    Quendal_Puzzle& w = Start();
    EXPECT_EQ(w.PuzzlePicture(), builtIn);
    EXPECT_EQ(w.Model().HoleCode, " 5 5");
    EXPECT_TRUE(CellShowsHome(1, 1, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableCustomPicture, ::testing::Values("NoPicture", "Folder"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
