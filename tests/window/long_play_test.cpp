// A long game of random but repeatable events: presses and clicks with any button anywhere on the
// surface, double-clicks, keys, drags of the window and the buttons of the menu, the info screen
// and the board. After every event the board must still hold the 25 tiles, each once, with the
// hole's code in the hole cell; and while nothing has cleared the surface since the board was
// last drawn whole, every cell must show the tile that the board holds there.
#include <QAbstractButton>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <random>

#include "puzzle/saved_game.h"
#include "puzzle/tile_code.h"
#include "window_fixture.h"

namespace {

constexpr int kTile = 120;

class LongPlay : public WindowTest {
  protected:
    void StartAndFollow() {
        Start();
        picture_ = window->PuzzlePicture().convertToFormat(QImage::Format_RGB32);
        boardShown_ = true;
        // The scramble and the info screen clear the surface; the info screen's OK draws the
        // whole board again. The program's own handlers run first, being connected first.
        for (QAbstractButton* clearing : {static_cast<QAbstractButton*>(&window->Command1),
                                          static_cast<QAbstractButton*>(&window->Command4),
                                          static_cast<QAbstractButton*>(&window->Command5)}) {
            QObject::connect(clearing, &QAbstractButton::clicked, [this] { boardShown_ = false; });
        }
        QObject::connect(&window->Command6, &QAbstractButton::clicked,
                         [this] { boardShown_ = true; });
    }

    // One random event, described for failure messages.
    std::string RandomEvent(std::mt19937& random) {
        auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const int kind = below(100);
        if (kind < 40) {
            // Anywhere on the surface and a little beyond its edges.
            const QPoint at(below(640) - 15, below(641) - 15);
            const Qt::MouseButton button = below(10) < 8   ? Qt::LeftButton
                                           : below(2) == 0 ? Qt::RightButton
                                                           : Qt::MiddleButton;
            Click(at, button);
            return "click " + ::testing::PrintToString(at);
        }
        if (kind < 66) {
            static const Qt::Key keys[] = {
                Qt::Key_Left,  Qt::Key_Right,  Qt::Key_Up,   Qt::Key_Down,   Qt::Key_Left,
                Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down, Qt::Key_Return, Qt::Key_Tab,
                Qt::Key_Space, Qt::Key_Escape, Qt::Key_A,    Qt::Key_5,      Qt::Key_Backtab};
            const Qt::Key key = keys[below(std::size(keys))];
            Key(key);
            return "key " + std::to_string(key);
        }
        if (kind < 70) {
            const QPoint at(below(610), below(611));
            DoubleClick(at);
            return "double-click " + ::testing::PrintToString(at);
        }
        if (kind < 73) {
            // Press on the hole, move with the button held, release: drags the window.
            const QPoint hole = HoleCell();
            const QPoint from = CellCentre(hole.x(), hole.y());
            Press(from);
            for (int step = 1; step <= 3; ++step) {
                MoveHeld(from + QPoint(below(41) - 20, below(41) - 20), Qt::LeftButton);
            }
            Release(from);
            return "drag";
        }
        // A visible button: the menu's now and then, scrambling and quitting rarely.
        struct Weighted {
            CommandButton* button;
            int weight;
        };
        const Weighted buttons[] = {{&window->Command1, 1}, {&window->Command2, 8},
                                    {&window->Command3, 1}, {&window->Command4, 6},
                                    {&window->Command5, 3}, {&window->Command6, 8},
                                    {&window->Command7, 8}};
        std::vector<Weighted> visible;
        int total = 0;
        for (const Weighted& candidate : buttons) {
            if (candidate.button->isVisible()) {
                visible.push_back(candidate);
                total += candidate.weight * (candidate.button == &window->Command3 ? 1 : 10);
            }
        }
        if (visible.empty()) {
            Key(Qt::Key_Return);  // opens the menu panel
            return "key Enter";
        }
        int pick = below(total);
        for (const Weighted& candidate : visible) {
            pick -= candidate.weight * (candidate.button == &window->Command3 ? 1 : 10);
            if (pick < 0) {
                const std::string caption = candidate.button->text().toStdString();
                QTest::mouseClick(candidate.button, Qt::LeftButton);
                return "button " + caption;
            }
        }
        return "nothing";
    }

