// Finding the hole at start: every cell whose probe point shows pure black gets a red mark, and
// the last of them, column by column, becomes the hole with "info" placed inside it.
#include <QImage>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);

struct Cell {
    int column;
    int row;
    auto operator<=>(const Cell&) const = default;
};

// A 600 x 600 picture in which no pixel is black or pure red.
QImage PictureWithoutBlack() {
    QImage picture(600, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 600; ++x) {
            picture.setPixel(x, y, qRgb(40 + x % 200, 40 + y % 200, 90));
        }
    }
    return picture;
}

QRect Square(Cell home) {
    return {120 * (home.column - 1), 120 * (home.row - 1), 120, 120};
}
// The pixel of a picture square that lands on its cell's probe point on a solved board.
QPoint SquareProbe(Cell home) {
    return Square(home).topLeft() + QPoint(103, 103);
}

// Paint for one square of the picture: a colour for the whole square, one for its probe pixel.
struct PaintedSquare {
    Cell home;
    std::optional<QRgb> square;
    std::optional<QRgb> probe;
};
PaintedSquare BlackSquare(Cell home) {
    return {home, kBlack, std::nullopt};
}
PaintedSquare BlackAroundTheProbe(Cell home) {
    return {home, kBlack, qRgb(200, 200, 200)};
}
PaintedSquare BlackAtTheProbeOnly(Cell home) {
    return {home, std::nullopt, kBlack};
}
PaintedSquare Filled(Cell home, QRgb colour) {
    return {home, colour, std::nullopt};
}

QImage PictureWith(const std::vector<PaintedSquare>& paints) {
    QImage picture = PictureWithoutBlack();
    for (const PaintedSquare& paint : paints) {
        if (paint.square) {
            const QRect square = Square(paint.home);
            for (int y = square.top(); y <= square.bottom(); ++y) {
                for (int x = square.left(); x <= square.right(); ++x) {
                    picture.setPixel(x, y, *paint.square);
                }
            }
        }
        if (paint.probe) {
            picture.setPixel(SquareProbe(paint.home), *paint.probe);
        }
    }
    return picture;
}

struct HoleCase {
    const char* name;
    std::vector<PaintedSquare> paints;
    std::set<Cell> marked;
    Cell hole;
    std::string holeCode;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const HoleCase& c, std::ostream* os) {
    *os << c.name;
}

class CustomPictureHole : public WindowTest, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(CustomPictureHole, MarksEveryBlackProbePointAndTakesTheLastAsTheHole) {
    const HoleCase& c = GetParam();
    const QImage picture = PictureWith(c.paints);
    WritePicture(picture);

    Quendal_Puzzle& w = Start();

    for (int column = 1; column <= 5; ++column) {
        for (int row = 1; row <= 5; ++row) {
            const QRgb expected =
                c.marked.contains({column, row}) ? kRed : picture.pixel(SquareProbe({column, row}));
            EXPECT_EQ(SurfacePixel(ProbePixel(column, row)), expected)
                << "probe point of " << column << ',' << row;
        }
    }
    EXPECT_EQ(w.Model().HoleCol, c.hole.column);
    EXPECT_EQ(w.Model().HoleRow, c.hole.row);
    EXPECT_EQ(w.Model().HoleCode, c.holeCode);
    EXPECT_TRUE(w.Command4.isVisible());
    EXPECT_EQ(w.Command4.pos(), QPoint(((c.hole.column - 1) * 1830 + 700) / 15,
                                       ((c.hole.row - 1) * 1830 + 700) / 15));
}

const HoleCase kHoleCases[] = {
    {"BlackTopLeftSquare", {BlackSquare({1, 1})}, {{1, 1}}, {1, 1}, " 1 1"},
    {"LaterColumnWinsOverLowerRow",
     {BlackSquare({4, 2}), BlackSquare({2, 5})},
     {{4, 2}, {2, 5}},
     {4, 2},
     " 2 4"},
    {"LowerRowWinsInOneColumn",
     {BlackSquare({3, 2}), BlackSquare({3, 4})},
     {{3, 2}, {3, 4}},
     {3, 4},
     " 4 3"},
    {"BlackAroundTheProbePixelIsNotFound",
     {BlackSquare({1, 1}), BlackAroundTheProbe({4, 3})},
     {{1, 1}},
     {1, 1},
     " 1 1"},
    {"BlackProbePixelAloneIsFound",
     {BlackSquare({1, 1}), BlackAtTheProbeOnly({2, 4})},
     {{1, 1}, {2, 4}},
     {2, 4},
     " 4 2"},
    {"NearlyBlackIsNotBlack",
     {BlackSquare({1, 2}), Filled({5, 5}, qRgb(1, 0, 0)), Filled({4, 4}, qRgb(0, 1, 0)),
      Filled({3, 3}, qRgb(0, 0, 1))},
     {{1, 2}},
     {1, 2},
     " 2 1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CustomPictureHole, ::testing::ValuesIn(kHoleCases),
                         [](const auto& info) { return std::string(info.param.name); });

using HoleFinder = WindowTest;

TEST_F(HoleFinder, FollowsTheBlackTileWhereASavedGameLeftIt) {
    WriteHomeFile("Puzzleorder",
                  QByteArray::fromStdString(SwapCodes(SolvedBoardText(), 2, 3, 5, 5) + "-1\r\n"));
    Quendal_Puzzle& w = Start();

    EXPECT_EQ(w.Model().HoleCol, 2);
    EXPECT_EQ(w.Model().HoleRow, 3);
    EXPECT_EQ(w.Model().HoleCode, " 5 5");
    EXPECT_EQ(SurfacePixel(ProbePixel(2, 3)), kRed);
    EXPECT_EQ(w.Pic.ReadPoint(1830 * 2 - 250, 1830 * 3 - 250), 255);
    // The tile now in the bottom-right cell is an ordinary one, unmarked.
    EXPECT_TRUE(CellShowsHome(5, 5, 2, 3));
    EXPECT_TRUE(w.Command4.isVisible());
    EXPECT_EQ(w.Command4.pos(), QPoint((1 * 1830 + 700) / 15, (2 * 1830 + 700) / 15));
}

TEST_F(HoleFinder, WithoutABlackProbePointNoHoleIsKnownAndNothingMoves) {
    WritePicture(PictureWithoutBlack());
    Quendal_Puzzle& w = Start();

    // No mark anywhere: every tile is its picture square, pixel for pixel.
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            EXPECT_TRUE(CellShowsHome(column, row, column, row)) << column << ',' << row;
        }
    }
    EXPECT_EQ(w.Model().HoleCode, "");
    EXPECT_FALSE(w.Model().HoleKnown());
    EXPECT_TRUE(w.Command4.isVisible());
    EXPECT_EQ(w.Command4.pos(), QPoint(8280 / 15, 6480 / 15));

    const QImage drawn = w.Pic.Image().copy();
    for (const Cell cell : {Cell{5, 5}, Cell{5, 4}, Cell{1, 5}, Cell{3, 3}, Cell{1, 1}}) {
        ClickCell(cell.column, cell.row);
    }
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        Key(key);
        Key(key);
    }
    EXPECT_EQ(BoardText(), SolvedBoardText());
    EXPECT_EQ(w.Pic.Image(), drawn);
}

}  // namespace
