#include "puzzle/tile_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace puzzle {
namespace {

TEST(TileCode, MakesBlankDigitBlankDigit) {
    EXPECT_EQ(MakeTileCode(2, 4), " 2 4");
    EXPECT_TRUE(IsWellFormedTileCode(MakeTileCode(5, 1)));
}

TEST(TileCode, WellFormedOnlyForBoardDigitsInPlace) {
    for (const char* text : {"", " 1 ", " 1 11", " 0 1", " 1 6", "01 1", " a 1", "\n1 1", "+1 1"}) {
        EXPECT_FALSE(IsWellFormedTileCode(text)) << '"' << text << '"';
    }
}

struct HomeCellCase {
    const char* code;
    double row;
    std::optional<std::uint8_t> column;
};

TEST(ReadHomeCell, ReadsTheTwoPiecesAsNumbers) {
    const HomeCellCase cases[] = {
        {" 2 4", 2, 4},
        {" 5 5", 5, 5},
        {"", 0, 0},                 // an empty text is row 0, column 0
        {" 3", 3, 0},               // the column piece lies beyond the end
        {"12 3", 12, 3},            // no blank: two digits
        {"\t3\n4", 3, 4},           // tabs and line feeds are passed over
        {"x1 2", 0, 2},             // a letter ends the number before it starts
        {"1x 2", 1, 2},             // ... or after it
        {" 2.5", 2, 0},             // ".5" rounds half to even: 0
        {" 1-1", 1, std::nullopt},  // a negative column cannot be held in 8 unsigned bits
        {"-1-0", -1, 0},
        {"+3+4", 3, 4},
    };
    for (const HomeCellCase& c : cases) {
        const HomeCell home = ReadHomeCell(c.code);
        EXPECT_EQ(home.Row, c.row) << '"' << c.code << '"';
        EXPECT_EQ(home.Column, c.column) << '"' << c.code << '"';
    }
}

TEST(ToUnsigned8, RoundsHalfToEvenWithinZeroTo255) {
    EXPECT_EQ(ToUnsigned8(0.5), 0);
    EXPECT_EQ(ToUnsigned8(1.5), 2);
    EXPECT_EQ(ToUnsigned8(2.5), 2);
    EXPECT_EQ(ToUnsigned8(-0.4), 0);
    EXPECT_EQ(ToUnsigned8(255.4), 255);
    EXPECT_EQ(ToUnsigned8(255.5), std::nullopt);
    EXPECT_EQ(ToUnsigned8(-0.6), std::nullopt);
    EXPECT_EQ(ToUnsigned8(std::nan("")), std::nullopt);
}

}  // namespace
}  // namespace puzzle
