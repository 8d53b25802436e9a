/*
 * Turns a board into the saved game's text and back. FormatSavedGame writes the 25 codes row by
 * row, then the arrow mode and a line end. ParseSavedGame reads the first 100 bytes back as 25
 * codes and refuses the whole board on any malformed or repeated code.
 */
#include "saved_game.h"

#include <bitset>
#include <cstdlib>

namespace puzzle {

namespace {

// A number as its decimal text, with a blank where a plus sign would stand.
std::string SignedNumberText(int number) {
    // An arrow mode of -1 gives "-1" and 1 gives " 1", two bytes each.
    return (number < 0 ? "-" : " ") + std::to_string(std::abs(number));
}

}  // namespace

std::string FormatSavedGame(const TileGrid& board, int arrowMode) {
    std::string text;
    text.reserve(kSavedBoardBytes + 4);
    for (int row = 1; row <= kBoardSize; ++row) {
        for (int column = 1; column <= kBoardSize; ++column) {
            text += board.at(column, row);
        }
    }
    text += SignedNumberText(arrowMode);
    text += "\r\n";
    return text;
}

std::optional<TileGrid> ParseSavedGame(std::string_view bytes) {
    if (bytes.size() < kSavedBoardBytes) {
        return std::nullopt;
    }
    TileGrid board;
    std::bitset<kBoardSize * kBoardSize> seen;
    std::size_t offset = 0;
    for (int row = 1; row <= kBoardSize; ++row) {
        for (int column = 1; column <= kBoardSize; ++column, offset += kTileCodeLength) {
            const std::string_view code = bytes.substr(offset, kTileCodeLength);
            if (!IsWellFormedTileCode(code)) {
                return std::nullopt;
            }
            // Each home cell has one bit: " 2 3" has home (2-1)*5 + (3-1) = 7, so a second code
            // whose home is 7 fails the parse.
            const std::size_t home =
                static_cast<std::size_t>((code[1] - '1') * kBoardSize + (code[3] - '1'));
            if (seen.test(home)) {
                return std::nullopt;
            }
            seen.set(home);
            board.at(column, row) = TileCode(code);
        }
    }
    return board;
}

}  // namespace puzzle
