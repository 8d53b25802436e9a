#pragma once

#include <random>
#include <string>
#include <string_view>

// A save writes the new game into a file beside the old one and renames it into place. That file
// is named after the saved game, with the program's own marker and random letters or digits
// behind it ("Puzzleorder.quendal-save-Ab3dE9fGh2"): a name no one else would choose, so that
// what a crash leaves can be told from the player's own files, whatever they are called.
namespace temporary_save_name {

// A new name for a temporary file beside `target`.
std::string For(const std::string& target, std::minstd_rand& source);

// True when `name` is the name of a temporary file beside the file named `savedGame`, both
// names without a folder.
bool IsOneOf(std::string_view name, std::string_view savedGame);

}  // namespace temporary_save_name
