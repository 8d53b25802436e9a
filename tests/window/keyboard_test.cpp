// The keys on the board: the arrows in both settings, the edges, Enter, the other keys, and the
// arrow-key button of the menu panel.
#include <QApplication>

#include "window_fixture.h"

namespace {

// Helpers that bring the board into a given state through the window's own input, so each arrow
// test starts from a known hole and setting.
class Keyboard : public WindowTest {
  protected:
    // Brings the hole there the way a player would: along its column, then along the row.
    void PutHoleAt(int column, int row) {
        // Clicking the hole's column in the target row slides that column's tiles first; the
        // second click then slides along the row.
        ClickCell(HoleCell().x(), row);
        ClickCell(column, row);
        ASSERT_EQ(HoleCell(), QPoint(column, row));
    }
    // Sets the arrow keys with the panel's button, which hands the keys back to the board.
    void UseArrowMode(short mode) {
        // Enter opens the panel, and Command7 switches between -1 and 1, so one press always
        // reaches the other setting.
        if (window->ArrowMode != mode) {
            Key(Qt::Key_Return);
            ClickButton(window->Command7);
        }
        ASSERT_EQ(window->ArrowMode, mode);
        ASSERT_EQ(QApplication::focusWidget(), &window->Pic);
    }
    // The cell the last key aimed at; after a key that would leave the board it stays on the hole.
    QPoint Target() const {
        return {static_cast<int>(window->Model().TargetCol),
                static_cast<int>(window->Model().TargetRow)};
    }
};

struct Arrow {
    short mode;
    Qt::Key key;
    QPoint hole;  // after the key, from (3, 3)
};

TEST_F(Keyboard, ArrowSlidesTheNeighbourThatTheSettingNames) {
    // From (3, 3) the hole ends one cell off, on the side the setting implies. For example, with
    // -1 and Left the tile at (4, 3) moves left, so the hole goes to (4, 3).
    const Arrow arrows[] = {
        // -1: an arrow names the way the tile goes.
        {-1, Qt::Key_Left, {4, 3}},
        {-1, Qt::Key_Right, {2, 3}},
        {-1, Qt::Key_Up, {3, 4}},
        {-1, Qt::Key_Down, {3, 2}},
        // +1: it names the way the hole goes.
        {1, Qt::Key_Left, {2, 3}},
        {1, Qt::Key_Right, {4, 3}},
        {1, Qt::Key_Up, {3, 2}},
        {1, Qt::Key_Down, {3, 4}},
    };
    for (const Arrow& arrow : arrows) {
        SCOPED_TRACE(::testing::Message() << "mode " << arrow.mode << " key " << arrow.key);
        Start();
        PutHoleAt(3, 3);
        UseArrowMode(arrow.mode);
        const std::string before = BoardText();
        Key(arrow.key);
        EXPECT_EQ(HoleCell(), arrow.hole);
        // One slide swaps exactly two codes, those of the old hole and the new one.
        EXPECT_EQ(BoardText(), SwapCodes(before, 3, 3, arrow.hole.x(), arrow.hole.y()));
        // The drawn cells must still match the model after the slide.
        EXPECT_EQ(CellsNotShowingTheirCodes(), "");
    }
}

struct Edge {
    short mode;
    QPoint hole;
    Qt::Key key;
};

TEST_F(Keyboard, ArrowOffTheBoardIsHeldOnTheHoleAndMovesNothing) {
    // Each entry would take a tile from beyond the board. For example, with -1 and Left at (5, 5),
    // the tile would have to come from column 6.
    const Edge edges[] = {
        {-1, {5, 5}, Qt::Key_Left}, {-1, {5, 5}, Qt::Key_Up},    {1, {5, 5}, Qt::Key_Right},
        {1, {5, 5}, Qt::Key_Down},  {-1, {1, 1}, Qt::Key_Right}, {-1, {1, 1}, Qt::Key_Down},
        {1, {1, 1}, Qt::Key_Left},  {1, {1, 1}, Qt::Key_Up},
    };
    for (const Edge& edge : edges) {
        SCOPED_TRACE(::testing::Message() << "mode " << edge.mode << " key " << edge.key << " hole "
                                          << ::testing::PrintToString(edge.hole));
        Start();
        PutHoleAt(edge.hole.x(), edge.hole.y());
        UseArrowMode(edge.mode);
        const std::string board = BoardText();
        // A copy taken before the key, so a repaint afterwards shows up in the comparison.
        const QImage surface = window->Pic.Image().copy();
        Key(edge.key);
        EXPECT_EQ(Target(), edge.hole);
        EXPECT_EQ(HoleCell(), edge.hole);
        EXPECT_EQ(BoardText(), board);
        EXPECT_TRUE(window->Pic.Image() == surface);
    }
}

// Keys other than arrows and Enter change nothing on the board and open no panel; they only hide
// "info".
TEST_F(Keyboard, OtherKeysOnlyHideTheInfoButton) {
    for (Qt::Key key :
         {Qt::Key_A, Qt::Key_Escape, Qt::Key_Space, Qt::Key_F5, Qt::Key_Shift, Qt::Key_Control}) {
        SCOPED_TRACE(::testing::Message() << "key " << key);
        Start();
        const QImage surface = window->Pic.Image().copy();
        Key(key);
        EXPECT_FALSE(window->Command4.isVisible());
        EXPECT_FALSE(window->Frame1.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &window->Pic);
        EXPECT_EQ(BoardText(), SolvedBoardText());
        EXPECT_TRUE(window->Pic.Image() == surface);
    }
}

TEST_F(Keyboard, ArrowWithShiftCtrlOrAltHeldSlidesAsTheArrowAlone) {
    for (Qt::KeyboardModifiers held :
         {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::AltModifier), Qt::ShiftModifier | Qt::ControlModifier}) {
        SCOPED_TRACE(::testing::Message() << "modifiers " << held.toInt());
        Start();
        Key(Qt::Key_Right, held);
        // Mode -1 at start: Right moves the tile at (4, 5) into the hole, then Down moves the tile
        // at (4, 4).
        EXPECT_EQ(HoleCell(), QPoint(4, 5));
        Key(Qt::Key_Down, held);
        EXPECT_EQ(HoleCell(), QPoint(4, 4));
    }
}