    // Empty when the board holds the 25 tiles, each once, with the hole's code in the hole cell.
    std::string BoardFault() const {
        const puzzle::BoardModel& model = window->Model();
        std::vector<std::string> codes;
        for (int row = 1; row <= 5; ++row) {
            for (int column = 1; column <= 5; ++column) {
                codes.push_back(model.Board.at(column, row));
            }
        }
        std::sort(codes.begin(), codes.end());
        std::vector<std::string> solved;
        for (int row = 1; row <= 5; ++row) {
            for (int column = 1; column <= 5; ++column) {
                solved.push_back(puzzle::MakeTileCode(row, column));
            }
        }
        if (codes != solved) {
            return "the board no longer holds the 25 tiles: " + BoardText();
        }
        const QPoint hole = HoleCell();
        if (model.HoleCode != " 5 5" || hole.x() < 1 || hole.x() > 5 || hole.y() < 1 ||
            hole.y() > 5 || model.Board.at(hole.x(), hole.y()) != model.HoleCode) {
            return "the hole cell " + ::testing::PrintToString(hole) + " does not hold '" +
                   model.HoleCode + "': " + BoardText();
        }
        return {};
    }

    // Empty when every cell shows the tile of its code, compared on the tile rows given, or on
    // all rows; the hole finder's probe pixel is left out, since its red mark may still stand.
    std::string SurfaceFault(bool everyRow) const {
        const QImage& surface = window->Pic.Image();
        for (int row = 1; row <= 5; ++row) {
            for (int column = 1; column <= 5; ++column) {
                const std::string& code = window->Model().Board.at(column, row);
                const QPoint home(code[3] - '1', code[1] - '1');
                const QRect tile = TileRect(column, row);
                for (int y = 0; y < kTile; ++y) {
                    if (!everyRow && y != 1 && y != 60 && y != 118) {
                        continue;
                    }
                    const QRgb* shown =
                        reinterpret_cast<const QRgb*>(surface.constScanLine(tile.top() + y)) +
                        tile.left();
                    const QRgb* wanted = reinterpret_cast<const QRgb*>(
                                             picture_.constScanLine(home.y() * kTile + y)) +
                                         home.x() * kTile;
                    for (int x = 0; x < kTile; ++x) {
                        if (shown[x] != wanted[x] && !(x == 103 && y == 103)) {
                            return "cell (" + std::to_string(column) + ',' + std::to_string(row) +
                                   ") does not show tile '" + code + "' at its pixel (" +
                                   std::to_string(x) + ',' + std::to_string(y) + ')';
                        }
                    }
                }
            }
        }
        return {};
    }

    QImage picture_;
    bool boardShown_ = true;
};

TEST_F(LongPlay, AHundredThousandRandomEventsKeepTheBoardWholeAndShown) {
    constexpr int kEvents = 100000;
    std::mt19937 random(20240611);
    StartAndFollow();
    std::vector<std::string> recent;  // the last events, for a failure message
    int quits = 0;
    int fullChecks = 0;
    for (int event = 1; event <= kEvents; ++event) {
        recent.push_back(RandomEvent(random));
        if (recent.size() > 8) {
            recent.erase(recent.begin());
        }
        std::string fault;
        if (window->Unloaded()) {
            // "Spiel beenden": the game is saved, and the next start brings it back.
            ++quits;
            const std::string board = BoardText();
            const QByteArray saved = ReadHomeFile(QStringLiteral("Puzzleorder"));
            window.reset();
            StartAndFollow();
            if (saved.left(100).toStdString() != board || BoardText() != board) {
                fault = "the game did not come back after quitting: " + BoardText();
            }
        }
        if (fault.empty()) {
            fault = BoardFault();
        }
        if (fault.empty() && boardShown_) {
            const bool everyRow = event % 1000 == 0 || event == kEvents;
            fullChecks += everyRow;
            fault = SurfaceFault(everyRow);
        }
        if (!fault.empty()) {
            std::string events;
            for (const std::string& what : recent) {
                events += "\n  " + what;
            }
            FAIL() << "after event " << event << ": " << fault << "\nlast events:" << events;
        }
    }
    // The game went through its ways: quitting, and whole checks of the surface.
    EXPECT_GT(quits, 0);
    EXPECT_GT(fullChecks, 10);
}

TEST_F(LongPlay, AThousandScramblesInARowNeedNoMoreMemoryThanAHundred) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer holds freed memory back for a while, so peak memory tells "
                    "nothing here; its leak check at exit stands in";
#endif
    Start();
    Key(Qt::Key_Return);  // opens the menu panel, where the scramble button stays
    ASSERT_TRUE(window->Command1.isVisible());
    long afterHundred = 0;
    for (int scramble = 1; scramble <= 1000; ++scramble) {
        QTest::mouseClick(&window->Command1, Qt::LeftButton);
        if (scramble == 100) {
            afterHundred = PeakMemoryKiB();
        }
    }
    const long afterThousand = PeakMemoryKiB();
    EXPECT_LE(afterThousand - afterHundred, 256)
        << "peak memory grew from " << afterHundred << " KiB to " << afterThousand << " KiB";
    EXPECT_TRUE(BoardFault().empty()) << BoardFault();
}

}  // namespace
