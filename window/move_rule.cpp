// The move rule: a press picks the target cell, the click that follows slides the hole to it
// when the target lies in the hole's column or row.
#include <cmath>

#include "quendal_puzzle.h"

namespace {

constexpr double kCellPitch = 1830;  // twips; the gap before a tile belongs to its cell

}  // namespace

void Quendal_Puzzle::Pic_MouseDown(short /*Button*/, short /*Shift*/, float X, float Y) {
    PressX = X;
    PressY = Y;
    model_.TargetCol = static_cast<puzzle::CellNumber>(1 + std::floor(X / kCellPitch));
    model_.TargetRow = static_cast<puzzle::CellNumber>(1 + std::floor(Y / kCellPitch));
}

void Quendal_Puzzle::Pic_Click() {
    Command4.hide();
    puzzle::BoardModel& m = model_;
    constexpr puzzle::CellNumber kLast = puzzle::kBoardSize;
    // A press that the toolkit reports beyond the surface's top or left edge names no cell.
    if (m.TargetCol > kLast || m.TargetRow > kLast || m.TargetCol < 1 || m.TargetRow < 1) {
        return;
    }
    if (m.TargetRow == m.HoleRow && m.TargetCol == m.HoleCol) {
        return;
    }
    // The hole is looked up on the board, first in the target's column, then in its row.
    const int column = static_cast<int>(m.TargetCol);
    for (int i = 1; i <= puzzle::kBoardSize; ++i) {
        if (m.Board.at(column, i) == m.HoleCode) {
            m.HoleRow = static_cast<puzzle::CellNumber>(i);
            m.HoleCol = m.TargetCol;
            m.ShiftColumn();
            DrawColumnSpan();
            return;
        }
    }
    const int row = static_cast<int>(m.TargetRow);
    for (int k = 1; k <= puzzle::kBoardSize; ++k) {
        if (m.Board.at(k, row) == m.HoleCode) {
            m.HoleCol = static_cast<puzzle::CellNumber>(k);
            m.HoleRow = m.TargetRow;
            m.ShiftRow();
            DrawRowSpan();
            return;
        }
    }
}
