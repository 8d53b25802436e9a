#pragma once

#include <string>

// A save writes the game to a temporary file beside the saved game and then renames it; a crash
// in between leaves that file behind. Removes every such regular file of this user's from the
// home folder, and nothing else: only the name that a save gives its temporary file counts, so
// the player's own files stay, whatever they are called. Call it only while no other copy of the
// game can be saving there.
void RemoveLeftoverSaveFiles(const std::string& homeFolder);
