/*
 * Builds the solved board: cell (column, row) gets MakeTileCode(row, column), the code naming that
 * same cell.
 */
#include "tile_grid.h"

namespace puzzle {

TileGrid SolvedBoard() {
    TileGrid board;
    for (int row = 1; row <= kBoardSize; ++row) {
        for (int column = 1; column <= kBoardSize; ++column) {
            board.at(column, row) = MakeTileCode(row, column);
        }
    }
    return board;
}

}  // namespace puzzle
