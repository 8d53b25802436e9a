#include "board_model.h"

namespace puzzle {

namespace {

int Sign(CellNumber value) {
    return (value > 0) - (value < 0);
}

// Cell numbers on the board are whole, so they index the grid directly.
int Index(CellNumber cellNumber) {
    return static_cast<int>(cellNumber);
}

}  // namespace

void BoardModel::SwapWithHole() {
    Board.at(Index(HoleCol), Index(HoleRow)) = Board.at(Index(TargetCol), Index(TargetRow));
    Board.at(Index(TargetCol), Index(TargetRow)) = HoleCode;
}

void BoardModel::ShiftRow() {
    SavedTargetCol = TargetCol;
    SavedHoleCol = static_cast<std::uint8_t>(HoleCol);
    SlideStep = Sign(TargetCol - HoleCol);
    // The end test follows the swap: every call makes at least one swap.
    do {
        TargetCol = HoleCol + SlideStep;
        SwapWithHole();
        HoleCol = TargetCol;
    } while (TargetCol != SavedTargetCol);
}

void BoardModel::ShiftColumn() {
    SavedTargetRow = TargetRow;
    SavedHoleRow = HoleRow;
    SlideStep = Sign(TargetRow - HoleRow);
    do {
        TargetRow = HoleRow + SlideStep;
        SwapWithHole();
        HoleRow = TargetRow;
    } while (TargetRow != SavedTargetRow);
}

}  // namespace puzzle
