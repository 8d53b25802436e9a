// Finding the hole by its colour on the freshly drawn board.
#include "quendal_puzzle.h"
#include "toolkit/twips.h"

void Quendal_Puzzle::FindHole() {
    // Every cell is probed, column by column, and every black probe point is marked; the last
    // black cell in that order is the hole.
    for (int column = 1; column <= puzzle::kBoardSize; ++column) {
        for (int row = 1; row <= puzzle::kBoardSize; ++row) {
            const int x = 1830 * column - 250;
            const int y = 1830 * row - 250;
            if (Pic.ReadPoint(x, y) != toolkit_colour::kBlack) {
                continue;
            }
            Pic.SetPoint(x, y, toolkit_colour::kRed);
            model_.HoleCode = model_.Board.at(column, row);
            model_.HoleRow = static_cast<puzzle::CellNumber>(row);
            model_.HoleCol = static_cast<puzzle::CellNumber>(column);
            twips::Move(Command4, (column - 1) * 1830 + 700, (row - 1) * 1830 + 700);
        }
    }
}
