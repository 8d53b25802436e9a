#pragma once

#include <QImage>

#include "puzzle/board_model.h"
#include "puzzle/scramble.h"
#include "toolkit/command_button.h"
#include "toolkit/frame.h"
#include "toolkit/picture_surface.h"
#include "toolkit/surface_events.h"
#include "toolkit/top_level_window.h"

// The one window of the game and the owner of all its state: the board model, the press point,
// the arrow mode, the puzzle picture and the controls. Every action is one of its event
// handlers or a routine that they call. Positions are twips, colours the toolkit's numbers.
class Quendal_Puzzle : public TopLevelWindow, public SurfaceEvents {
  public:
    Quendal_Puzzle();

    // Window events.
    void Form_Load();
    void Form_Unload(short& Cancel) override;

    // Surface events.
    void Pic_MouseDown(short Button, short Shift, float X, float Y) override;
    void Pic_Click() override;
    void Pic_DblClick() override;
    void pic_KeyDown(short KeyCode, short Shift) override;
    void pic_MouseMove(short Button, short Shift, float X, float Y) override;

    // Button clicks.
    void Command1_Click();  // "verwürfeln"
    void Command2_Click();  // the panel's "OK"
    void Command3_Click();  // "Spiel beenden"
    void Command4_Click();  // the on-board "info"
    void Command5_Click();  // the panel's "info"
    void Command6_Click();  // the info screen's "OK"
    void Command7_Click();  // the arrow-key setting

    // The scramble normally seeds a generator from the time of day at each run; a fixed source
    // makes it repeatable.
    void UseScrambleSource(puzzle::RandomSource source) { scrambleSource_ = std::move(source); }

    // Writes the board and the arrow mode to the saved-game file; touches no control, so it may
    // also run when the window system has already gone.
    void SaveGame() const;

    const puzzle::BoardModel& Model() const { return model_; }
    float PressX = 0;  // where a mouse button last went down on the surface, twips
    float PressY = 0;
    short ArrowMode = 0;  // -1: an arrow names where a tile moves; +1: where the hole moves
    const QImage& PuzzlePicture() const { return puzzlePicture_; }

    // The controls, in the order of the window's description.
    PictureSurface Pic;
    CommandButton Command6;
    CommandButton Command4;
    Frame Frame1;
    CommandButton Command1;
    CommandButton Command7;
    CommandButton Command5;
    CommandButton Command3;
    CommandButton Command2;

  private:
    friend class QuendalPuzzleProbe;  // lets tests and benchmarks call the private routines

    void PaintCell(int column, int row);
    void DrawBoard();
    void DrawColumnSpan();
    void DrawRowSpan();
    void FindHole();
    void Scramble();

    puzzle::BoardModel model_;
    QImage puzzlePicture_;
    puzzle::RandomSource scrambleSource_;
};
