// The window's place as the mouse events show it, whatever the window manager reported or did,
// and keys that a focused button does not use.
#include <QApplication>
#include <QMoveEvent>
#include <QTest>

#include "window_fixture.h"

namespace {

// Inside the hole cell (5, 5) but clear of the "info" button that stands in it at start.
constexpr QPoint kOnTheHole(500, 500);

class WindowPlace : public WindowTest {
  protected:
    // A press on the hole, a move by `distance` with the left button held, and the release; the
    // cursor travels on the screen, so each event is sent where the window stands by then.
    void DragHoleBy(QPoint distance, const std::function<void()>& whileHeld = {}) {
        const QPoint cursor = window->Pic.mapToGlobal(kOnTheHole);
        Press(kOnTheHole);
        MoveHeld(window->Pic.mapFromGlobal(cursor + distance), Qt::LeftButton);
        if (whileHeld) {
            whileHeld();
        }
        Release(window->Pic.mapFromGlobal(cursor + distance));
    }
};

TEST_F(WindowPlace, WrongMoveReportAtStartChangesNoClickAndNoDrag) {
    Start();
    const QPoint start = window->pos();
    ASSERT_NE(start, QPoint(0, 0));
    // Some managers frame the window and then report it at 0,0, where it never stood.
    QMoveEvent report(QPoint(0, 0), start);
    QApplication::sendEvent(window.get(), &report);

    ClickCell(3, 5);
    EXPECT_EQ(HoleCell(), QPoint(3, 5));
    ClickCell(3, 5);  // back to the hole of the solved board
    ClickCell(5, 5);
    ASSERT_EQ(BoardText(), SolvedBoardText());

    DragHoleBy({-37, 21});
    EXPECT_EQ(window->pos(), start + QPoint(-37, 21));
    EXPECT_EQ(BoardText(), SolvedBoardText());
}

// The player drags the window far past the screen's corner, and the manager keeps it on the
// screen instead, while the button is still held.
TEST_F(WindowPlace, DragThatTheManagerClampsLeavesClicksAndTheNextDragRight) {
    Start();
    const QPoint clamped(0, 0);
    DragHoleBy({-900, -900}, [&] { window->move(clamped); });
    ASSERT_EQ(window->pos(), clamped);

    ClickCell(5, 3);
    EXPECT_EQ(HoleCell(), QPoint(5, 3));
    EXPECT_EQ(CellsNotShowingTheirCodes(), "");

    // The next drag starts from where the window really stands: no jump, and the pressed point
    // stays under the cursor.
    const QPoint onTheHole = CellCentre(5, 3) + QPoint(-20, 40);
    const QPoint cursor = window->Pic.mapToGlobal(onTheHole);
    Press(onTheHole);
    for (QPoint step : {QPoint(3, 4), QPoint(150, 90)}) {
        MoveHeld(window->Pic.mapFromGlobal(cursor + step), Qt::LeftButton);
        EXPECT_EQ(window->pos(), clamped + step);
        EXPECT_EQ(window->Pic.mapFromGlobal(cursor + step), onTheHole);
    }
    Release(onTheHole);
    EXPECT_EQ(HoleCell(), QPoint(5, 3));
}

// A key that a focused button has no use for reaches nothing: no tile slides, "info" stays, and
// the focus stays on the button. Space still clicks it.
TEST_F(WindowPlace, KeysOnAFocusedButtonDoNotReachTheBoard) {
    // Up and Down may move the focus among the panel's buttons, as the toolkit does for arrows.
    const struct {
        Qt::Key key;
        bool focusStays;
    } unused[] = {{Qt::Key_A, true},         {Qt::Key_Escape, true}, {Qt::Key_F1, true},
                  {Qt::Key_Backspace, true}, {Qt::Key_Up, false},    {Qt::Key_Down, false}};
    for (auto [key, focusStays] : unused) {
        SCOPED_TRACE(::testing::Message() << "key " << key);
        Start();
        ClickCell(5, 2);  // a hole that a stray arrow could move
        ASSERT_EQ(HoleCell(), QPoint(5, 2));
        const std::string board = BoardText();

        // The on-board "info" stands in the hole cell only at start; the panel's buttons serve
        // here, and the first of them comes after the surface in the tab order.
        Key(Qt::Key_Return);
        Key(Qt::Key_Tab);
        QWidget* const button = QApplication::focusWidget();
        ASSERT_NE(button, &window->Pic);
        ASSERT_EQ(button->parentWidget(), &window->Frame1);
        Key(key);
        EXPECT_EQ(BoardText(), board);
        EXPECT_EQ(HoleCell(), QPoint(5, 2));
        if (focusStays) {
            EXPECT_EQ(QApplication::focusWidget(), button);
        }
        EXPECT_TRUE(window->Frame1.isVisible());
    }

    Start();
    window->Command4.setFocus();
    Key(Qt::Key_A);
    EXPECT_TRUE(window->Command4.isVisible());
    Key(Qt::Key_Space);
    EXPECT_FALSE(window->Command4.isVisible());
    EXPECT_TRUE(window->Command6.isVisible());
}

}  // namespace