TEST_F(Keyboard, EnterOpensThePanelOnOkAndMovesNothing) {
    Start();
    const QImage surface = window->Pic.Image().copy();
    Key(Qt::Key_Return);
    EXPECT_TRUE(window->Frame1.isVisible());
    // The panel takes the focus onto its "OK", so a second Enter would press it rather than reach
    // the board.
    EXPECT_EQ(QApplication::focusWidget(), &window->Command2);
    EXPECT_FALSE(window->Command4.isVisible());
    EXPECT_EQ(BoardText(), SolvedBoardText());
    EXPECT_TRUE(window->Pic.Image() == surface);
}

TEST_F(Keyboard, ArrowKeyButtonTogglesTheSettingAndHandsTheKeysBack) {
    Start();
    Key(Qt::Key_Return);

    ClickButton(window->Command7);
    EXPECT_EQ(window->ArrowMode, 1);
    EXPECT_EQ(window->Command7.text(), "Pfeiltasten schieben Loch");
    EXPECT_TRUE(window->Frame1.isVisible());
    ASSERT_EQ(QApplication::focusWidget(), &window->Pic);
    // Mode 1: the hole moves from (5, 5) to (4, 5).
    Key(Qt::Key_Left);  // the hole goes left
    EXPECT_EQ(HoleCell(), QPoint(4, 5));

    ClickButton(window->Command7);
    EXPECT_EQ(window->ArrowMode, -1);
    EXPECT_EQ(window->Command7.text(), "Pfeiltasten schieben Stein");
    EXPECT_TRUE(window->Frame1.isVisible());
    ASSERT_EQ(QApplication::focusWidget(), &window->Pic);
    // Mode -1: the tile right of the hole moves left, so the hole returns to (5, 5) and the board
    // is solved again.
    Key(Qt::Key_Left);  // the tile right of the hole goes left
    EXPECT_EQ(HoleCell(), QPoint(5, 5));
    EXPECT_EQ(BoardText(), SolvedBoardText());
}

// A picture without black where the hole finder looks: no hole is known.
TEST_F(Keyboard, WithoutAHoleNoKeyClickOrDragMovesAnything) {
    // A pure white picture leaves every probe point non-black, so the hole finder marks nothing.
    QImage white(600, 600, QImage::Format_RGB32);
    white.fill(Qt::white);
    WritePicture(white);
    Start();
    ASSERT_EQ(window->Model().HoleCode, "");
    const QImage surface = window->Pic.Image().copy();
    const QPoint place = window->pos();

    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_A}) {
        Key(key);
        // With no hole known, the target stays at its first cell, whatever the key.
        EXPECT_EQ(Target(), QPoint(1, 1)) << key;
    }
    // A press, a drag and a release on each cell neither slide a tile nor move the window.
    for (QPoint cell : {QPoint(1, 1), QPoint(5, 5), QPoint(3, 5), QPoint(5, 3)}) {
        Press(CellCentre(cell.x(), cell.y()));
        MoveHeld(CellCentre(cell.x(), cell.y()) + QPoint(30, 20), Qt::LeftButton);
        Release(CellCentre(cell.x(), cell.y()) + QPoint(30, 20));
    }
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(BoardText(), SolvedBoardText());
    EXPECT_TRUE(window->Pic.Image() == surface);

    // Enter still opens the panel even though no hole is known.
    Key(Qt::Key_Return);
    EXPECT_TRUE(window->Frame1.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &window->Command2);
}

}  // namespace
