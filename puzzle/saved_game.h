#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tile_grid.h"

namespace puzzle {

// The saved game is plain text: the 25 codes row by row with nothing between them (100 bytes),
// then the arrow mode as "-1" or " 1", then a carriage return and a line feed.
inline constexpr std::size_t kSavedBoardBytes = 100;

std::string FormatSavedGame(const TileGrid& board, int arrowMode);

// The board held in the first 100 bytes, or nothing unless they are 25 well-formed codes, each
// once. Whatever follows them is not looked at.
std::optional<TileGrid> ParseSavedGame(std::string_view bytes);

}  // namespace puzzle
