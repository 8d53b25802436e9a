// The instructions printed on the cleared surface: colours and sizes at the first and at later
// showings, slides while they show, and the "OK" that brings the board back.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <vector>

#include "window_fixture.h"

namespace {

const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kMagenta = qRgb(255, 0, 255);
const QRgb kGrey = qRgb(192, 192, 192);

struct Line {
    int y;  // twips
    QRgb first;
    QRgb later;
};

// From the top of the surface; the two lines printed first stand third and fourth. Those two set
// no colour of their own, and only the line at 7900 sets a size.
const Line kLines[] = {
    {1000, kRed, kRed},         {1300, kRed, kRed},     {1900, kYellow, kGrey},
    {2200, kYellow, kGrey},     {2800, kGreen, kGreen}, {3400, kMagenta, kMagenta},
    {3700, kMagenta, kMagenta}, {7900, kGrey, kGrey},   {8200, kGrey, kGrey},
    {8500, kGrey, kGrey},       {8800, kGrey, kGrey},
};
constexpr int kFirstSmallLine = 7;  // from line 8 on, every showing prints at 8 points

// The pixels of a line: from its print position down to the next line, 20 pixels lower.
QRect Band(const Line& line) {
    return {0, line.y / 15, 610, 20};
}

bool Inside(QPoint pixel) {
    for (const Line& line : kLines) {
        if (Band(line).contains(pixel)) {
            return true;
        }
    }
    return false;
}

// How a printed line came out: the colours of its pixels and the box around its ink.
struct Printed {
    std::vector<QRgb> colours;  // of the five text colours, those that it holds
    QRect ink;
};

Printed Look(const QImage& surface, const Line& line) {
    Printed printed;
    const QRect band = Band(line);
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            const QRgb pixel = surface.pixel(x, y);
            if (pixel == qRgb(0, 0, 0)) {
                continue;
            }
            printed.ink |= QRect(x, y, 1, 1);
            for (QRgb colour : {kYellow, kRed, kGreen, kMagenta, kGrey}) {
                if (pixel == colour && std::find(printed.colours.begin(), printed.colours.end(),
                                                 colour) == printed.colours.end()) {
                    printed.colours.push_back(colour);
                }
            }
        }
    }
    return printed;
}

int LitPixelsOutsideTheLines(const QImage& surface) {
    int lit = 0;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            lit += !Inside({x, y}) && surface.pixel(x, y) != qRgb(0, 0, 0);
        }
    }
    return lit;
}

class InfoScreen : public WindowTest {
  protected:
    void ExpectShowing() {
        EXPECT_TRUE(window->Command6.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &window->Command6);
        EXPECT_FALSE(window->Command4.isVisible());
        EXPECT_EQ(LitPixelsOutsideTheLines(window->Pic.Image()), 0);
    }
    // Back to the board: every cell as the board now holds it, the hole without the hole
    // finder's mark, neither "info" nor "OK" on it.
    void ExpectBoardBack() {
        EXPECT_EQ(CellsNotShowingTheirCodes(), "");
        EXPECT_EQ(LitPixelsBetweenTiles(), 0);  // no rest of the text in the gaps
        EXPECT_FALSE(window->Command6.isVisible());
        EXPECT_FALSE(window->Command4.isVisible());
    }
};

TEST_F(InfoScreen, LinesWithoutSettingsOfTheirOwnChangeAfterTheFirstShowing) {
    Start();
    // Through the window, as a real click: it reaches the "info" button alone, not the surface
    // beneath it in the hole cell.
    const QPoint info = window->Command4.mapTo(window.get(), window->Command4.rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, info);
    EXPECT_EQ(window->PressX, 0);
    EXPECT_EQ(window->PressY, 0);
    ExpectShowing();
    const QImage first = window->Pic.Image().copy();

    DoubleClick({580, 500});  // the hole cell, beside "OK": opens the panel over the text
    ClickButton(window->Command5);
    EXPECT_FALSE(window->Frame1.isVisible());
    ExpectShowing();
    const QImage later = window->Pic.Image().copy();

    for (int i = 0; i < static_cast<int>(std::size(kLines)); ++i) {
        const Line& line = kLines[i];
        SCOPED_TRACE(::testing::Message() << "line at " << line.y);
        const Printed atFirst = Look(first, line);
        const Printed atLater = Look(later, line);
        EXPECT_EQ(atFirst.colours, std::vector<QRgb>{line.first});
        EXPECT_EQ(atLater.colours, std::vector<QRgb>{line.later});
        // Printed at x 1000 twips, pixel 66; the first letter's ink may start a pixel or two in.
        EXPECT_GE(atFirst.ink.left(), 66);
        EXPECT_LE(atFirst.ink.left(), 68);
        if (i < kFirstSmallLine) {
            // 9.75 points at first, 8 later: the same text about a fifth narrower and lower.
            const double widthRatio = double(atFirst.ink.width()) / atLater.ink.width();
            EXPECT_GT(widthRatio, 1.12);
            EXPECT_LT(widthRatio, 1.32);
            EXPECT_GT(atFirst.ink.height(), atLater.ink.height());
        } else {
            EXPECT_TRUE(first.copy(Band(line)) == later.copy(Band(line)));
        }
    }

    // Enter clicks the focused "OK".
    Key(Qt::Key_Return);
    ExpectBoardBack();
    EXPECT_EQ(BoardText(), SolvedBoardText());
    EXPECT_EQ(QApplication::focusWidget(), &window->Pic);
    Key(Qt::Key_Right);
    EXPECT_EQ(HoleCell(), QPoint(4, 5));
}

TEST_F(InfoScreen, SlidesWhileTheTextShowsPaintTheirCellsOverIt) {
    Start();
    ClickButton(window->Command4);
    const QImage text = window->Pic.Image().copy();

    ClickCell(2, 2);    // in neither of the hole's lines
    Click({500, 500});  // on the hole
    EXPECT_TRUE(window->Pic.Image() == text);

    ClickCell(2, 5);
    ASSERT_EQ(HoleCell(), QPoint(2, 5));
    const QImage& surface = window->Pic.Image();
    for (int column = 2; column <= 5; ++column) {
        EXPECT_TRUE(CellShowsItsCode(column, 5)) << column;
    }
    // Outside those four tiles the text is untouched, also in row 5 left of them.
    const QRect painted = TileRect(2, 5).united(TileRect(5, 5));
    int changed = 0;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            changed += !painted.contains(x, y) && surface.pixel(x, y) != text.pixel(x, y);
        }
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Look(surface, kLines[7]).colours, std::vector<QRgb>{kGrey});
    EXPECT_TRUE(window->Command6.isVisible());

    // A double-click on the hole opens the panel over the text; "OK" then redraws the board
    // under it and leaves the panel as it is.
    DoubleClick(CellCentre(2, 5));
    ClickButton(window->Command6);
    ExpectBoardBack();
    EXPECT_EQ(
        BoardText(),
        SwapCodes(SwapCodes(SwapCodes(SolvedBoardText(), 5, 5, 4, 5), 4, 5, 3, 5), 3, 5, 2, 5));
    EXPECT_TRUE(window->Frame1.isVisible());
}

}  // namespace
