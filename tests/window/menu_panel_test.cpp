// The menu panel: opening and closing it from the keyboard, its "info", the tab order, and that
// the board beneath it never sees a press inside it.
#include <QApplication>
#include <QTest>
#include <vector>

#include "window_fixture.h"

namespace {

using MenuPanel = WindowTest;

// first, first + 4, ... and last.
std::vector<int> EveryFewPixels(int first, int last) {
    std::vector<int> steps;
    for (int at = first; at < last; at += 4) {
        steps.push_back(at);
    }
    steps.push_back(last);
    return steps;
}

TEST_F(MenuPanel, EnterOpensItOnOkAndEnterClosesItAgain) {
    Start();
    const QImage surface = window->Pic.Image().copy();
    Key(Qt::Key_Return);
    ASSERT_TRUE(window->Frame1.isVisible());
    ASSERT_EQ(QApplication::focusWidget(), &window->Command2);

    Key(Qt::Key_Escape);  // no button is the window's cancel button
    EXPECT_TRUE(window->Frame1.isVisible());

    Key(Qt::Key_Return);
    EXPECT_FALSE(window->Frame1.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &window->Pic);
    EXPECT_EQ(BoardText(), SolvedBoardText());
    EXPECT_TRUE(window->Pic.Image() == surface);
    Key(Qt::Key_Right);
    EXPECT_EQ(HoleCell(), QPoint(4, 5));
}

TEST_F(MenuPanel, OkMovesNoTileAndRedrawsNothing) {
    Start();
    // A scramble leaves cells black that a redraw would fill.
    window->UseScrambleSource([] { return 0.0; });
    Key(Qt::Key_Return);
    ClickButton(window->Command1);
    ASSERT_TRUE(CellIsBlack(1, 3));
    const std::string board = BoardText();
    const QImage surface = window->Pic.Image().copy();

    ClickButton(window->Command2);
    EXPECT_FALSE(window->Frame1.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &window->Pic);
    EXPECT_EQ(BoardText(), board);
    EXPECT_TRUE(window->Pic.Image() == surface);
}

TEST_F(MenuPanel, InfoClosesItAndShowsTheInstructionsWithOkToHand) {
    Start();
    Key(Qt::Key_Return);
    ClickButton(window->Command5);
    EXPECT_FALSE(window->Frame1.isVisible());
    EXPECT_FALSE(window->Command4.isVisible());
    EXPECT_TRUE(window->Command6.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &window->Command6);
    EXPECT_TRUE(CellIsBlack(5, 4));  // the board is gone; no line reaches down there

    Key(Qt::Key_Return);
    EXPECT_EQ(CellsNotShowingTheirCodes(), "");
    EXPECT_FALSE(window->Command6.isVisible());
}

TEST_F(MenuPanel, TabFromTheBoardGoesThroughTheVisibleButtonsInOrder) {
    Start();
    Key(Qt::Key_Return);
    ClickButton(window->Command7);  // hands the keys back to the board, the panel stays open
    ASSERT_EQ(QApplication::focusWidget(), &window->Pic);
    // The on-board "info" and the info screen's "OK" are hidden and take no turn.
    QWidget* const order[] = {&window->Command1, &window->Command2, &window->Command3,
                              &window->Command5, &window->Command7, &window->Pic};
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after Tab number " << i + 1;
    }
    EXPECT_EQ(BoardText(), SolvedBoardText());
}

// With the hole under the panel, a press that reached the board would set the pressed point,
// a click there would slide a tile, and a move with the left button held would drag the window,
// also when it only came to the board from a button that did not want it. Every press inside
// the panel, of any button, belongs to one of its buttons, wherever the cursor goes then.
TEST_F(MenuPanel, PressesInsideItNeverReachTheBoard) {
    Start();
    ClickCell(4, 5);
    ClickCell(4, 3);
    ASSERT_EQ(HoleCell(), QPoint(4, 3));
    Key(Qt::Key_Return);  // the target is the hole now: any move with the left button would drag
    ASSERT_TRUE(window->Frame1.isVisible());
    const float pressX = window->PressX;
    const float pressY = window->PressY;
    const QPoint place = window->pos();
    const std::string board = BoardText();
    const QString caption = window->Command7.text();

    QWindow* const screenWindow = window->windowHandle();
    const QRect panel(window->Frame1.mapTo(window.get(), QPoint(0, 0)), window->Frame1.size());
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        int reached = 0;
        int moved = 0;
        for (int y : EveryFewPixels(panel.top(), panel.bottom())) {
            for (int x : EveryFewPixels(panel.left(), panel.right())) {
                QTest::mousePress(screenWindow, button, Qt::NoModifier, {x, y});
                // Off the button and the panel before letting go, so that no button is clicked.
                QTest::mouseMove(screenWindow, {x + 3, y + 2});
                QTest::mouseMove(screenWindow, {x, 20});
                QTest::mouseMove(screenWindow, {10, 10});
                QTest::mouseRelease(screenWindow, button, Qt::NoModifier, {10, 10});
                if (window->PressX != pressX || window->PressY != pressY) {
                    ++reached;
                    window->PressX = pressX;
                    window->PressY = pressY;
                }
                if (window->pos() != place) {
                    ++moved;
                    window->MoveWindow(place.x() * 15.0, place.y() * 15.0);
                }
            }
        }
        EXPECT_EQ(reached, 0) << "presses that reached the board, button " << button;
        EXPECT_EQ(moved, 0) << "presses that dragged the window, button " << button;
    }
    EXPECT_EQ(BoardText(), board);
    EXPECT_TRUE(window->Frame1.isVisible());
    EXPECT_EQ(window->Command7.text(), caption);
}

}  // namespace
