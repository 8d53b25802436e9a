#pragma once

#include <cstdint>

#include "tile_grid.h"

namespace puzzle {

// A column or row number, 1 to 5 on the board. A mouse press stores it as the single-precision
// value it computed; every other writer stores a whole number. 0 means "not yet set", and every
// comparison and sum treats it as 0.
using CellNumber = float;

// The state of the puzzle and the slides that change it. Nothing here draws.
//
// A slide brings the hole along its row or column to the target cell, one swap per cell, so every
// tile on the way moves one cell towards the place where the hole was. The span of the last slide
// (from the target back to the old hole cell) and its direction are recorded for the repaint.
struct BoardModel {
    CellNumber TargetRow = 0;
    CellNumber TargetCol = 0;
    CellNumber HoleRow = 0;
    CellNumber HoleCol = 0;
    CellNumber SavedTargetCol = 0;  // first column of the last row slide's span
    CellNumber SavedTargetRow = 0;  // first row of the last column slide's span
    CellNumber SavedHoleRow = 0;    // last row of the last column slide's span
    std::uint8_t SavedHoleCol = 0;  // last column of the last row slide's span
    TileGrid Board;
    TileCode HoleCode;  // the black tile's code; empty while no hole is known
    int SlideStep = 0;  // sign of (target - hole) along the last slide's line

    // Moves the target cell's tile into the hole cell and makes the target cell the hole.
    // Relies on the hole cell holding HoleCode; does not move the hole fields.
    void SwapWithHole();

    // Slide along the hole's row (TargetRow == HoleRow) or column (TargetCol == HoleCol) until
    // the hole stands on the target. Both cells must lie on the board. At least one swap is made,
    // so a target on the hole leaves the board as it was with SlideStep 0.
    void ShiftRow();
    void ShiftColumn();

    // False until the hole finder has recorded a hole cell.
    bool HoleKnown() const { return HoleCol != 0 && HoleRow != 0; }
};

}  // namespace puzzle
