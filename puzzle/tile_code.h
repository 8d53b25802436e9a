#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace puzzle {

// Names a tile by its home cell: blank, home row digit, blank, home column digit.
// The row comes first although the board is indexed column first.
using TileCode = std::string;

inline constexpr int kBoardSize = 5;
inline constexpr std::size_t kTileCodeLength = 4;

// The code of the tile whose home is (homeRow, homeColumn), both 1 to 5.
TileCode MakeTileCode(int homeRow, int homeColumn);

// True for exactly the 25 codes that MakeTileCode gives.
bool IsWellFormedTileCode(std::string_view text);

// Reads the number at the start of a piece of text: blanks, tabs and line feeds are passed over,
// then an optional sign, digits, and an optional decimal point with digits. Anything else ends
// the number; a piece without one reads as 0.
double ReadNumber(std::string_view piece);

// The nearest whole number held in 8 unsigned bits, a half going to the even neighbour; nothing
// when that number lies outside 0 to 255.
std::optional<std::uint8_t> ToUnsigned8(double value);

struct HomeCell {
    double Row = 0;                      // characters 1 and 2 of the code
    std::optional<std::uint8_t> Column;  // characters 3 and 4; nothing if not convertible
};

// Where a tile stands when the picture is whole. An empty text gives row 0 and column 0.
HomeCell ReadHomeCell(std::string_view code);

}  // namespace puzzle
