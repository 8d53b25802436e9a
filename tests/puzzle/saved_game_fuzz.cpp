// Feeds arbitrary bytes to the saved-game parser. Whatever it accepts must be a board that
// writes back to the same first 100 bytes and reads back to the same board.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "puzzle/saved_game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto board = puzzle::ParseSavedGame(bytes);
    if (!board) {
        return 0;
    }
    const std::string written = puzzle::FormatSavedGame(*board, -1);
    if (written.compare(0, puzzle::kSavedBoardBytes, bytes.substr(0, puzzle::kSavedBoardBytes)) !=
            0 ||
        puzzle::ParseSavedGame(written) != board) {
        std::abort();
    }
    return 0;
}
