// Painting the tiles: every cell shows the picture's square at the home of the code it holds,
// a slide repaints exactly the cells it changed, and a picture of another size is cut at the
// same places with the back colour wherever a square leaves it.
#include <QImage>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "window_fixture.h"

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);

using Cell = std::pair<int, int>;  // column, row

// An image in which neighbouring pixels differ, unlike anything a tile would put there.
QImage Pattern(QSize size) {
    QImage pattern(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            pattern.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, 7 + ((x ^ y) & 127)));
        }
    }
    return pattern;
}

// Covers the whole surface, gaps included, with a pattern, as if something else had been drawn
// there before.
QImage CoverSurface(PictureSurface& surface) {
    const QImage pattern = Pattern(surface.Image().size());
    const double width = pattern.width() * 15.0;
    const double height = pattern.height() * 15.0;
    surface.CopyPictureRect(pattern, 0, 0, static_cast<float>(width), static_cast<float>(height), 0,
                            0, width, height);
    EXPECT_EQ(surface.Image(), pattern);
    return pattern;
}

// The home square of a code, as "column,row".
Cell HomeOf(const std::string& code) {
    return {code[3] - '0', code[1] - '0'};
}

// The surface pixels of a cell's tile that differ from the picture's square at `home`.
std::vector<QPoint> PixelsUnlikeSquare(const QImage& surface, const QImage& picture, Cell cell,
                                       Cell home) {
    std::vector<QPoint> unlike;
    const QPoint tile(2 + 122 * (cell.first - 1), 2 + 122 * (cell.second - 1));
    const QPoint square(120 * (home.first - 1), 120 * (home.second - 1));
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (surface.pixel(tile + QPoint(x, y)) != picture.pixel(square + QPoint(x, y))) {
                unlike.push_back(tile + QPoint(x, y));
            }
        }
    }
    return unlike;
}

using BoardDrawing = WindowTest;

TEST_F(BoardDrawing, EveryCellShowsTheSquareAtTheHomeOfItsCode) {
    // The codes in reverse order: every tile but the centre one stands away from home, the
    // black one in (1, 1).
    std::string reversed;
    const std::string solved = SolvedBoardText();
    for (int k = 24; k >= 0; --k) {
        reversed += solved.substr(4 * k, 4);
    }
    WriteHomeFile("Puzzleorder", QByteArray::fromStdString(reversed + "-1\r\n"));
    Quendal_Puzzle& w = Start();
    ASSERT_EQ(BoardText(), reversed);

    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            const Cell home = HomeOf(w.Model().Board.at(column, row));
            EXPECT_EQ(home, Cell(6 - column, 6 - row));
            const std::vector<QPoint> unlike =
                PixelsUnlikeSquare(w.Pic.Image(), w.PuzzlePicture(), {column, row}, home);
            if (column == 1 && row == 1) {
                // The hole carries the finder's red mark and nothing else.
                ASSERT_EQ(unlike, std::vector<QPoint>{ProbePixel(1, 1)});
                EXPECT_EQ(SurfacePixel(unlike.front()), kRed);
            } else {
                EXPECT_TRUE(unlike.empty()) << column << ',' << row << ": " << unlike.size();
            }
        }
    }
    // The gaps between the tiles stay black.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(SurfacePixel({122 * i, 300}), kBlack);
        EXPECT_EQ(SurfacePixel({122 * i + 1, 300}), kBlack);
        EXPECT_EQ(SurfacePixel({300, 122 * i}), kBlack);
        EXPECT_EQ(SurfacePixel({300, 122 * i + 1}), kBlack);
    }
}

struct SpanCase {
    const char* name;
    Cell hole;
    Cell target;
    std::set<Cell> repainted;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << c.name;
}

class SpanRepaint : public WindowTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(SpanRepaint, PaintsExactlyTheCellsOfTheSlideAndNothingElse) {
    const SpanCase& c = GetParam();
    WriteHomeFile("Puzzleorder",
                  QByteArray::fromStdString(
                      SwapCodes(SolvedBoardText(), c.hole.first, c.hole.second, 5, 5) + "-1\r\n"));
    Quendal_Puzzle& w = Start();
    ASSERT_EQ(Cell(w.Model().HoleCol, w.Model().HoleRow), c.hole);
    const puzzle::TileGrid before = w.Model().Board;
    const QImage pattern = CoverSurface(w.Pic);

    ClickCell(c.target.first, c.target.second);

