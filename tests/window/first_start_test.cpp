/*
 * Checks the window right after a start with the default picture: its size, flags, title and
 * centring, then the drawn board, the red mark in the bottom-right hole, the hole's code, where
 * the "info" button stands and where the focus lies.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "window_fixture.h"

namespace {

using FirstStart = WindowTest;

TEST_F(FirstStart, OpensCentredFramelessAndOutOfTheTaskbar) {
    Quendal_Puzzle& w = Start();
    EXPECT_EQ(w.size(), QSize(608, 608));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(w.windowTitle(), "Quendal-Puzzle");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w.geometry().center(), screen.center());
    // The surface starts two pixels up and left of the window and reaches past the 608-pixel edge,
    // so the outer gaps fall outside what shows.
    EXPECT_EQ(w.Pic.geometry(), QRect(-2, -2, 610, 611));
}

TEST_F(FirstStart, ShowsTheWholePictureWithTwoPixelGapsAndTheHoleMarked) {
    Quendal_Puzzle& w = Start();
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            if (column == 5 && row == 5) {
                continue;  // carries the red mark
            }
            EXPECT_TRUE(CellShowsHome(column, row, column, row)) << column << ',' << row;
        }
    }
    // The gaps between tiles stay black; none lies at the window's outer edges.
    EXPECT_EQ(SurfacePixel({122, 300}), qRgb(0, 0, 0));
    EXPECT_EQ(SurfacePixel({123, 300}), qRgb(0, 0, 0));
    EXPECT_NE(SurfacePixel({2, 2}), qRgb(0, 0, 0));
    // The mark lies 250 twips in from the hole's far corner: 5 * 122 - 250 / 15 - 1 = 610 - 16 - 1
    // = 593 pixels, the 8900 twips read below.
    EXPECT_EQ(w.Pic.Image().pixel(5 * 122 - 250 / 15 - 1, 5 * 122 - 250 / 15 - 1), qRgb(255, 0, 0));
    EXPECT_EQ(w.Pic.ReadPoint(1830 * 5 - 250, 1830 * 5 - 250), 255);
    EXPECT_EQ(w.Model().HoleCode, " 5 5");
    EXPECT_EQ(w.Model().HoleCol, 5);
    EXPECT_EQ(w.Model().HoleRow, 5);
    // (4 * 1830 + 700) / 15 = 534: the button stands 700 twips inside cell 5, 5.
    EXPECT_EQ(w.Command4.pos(), QPoint(8020 / 15, 8020 / 15));
    EXPECT_TRUE(w.Command4.isVisible());
    EXPECT_FALSE(w.Frame1.isVisible());
    EXPECT_FALSE(w.Command6.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &w.Pic);
    EXPECT_EQ(w.ArrowMode, -1);
}

}  // namespace
