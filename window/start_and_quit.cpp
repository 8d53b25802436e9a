// Start-up, saving the game when the window unloads, and quitting.
#include <cstdio>

#include "puzzle/saved_game.h"
#include "quendal_puzzle.h"
#include "system/home_files.h"
#include "toolkit/picture_file.h"

void Quendal_Puzzle::Form_Load() {
    if (const auto file = home_files::OpenRegularFile(home_files::CustomPicturePath())) {
        if (auto picture = LoadPictureFile(*file)) {
            puzzlePicture_ = std::move(*picture);
        }
    }
    if (auto saved = home_files::ReadSavedGame(home_files::SavedGamePath())) {
        model_.Board = std::move(*saved);
    } else {
        model_.Board = puzzle::SolvedBoard();
    }
    DrawBoard();
    FindHole();
    ShowWindow();
    Pic.TakeFocus();
    ArrowMode = -1;
}

void Quendal_Puzzle::Form_Unload(short& /*Cancel*/) {
    SaveGame();
}

void Quendal_Puzzle::SaveGame() const {
    const std::string path = home_files::SavedGamePath();
    if (auto failure =
            home_files::WriteSavedGame(path, puzzle::FormatSavedGame(model_.Board, ArrowMode))) {
        // The previous file stays as it was; quitting goes on, and the player learns why the
        // game will not come back.
        // Without a home folder there is no path to name.
        std::fprintf(stderr, "Quendal-Puzzle: could not save the game%s%s: %s\n",
                     path.empty() ? "" : " to ", path.c_str(), failure->c_str());
    }
}

void Quendal_Puzzle::Command3_Click() {
    UnloadWindow();
    EndProgram();
}
