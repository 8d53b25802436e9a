// Scrambling the board from the menu, slide by slide on the cleared surface.
#include "quendal_puzzle.h"

void Quendal_Puzzle::Command1_Click() {
    Command6.hide();
    Pic.ClearSurface();
    Scramble();
    Pic.TakeFocus();
}

void Quendal_Puzzle::Scramble() {
    // Seeded anew from the time of day at every scramble.
    const puzzle::RandomSource random =
        scrambleSource_
            ? scrambleSource_
            : puzzle::RandomSource(puzzle::TimeSeededRandom(puzzle::SecondsSinceMidnight()));
    puzzle::ScramblePasses(model_, random, [this](puzzle::SlideLine line) {
        line == puzzle::SlideLine::Column ? DrawColumnSpan() : DrawRowSpan();
        Pic.RefreshSurface();  // the player watches every slide
    });
    if (!model_.HoleKnown()) {
        DrawBoard();  // nothing slid onto the cleared surface: show the board again
    }
    Frame1.show();
}
