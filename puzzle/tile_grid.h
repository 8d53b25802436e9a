#pragma once

#include <array>
#include <cassert>

#include "tile_code.h"

namespace puzzle {

// The 5 x 5 arrangement of tile codes, indexed (column, row) from 1; column 1 is at the left,
// row 1 at the top. A fresh grid holds empty texts.
class TileGrid {
  public:
    TileCode& at(int column, int row) { return cells_[Index(column, row)]; }
    const TileCode& at(int column, int row) const { return cells_[Index(column, row)]; }

    friend bool operator==(const TileGrid&, const TileGrid&) = default;

  private:
    static std::size_t Index(int column, int row) {
        assert(column >= 1 && column <= kBoardSize && row >= 1 && row <= kBoardSize);
        return static_cast<std::size_t>((row - 1) * kBoardSize + (column - 1));
    }

    std::array<TileCode, kBoardSize * kBoardSize> cells_;
};

// Every cell holds the code of its own position: the picture is whole.
TileGrid SolvedBoard();

}  // namespace puzzle
