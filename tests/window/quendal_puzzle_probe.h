/*
 * Forwards each call straight to the wrapped window, so tests can drive its painting, hole search
 * and scramble one step at a time.
 */
#pragma once

#include "window/quendal_puzzle.h"

// Reaches the window's private routines for tests and benchmarks.
class QuendalPuzzleProbe {
  public:
    explicit QuendalPuzzleProbe(Quendal_Puzzle& window) : window_(window) {}

    void PaintCell(int column, int row) { window_.PaintCell(column, row); }
    void DrawBoard() { window_.DrawBoard(); }
    void DrawColumnSpan() { window_.DrawColumnSpan(); }
    void FindHole() { window_.FindHole(); }
    void Scramble() { window_.Scramble(); }
    puzzle::BoardModel& Model() { return window_.model_; }

  private:
    // A reference, not a copy: the probe must not outlive the window it was built on.
    Quendal_Puzzle& window_;
};
