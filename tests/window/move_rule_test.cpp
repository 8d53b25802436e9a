// Clicks on the board: which cell a press names, which tiles a click slides, and which cells are
// painted again afterwards.
#include <QApplication>
#include <utility>
#include <vector>

#include "window_fixture.h"

namespace {

class MoveRule : public WindowTest {
  protected:
    // A dot of a colour that no tile has at that place, in every tile: a cell that still holds
    // its dot after a click was not painted again.
    void MarkEveryCell() {
        for (int row = 1; row <= 5; ++row) {
            for (int column = 1; column <= 5; ++column) {
                window->Pic.SetPoint(MarkPixel(column, row).x() * 15,
                                     MarkPixel(column, row).y() * 15, kMark);
            }
        }
    }
    bool CellKeepsMark(int column, int row) const {
        return SurfacePixel(MarkPixel(column, row)) == qRgb(1, 2, 3);
    }
    static QPoint MarkPixel(int column, int row) {
        return TileRect(column, row).topLeft() + QPoint(9, 9);
    }
    static constexpr ToolkitColour kMark = 1 + 2 * 256 + 3 * 65536;  // red 1, green 2, blue 3
};

// Pixels 0 and 1 lie outside the window but on the surface; 121 is the last pixel of the first
// tile, 122 and 123 the gap in front of the second, which belongs to the second cell.
struct Edge {
    int pixel;
    int cell;
};
constexpr Edge kEdges[] = {{0, 1},   {1, 1},   {121, 1}, {122, 2}, {123, 2}, {243, 2},
                           {244, 3}, {365, 3}, {366, 4}, {487, 4}, {488, 5}, {609, 5}};

TEST_F(MoveRule, PressOfAnyButtonTakesTheCellUnderItsPoint) {
    Start();
    const int count = static_cast<int>(std::size(kEdges));
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        for (int i = 0; i < count; ++i) {
            // Across and down from opposite ends of the table, so that a mix-up of the two
            // coordinates shows.
            const Edge across = kEdges[i];
            const Edge down = kEdges[count - 1 - i];
            Press({across.pixel, down.pixel}, button);
            EXPECT_EQ(window->PressX, across.pixel * 15.0f) << across.pixel;
            EXPECT_EQ(window->PressY, down.pixel * 15.0f) << down.pixel;
            EXPECT_EQ(window->Model().TargetCol, across.cell)
                << across.pixel << " button " << button;
            EXPECT_EQ(window->Model().TargetRow, down.cell) << down.pixel << " button " << button;
            Release({across.pixel, down.pixel}, button);
        }
    }
}

TEST_F(MoveRule, RightAndMiddleClicksSlideLikeTheLeft) {
    Start();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        Click(CellCentre(4, 5), button);
        EXPECT_EQ(HoleCell(), QPoint(4, 5)) << "button " << button;
        Click(CellCentre(5, 5), button);
        EXPECT_EQ(HoleCell(), QPoint(5, 5)) << "button " << button;
    }
    EXPECT_EQ(BoardText(), SolvedBoardText());
}

struct Slide {
    QPoint clicked;
    // The cells whose codes change, with the home of the code each holds after the slide; the
    // same cells, and no others, are painted again.
    std::vector<std::pair<QPoint, QPoint>> moved;
};

