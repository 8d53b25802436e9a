#pragma once

#include <QFile>
#include <memory>
#include <optional>
#include <string>

#include "puzzle/tile_grid.h"

// The two files of the game, both in the user's home folder: a picture that replaces the
// built-in one, and the saved game. Paths stay the bytes the system gives: a home folder whose
// name is no valid UTF-8 would lose bytes on the way through QString.
namespace home_files {

// The user's home folder as the bytes of its path: $HOME, or where HOME is unset or empty, the
// folder that the user database gives; empty when neither names one.
std::string HomeFolder();

// The files' paths, empty where there is no home folder.
std::string CustomPicturePath();
std::string SavedGamePath();

// The file at `path` opened for reading, or nothing where it is missing or no regular file (a
// folder, a FIFO, a device) or the path is empty.
std::unique_ptr<QFile> OpenRegularFile(const std::string& path);

// The board of a saved game: only a regular file counts, only its first 100 bytes are read, and
// it must hold 25 well-formed codes, each once. Anything else gives nothing.
std::optional<puzzle::TileGrid> ReadSavedGame(const std::string& path);

// Writes the whole text or nothing: the previous file stays in place until the new one is
// complete, and its owner can read it back. Only where no new file can be made next to it (a
// folder the user may not write) is a writable file overwritten in place. The save replaces only
// a regular file, also at the end of a chain of links, and follows a link in a shared folder
// only where the kernel's protected_symlinks rule would; anything else there (a folder, a FIFO,
// a socket, a device, another user's link) is kept. Gives the reason when the file could not be
// written, also where the path is empty for want of a home folder.
std::optional<std::string> WriteSavedGame(const std::string& path, const std::string& text);

}  // namespace home_files
