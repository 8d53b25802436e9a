// Dragging the borderless window by its hole.
#include <QTest>

#include "window_fixture.h"

namespace {

// Follows the cursor on the screen, as the player's hand moves it, and sends the surface what it
// would receive there.
class WindowDrag : public WindowTest {
  protected:
    void PressAt(QPoint pixel, Qt::MouseButton button = Qt::LeftButton) {
        cursor_ = window->Pic.mapToGlobal(pixel);
        Press(pixel, button);
    }
    void MoveCursorBy(QPoint distance, Qt::MouseButtons held) {
        cursor_ += distance;
        MoveHeld(UnderCursor(), held);
    }
    void ReleaseAt(Qt::MouseButton button = Qt::LeftButton) { Release(UnderCursor(), button); }
    // The surface pixel under the cursor, where the window stands now.
    QPoint UnderCursor() const { return window->Pic.mapFromGlobal(cursor_); }

  private:
    QPoint cursor_;
};

// Inside the hole cell (5, 5) but clear of the "info" button that stands in it at start.
constexpr QPoint kOnTheHole(500, 500);

TEST_F(WindowDrag, WindowFollowsTheCursorWithThePressedPointUnderIt) {
    Start();
    const QPoint start = window->pos();
    PressAt(kOnTheHole);
    // Small and large steps, a step back, no step, and one that leaves the window far behind
    // before it follows; errors would add up over the steps.
    const QPoint steps[] = {{1, 0},    {0, 1},  {7, -3},    {-20, 15},   {0, 0},
                            {100, 40}, {-3, 0}, {650, 700}, {-901, -333}};
    QPoint travelled;
    for (QPoint step : steps) {
        MoveCursorBy(step, Qt::LeftButton);
        travelled += step;
        EXPECT_EQ(window->pos(), start + travelled) << ::testing::PrintToString(step);
        EXPECT_EQ(window->PlaceOnScreen(), start + travelled);
        EXPECT_EQ(UnderCursor(), kOnTheHole);
    }
    ReleaseAt();
    EXPECT_EQ(BoardText(), SolvedBoardText());
    EXPECT_EQ(window->pos(), start + travelled);
    EXPECT_FALSE(window->Command4.isVisible());
}

TEST_F(WindowDrag, PressOnATileMovesNoWindowAndItsReleaseSlides) {
    Start();
    const QPoint start = window->pos();
    PressAt(CellCentre(4, 5));
    MoveCursorBy({40, -30}, Qt::LeftButton);
    MoveCursorBy({-10, 5}, Qt::LeftButton);
    EXPECT_EQ(window->pos(), start);
    ReleaseAt();
    EXPECT_EQ(HoleCell(), QPoint(4, 5));

    // A move with no button held is no drag either, even over the hole.
    MoveCursorBy({0, 0}, Qt::NoButton);
    MoveHeld(CellCentre(4, 5) + QPoint(9, 9), Qt::NoButton);
    EXPECT_EQ(window->pos(), start);
}

TEST_F(WindowDrag, RightButtonOnTheHoleOrHeldWithTheLeftIsNoDrag) {
    Start();
    const QPoint start = window->pos();

    PressAt(kOnTheHole, Qt::RightButton);
    MoveCursorBy({25, 25}, Qt::RightButton);
    EXPECT_EQ(window->pos(), start);
    ReleaseAt(Qt::RightButton);

    PressAt(kOnTheHole, Qt::LeftButton);
    Press(kOnTheHole, Qt::RightButton);
    MoveCursorBy({-25, 10}, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(window->pos(), start);
    ReleaseAt(Qt::RightButton);
    ReleaseAt(Qt::LeftButton);

    // During a drag the window waits while the right button is held as well, and then catches
    // up with the cursor.
    PressAt(kOnTheHole);
    MoveCursorBy({10, 10}, Qt::LeftButton);
    ASSERT_EQ(window->pos(), start + QPoint(10, 10));
    Press(UnderCursor(), Qt::RightButton);
    MoveCursorBy({30, 0}, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(window->pos(), start + QPoint(10, 10));
    ReleaseAt(Qt::RightButton);
    MoveCursorBy({5, 5}, Qt::LeftButton);
    EXPECT_EQ(window->pos(), start + QPoint(45, 15));
    EXPECT_EQ(UnderCursor(), kOnTheHole);
    ReleaseAt();
    EXPECT_EQ(BoardText(), SolvedBoardText());
}

// The second press of a double-click sets no new pressed point; when the first click has just
// brought the hole there, holding it drags.
TEST_F(WindowDrag, SecondPressOfADoubleClickOnTheSlidTileDrags) {
    Start();
    const QPoint start = window->pos();
    const QPoint tile = CellCentre(4, 5);
    PressAt(tile);
    ReleaseAt();
    ASSERT_EQ(HoleCell(), QPoint(4, 5));
    QTest::mouseDClick(&window->Pic, Qt::LeftButton, Qt::NoModifier, tile);
    EXPECT_TRUE(window->Frame1.isVisible());
    MoveCursorBy({-12, 8}, Qt::LeftButton);
    EXPECT_EQ(window->pos(), start + QPoint(-12, 8));
    ReleaseAt();
    EXPECT_EQ(HoleCell(), QPoint(4, 5));
}

// The on-board "info" and the info screen's "OK" stand in the hole cell. A press on them, even
// on an edge that the button itself ignores, or with another button, never reaches the board,
// and moving off the button drags nothing.
TEST_F(WindowDrag, PressOnAButtonInTheHoleCellNeverDrags) {
    Start();
    const QPoint start = window->pos();
    QWindow* const screenWindow = window->windowHandle();
    auto pressAllOver = [&](QWidget& button) {
        const QRect area(button.mapTo(window.get(), QPoint(0, 0)), button.size());
        const float pressX = window->PressX;
        for (QPoint at : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight(),
                          area.center()}) {
            for (Qt::MouseButton mouseButton : {Qt::RightButton, Qt::LeftButton}) {
                QTest::mousePress(screenWindow, mouseButton, Qt::NoModifier, at);
                QTest::mouseMove(screenWindow, at + QPoint(-60, -50));
                QTest::mouseMove(screenWindow, at + QPoint(-90, -70));
                QTest::mouseRelease(screenWindow, mouseButton, Qt::NoModifier,
                                    at + QPoint(-90, -70));
                EXPECT_EQ(window->pos(), start) << ::testing::PrintToString(at);
                EXPECT_EQ(window->PressX, pressX) << ::testing::PrintToString(at);
            }
        }
    };

    ASSERT_TRUE(window->Command4.isVisible());
    pressAllOver(window->Command4);

    ClickButton(window->Command4);
    Click(kOnTheHole);  // the target is the hole now, as after any key or slide
    ASSERT_TRUE(window->Command6.isVisible());
    pressAllOver(window->Command6);
    EXPECT_EQ(BoardText(), SolvedBoardText());
}

}  // namespace