TEST_F(MoveRule, ClickSlidesTheLineToTheHoleAndPaintsOnlyThatStretch) {
    const QPoint hole(5, 5);
    const Slide slides[] = {
        {{1, 5},
         {{{1, 5}, hole}, {{2, 5}, {1, 5}}, {{3, 5}, {2, 5}}, {{4, 5}, {3, 5}}, {{5, 5}, {4, 5}}}},
        {{5, 1},
         {{{5, 1}, hole}, {{5, 2}, {5, 1}}, {{5, 3}, {5, 2}}, {{5, 4}, {5, 3}}, {{5, 5}, {5, 4}}}},
        {{2, 5}, {{{2, 5}, hole}, {{3, 5}, {2, 5}}, {{4, 5}, {3, 5}}, {{5, 5}, {4, 5}}}},
        {{5, 4}, {{{5, 4}, hole}, {{5, 5}, {5, 4}}}},
    };
    for (const Slide& slide : slides) {
        SCOPED_TRACE(::testing::PrintToString(slide.clicked));
        Start();
        MarkEveryCell();
        ClickCell(slide.clicked.x(), slide.clicked.y());
        EXPECT_EQ(HoleCell(), slide.clicked);
        EXPECT_FALSE(window->Command4.isVisible());
        for (int row = 1; row <= 5; ++row) {
            for (int column = 1; column <= 5; ++column) {
                QPoint home(column, row);
                bool moved = false;
                for (const auto& [cell, newHome] : slide.moved) {
                    if (cell == QPoint(column, row)) {
                        home = newHome;
                        moved = true;
                    }
                }
                const std::string& code = window->Model().Board.at(column, row);
                EXPECT_EQ(code, puzzle::MakeTileCode(home.y(), home.x())) << column << ',' << row;
                if (moved) {
                    EXPECT_TRUE(CellShowsItsCode(column, row)) << column << ',' << row;
                } else {
                    EXPECT_TRUE(CellKeepsMark(column, row)) << column << ',' << row << " repainted";
                }
            }
        }

        // The hole now stands on the clicked cell: the same click again has nothing to do.
        const std::string board = BoardText();
        MarkEveryCell();
        ClickCell(slide.clicked.x(), slide.clicked.y());
        EXPECT_EQ(BoardText(), board);
        for (int row = 1; row <= 5; ++row) {
            for (int column = 1; column <= 5; ++column) {
                EXPECT_TRUE(CellKeepsMark(column, row)) << column << ',' << row << " repainted";
            }
        }
    }
}

TEST_F(MoveRule, ClickOnTheHoleOffItsLinesOrOffTheBoardOnlyHidesTheInfoButton) {
    const QPoint presses[] = {
        {500, 500},  // the hole cell, beside the "info" button
        {306, 306},  // (3, 3): neither the hole's column nor its row
        {60, 180},   // (1, 2)
        {550, 610},  // the surface's last pixel row, below the window: row 6
        {620, 550},  // beyond the surface's right edge, as a grabbed mouse reports it: column 6
        {-20, 550},  // beyond its left edge: column 0
    };
    for (QPoint press : presses) {
        SCOPED_TRACE(::testing::PrintToString(press));
        Start();
        ASSERT_TRUE(window->Command4.isVisible());
        const QImage before = window->Pic.Image().copy();
        Click(press);
        EXPECT_FALSE(window->Command4.isVisible());
        EXPECT_EQ(BoardText(), SolvedBoardText());
        EXPECT_EQ(HoleCell(), QPoint(5, 5));
        EXPECT_TRUE(window->Pic.Image() == before);
    }
}

TEST_F(MoveRule, DoubleClickSlidesWithItsFirstClickAndThenOpensThePanel) {
    Start();
    DoubleClick(CellCentre(3, 5));
    EXPECT_EQ(HoleCell(), QPoint(3, 5));
    EXPECT_EQ(BoardText(), SwapCodes(SwapCodes(SolvedBoardText(), 5, 5, 4, 5), 4, 5, 3, 5));
    EXPECT_EQ(CellsNotShowingTheirCodes(), "");
    EXPECT_TRUE(window->Frame1.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &window->Command2);

    // Off the hole's lines the double-click only opens the panel, once more on "OK".
    window->Command7.TakeFocus();
    const std::string board = BoardText();
    DoubleClick(CellCentre(1, 1));
    EXPECT_EQ(BoardText(), board);
    EXPECT_TRUE(window->Frame1.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &window->Command2);
}

}  // namespace
