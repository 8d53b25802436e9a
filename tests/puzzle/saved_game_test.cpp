/*
 * Tests the saved-game text. FormatSavedGame writes the 25 tile codes row by row, four characters
 * each, then the arrow mode in two characters and a CR LF. ParseSavedGame rebuilds the board from
 * the codes alone and rejects any text whose first 100 bytes are not 25 distinct well-formed
 * codes.
 */
#include "puzzle/saved_game.h"

#include <gtest/gtest.h>

#include <string>

namespace puzzle {
namespace {

const std::string kSolvedCodes =
    " 1 1 1 2 1 3 1 4 1 5 2 1 2 2 2 3 2 4 2 5 3 1 3 2 3 3 3 4 3 5"
    " 4 1 4 2 4 3 4 4 4 5 5 1 5 2 5 3 5 4 5 5";

TEST(FormatSavedGame, WritesCodesRowByRowThenTheArrowMode) {
    EXPECT_EQ(FormatSavedGame(SolvedBoard(), -1), kSolvedCodes + "-1\r\n");
    EXPECT_EQ(FormatSavedGame(SolvedBoard(), +1), kSolvedCodes + " 1\r\n");
    // 25 codes of 4 bytes, 2 bytes for the mode and 2 for the line end: 104.
    EXPECT_EQ(FormatSavedGame(SolvedBoard(), -1).size(), 104u);
}

TEST(SavedGame, RoundTripsAMixedBoard) {
    TileGrid board = SolvedBoard();
    // Column 2, row 3 now holds " 5 5", which is group 11 of the text.
    std::swap(board.at(2, 3), board.at(5, 5));
    std::swap(board.at(1, 1), board.at(4, 2));
    const std::string text = FormatSavedGame(board, 1);
    // The k-th group of four is the cell in row k / 5 + 1, column k % 5 + 1.
    EXPECT_EQ(text.substr(4 * (5 * 2 + 1), 4), " 5 5");
    EXPECT_EQ(ParseSavedGame(text), board);
}

TEST(ParseSavedGame, IgnoresWhatFollowsTheCodes) {
    for (const std::string tail : {"", "-1", " 1\r\n", "garbage after the board\n\0\xff"}) {
        EXPECT_EQ(ParseSavedGame(kSolvedCodes + tail), SolvedBoard()) << tail;
    }
}

TEST(ParseSavedGame, RejectsAnythingButTwentyFiveDistinctCodes) {
    auto withCode = [](int index, const std::string& code) {
        std::string text = kSolvedCodes;
        text.replace(static_cast<std::size_t>(4 * index), 4, code);
        return text;
    };
    // Each damaged text differs from the solved codes in one respect. The NUL case builds its code
    // with an explicit length, so the NUL byte stays in the string.
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"short", kSolvedCodes.substr(0, 99)},
        {"line end inside the codes", withCode(7, " 2\r\n")},
        {"duplicate code", withCode(24, " 1 1")},
        {"row 0", withCode(0, " 0 1")},
        {"column 6", withCode(3, " 1 6")},
        {"letters", withCode(12, " a b")},
        {"no blanks", withCode(5, "2121")},
        {"minus sign", withCode(0, "-1 1")},
        {"a NUL byte", withCode(9, std::string(" 2\0005", 4))},
    };
    for (const auto& [what, text] : damaged) {
        EXPECT_EQ(ParseSavedGame(text), std::nullopt) << what;
    }
}

}  // namespace
}  // namespace puzzle
