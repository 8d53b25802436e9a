#include "tile_code.h"

#include <cmath>

namespace puzzle {

namespace {

bool IsSkippedSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A piece of `text` starting at `offset` (0-based), cut short at the end of the text.
std::string_view Piece(std::string_view text, std::size_t offset, std::size_t length) {
    if (offset >= text.size()) {
        return {};
    }
    return text.substr(offset, length);
}

}  // namespace

TileCode MakeTileCode(int homeRow, int homeColumn) {
    // Each number is written as a blank (where a minus sign would stand) and its digit.
    return TileCode{' ', static_cast<char>('0' + homeRow), ' ',
                    static_cast<char>('0' + homeColumn)};
}

bool IsWellFormedTileCode(std::string_view text) {
    auto isBoardDigit = [](char c) { return c >= '1' && c <= '0' + kBoardSize; };
    return text.size() == kTileCodeLength && text[0] == ' ' && isBoardDigit(text[1]) &&
           text[2] == ' ' && isBoardDigit(text[3]);
}

double ReadNumber(std::string_view piece) {
    double sign = 1;
    double value = 0;
    double fractionScale = 0;  // 0 before the decimal point, then 0.1, 0.01, ...
    bool signAllowed = true;
    for (char c : piece) {
        if (IsSkippedSpace(c)) {
            continue;
        }
        if (signAllowed && (c == '-' || c == '+')) {
            sign = c == '-' ? -1 : 1;
            signAllowed = false;
        } else if (IsDigit(c)) {
            signAllowed = false;
            if (fractionScale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * fractionScale;
                fractionScale /= 10;
            }
        } else if (c == '.' && fractionScale == 0) {
            signAllowed = false;
            fractionScale = 0.1;
        } else {
            break;
        }
    }
    return sign * value;
}

std::optional<std::uint8_t> ToUnsigned8(double value) {
    const double nearest = std::nearbyint(value);  // the default rounding: half to even
    if (!(nearest >= 0 && nearest <= 255)) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(nearest);
}

HomeCell ReadHomeCell(std::string_view code) {
    return HomeCell{ReadNumber(Piece(code, 0, 2)), ToUnsigned8(ReadNumber(Piece(code, 2, 2)))};
}

}  // namespace puzzle
