#pragma once

#include <string>

// A save writes the game to a temporary file "Puzzleorder." + 6 letters or digits beside the
// saved game and then renames it; a crash in between leaves that file behind. Removes every
// such regular file from the home folder, and nothing else. Call it only while no other copy of
// the game can be saving there.
void RemoveLeftoverSaveFiles(const std::string& homeFolder);