    ASSERT_EQ(Cell(w.Model().HoleCol, w.Model().HoleRow), c.target);
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            EXPECT_EQ(w.Model().Board.at(column, row) != before.at(column, row),
                      c.repainted.contains({column, row}))
                << "code of " << column << ',' << row;
        }
    }
    // Inside the span every pixel is the square of the code now held; everywhere else, gaps
    // and the old hole's surroundings included, the pattern is untouched.
    const QImage& surface = w.Pic.Image();
    int wrong = 0;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            QRgb expected = pattern.pixel(x, y);
            for (const Cell& cell : c.repainted) {
                const QRect tile = TileRect(cell.first, cell.second);
                if (tile.contains(x, y)) {
                    const Cell home = HomeOf(w.Model().Board.at(cell.first, cell.second));
                    expected = w.PuzzlePicture().pixel(120 * (home.first - 1) + x - tile.left(),
                                                       120 * (home.second - 1) + y - tile.top());
                }
            }
            if (surface.pixel(x, y) != expected && ++wrong <= 5) {
                ADD_FAILURE() << "pixel " << x << ',' << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

const SpanCase kSpanCases[] = {
    {"UpAColumn", {3, 5}, {3, 2}, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
    {"DownAColumn", {4, 1}, {4, 3}, {{4, 1}, {4, 2}, {4, 3}}},
    {"AcrossAWholeRow", {1, 4}, {5, 4}, {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}},
    {"OneCellLeft", {5, 2}, {4, 2}, {{4, 2}, {5, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Slides, SpanRepaint, ::testing::ValuesIn(kSpanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardDrawing, ASlideKeepsTheMarkOfABlackCellOutsideItsSpan) {
    // The built-in picture with a second black square: both cells are marked at start.
    QImage picture = Quendal_Puzzle().PuzzlePicture();
    for (int y = 120; y < 240; ++y) {
        for (int x = 120; x < 240; ++x) {
            picture.setPixel(x, y, kBlack);
        }
    }
    WritePicture(picture);
    Quendal_Puzzle& w = Start();
    ASSERT_EQ(SurfacePixel(ProbePixel(2, 2)), kRed);
    ASSERT_EQ(SurfacePixel(ProbePixel(5, 5)), kRed);

    ClickCell(5, 2);

    EXPECT_EQ(SurfacePixel(ProbePixel(2, 2)), kRed);
    // The cells of the slide are painted whole: the hole's own mark is gone with it.
    for (int row = 2; row <= 5; ++row) {
        EXPECT_TRUE(CellShowsItsCode(5, row)) << row;
    }
    EXPECT_EQ(w.Model().Board.at(5, 5), " 4 5");
}

// Pictures of another size are cut at the same places; where a square leaves the picture the
// surface gets its black back colour, whatever was drawn there before.
class OtherPictureSize : public WindowTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(OtherPictureSize, PaintsTheBackColourWhereASquareLeavesThePicture) {
    const QImage picture = Pattern(GetParam());
    WritePicture(picture);
    Quendal_Puzzle& w = Start();
    // Only the top-left 600 x 600 pixels that the board uses are kept.
    ASSERT_EQ(w.PuzzlePicture().size(), GetParam().boundedTo(QSize(600, 600)));
    const QImage cover = CoverSurface(w.Pic);

    Probe().DrawBoard();

    const QImage& surface = w.Pic.Image();
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            const QRect tile = TileRect(column, row);
            int wrong = 0;
            for (int y = 0; y < 120; ++y) {
                for (int x = 0; x < 120; ++x) {
                    const QPoint source(120 * (column - 1) + x, 120 * (row - 1) + y);
                    const QRgb expected = picture.valid(source) ? picture.pixel(source) : kBlack;
                    wrong += surface.pixel(tile.topLeft() + QPoint(x, y)) != expected;
                }
            }
            EXPECT_EQ(wrong, 0) << "tile " << column << ',' << row;
        }
    }
    // The gaps keep what was drawn there.
    EXPECT_EQ(surface.pixel(122, 300), cover.pixel(122, 300));
    EXPECT_EQ(surface.pixel(300, 489), cover.pixel(300, 489));
}

INSTANTIATE_TEST_SUITE_P(Sizes, OtherPictureSize,
                         ::testing::Values(QSize(500, 450), QSize(130, 600), QSize(640, 700)),
                         [](const auto& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

}  // namespace
