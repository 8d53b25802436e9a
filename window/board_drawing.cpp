// Painting the tiles: every cell shows the square of the puzzle picture at the home cell of the
// code it holds. After a slide only the cells whose codes changed are painted again.
#include "puzzle/tile_code.h"
#include "quendal_puzzle.h"

namespace {

constexpr int kTile = 1800;       // twips, on the surface and in the picture
constexpr int kCellPitch = 1830;  // twips on the surface: a tile and the 30-twip gap before it
constexpr int kFirstTile = 30;

}  // namespace

void Quendal_Puzzle::PaintCell(int column, int row) {
    const puzzle::HomeCell home = puzzle::ReadHomeCell(model_.Board.at(column, row));
    if (!home.Column) {
        return;  // a column that names no place in the picture: nothing to copy
    }
    const int sourceLeft = (*home.Column - 1) * kTile;
    const double sourceTop = (home.Row - 1) * kTile;
    Pic.CopyPictureRect(PuzzlePicture(), static_cast<float>(kFirstTile + kCellPitch * (column - 1)),
                        static_cast<float>(kFirstTile + kCellPitch * (row - 1)), kTile, kTile,
                        sourceLeft, sourceTop, kTile, kTile);
}

void Quendal_Puzzle::DrawBoard() {
    for (int row = 1; row <= puzzle::kBoardSize; ++row) {
        for (int column = 1; column <= puzzle::kBoardSize; ++column) {
            PaintCell(column, row);
        }
    }
}

namespace {

// Walks from `first` to `last`, both included, in steps of `step` (-1 or +1).
template <typename PaintOne>
void WalkSpan(int first, int last, int step, PaintOne paintOne) {
    if (step == 0) {
        paintOne(first);  // a slide onto its own cell changed that cell alone
        return;
    }
    for (int i = first; step > 0 ? i <= last : i >= last; i += step) {
        paintOne(i);
    }
}

}  // namespace

void Quendal_Puzzle::DrawColumnSpan() {
    const int column = static_cast<int>(model_.TargetCol);
    WalkSpan(static_cast<int>(model_.SavedTargetRow), static_cast<int>(model_.SavedHoleRow),
             -model_.SlideStep, [&](int row) { PaintCell(column, row); });
}

void Quendal_Puzzle::DrawRowSpan() {
    const int row = static_cast<int>(model_.TargetRow);
    WalkSpan(static_cast<int>(model_.SavedTargetCol), model_.SavedHoleCol, -model_.SlideStep,
             [&](int column) { PaintCell(column, row); });
}
