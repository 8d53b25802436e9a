/*
 * Tests the scramble. ScrambleDraw cuts a value in [0, 1) into draws 0 to 3, WrappedTarget turns a
 * hole position and a draw into the next target, and ScramblePasses slides the hole through the
 * board, calling back after every slide. RunScramble feeds one constant value as every draw and
 * logs the hole's cell and the cells each slide repainted. Fixed draws therefore give walks that
 * can be checked cell by cell.
 */
#include "puzzle/scramble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace puzzle {
namespace {

using Cell = std::pair<int, int>;  // (column, row)

BoardModel SolvedWithHoleAt55() {
    BoardModel model;
    model.Board = SolvedBoard();
    model.HoleCode = MakeTileCode(5, 5);
    model.HoleCol = 5;
    model.HoleRow = 5;
    return model;
}

struct ScrambleRecord {
    std::vector<Cell> holePath;  // the hole after each slide
    std::set<Cell> covered;      // every cell some slide's span repainted
};

// The callback runs after each slide, so the hole it logs is already in its new cell, and the
// Saved fields hold the span just slid.
ScrambleRecord RunScramble(BoardModel& model, double value) {
    ScrambleRecord record;
    // A slide can run either way, so its span goes from the lower cell number to the higher.
    auto span = [](CellNumber a, CellNumber b) {
        return std::pair{static_cast<int>(std::min(a, b)), static_cast<int>(std::max(a, b))};
    };
    ScramblePasses(
        model, [value] { return value; },
        [&](SlideLine line) {
            record.holePath.emplace_back(static_cast<int>(model.HoleCol),
                                         static_cast<int>(model.HoleRow));
            // A column slide keeps TargetCol and repaints rows. A row slide keeps TargetRow and
            // repaints columns.
            if (line == SlideLine::Column) {
                const auto [first, last] = span(model.SavedTargetRow, model.SavedHoleRow);
                for (int row = first; row <= last; ++row) {
                    record.covered.emplace(static_cast<int>(model.TargetCol), row);
                }
            } else {
                const auto [first, last] = span(model.SavedTargetCol, model.SavedHoleCol);
                for (int column = first; column <= last; ++column) {
                    record.covered.emplace(column, static_cast<int>(model.TargetRow));
                }
            }
        });
    return record;
}

std::set<Cell> NeverCovered(const ScrambleRecord& record) {
    std::set<Cell> cells;
    for (int column = 1; column <= 5; ++column) {
        for (int row = 1; row <= 5; ++row) {
            if (!record.covered.contains({column, row})) {
                cells.emplace(column, row);
            }
        }
    }
    return cells;
}

TEST(ScrambleDraw, CutsTheUnitIntervalIntoFourDraws) {
    EXPECT_EQ(ScrambleDraw(0.0), 0);
    // The cut points lie at multiples of 1/3.99. The largest value below 1/3.99 still draws 0,
    // 2/3.99 draws 2, and the largest double below 1 draws 3.
    EXPECT_EQ(ScrambleDraw(std::nextafter(1.0 / 3.99, 0.0)), 0);
    EXPECT_EQ(ScrambleDraw(2.0 / 3.99), 2);
    EXPECT_EQ(ScrambleDraw(std::nextafter(1.0, 0.0)), 3);
}

TEST(WrappedTarget, MovesTheHoleOnCyclicallyByDrawPlusOne) {
    // Row h lists the targets for draws 0 to 3. The hole moves on by draw + 1 and wraps from 5 to
    // 1, so hole 4 with draw 3 targets 4 + 4 - 5 = 3. The target never equals the hole.
    const int expected[5][4] = {
        {2, 3, 4, 5}, {3, 4, 5, 1}, {4, 5, 1, 2}, {5, 1, 2, 3}, {1, 2, 3, 4}};
    for (int hole = 1; hole <= 5; ++hole) {
        for (int draw = 0; draw <= 3; ++draw) {
            EXPECT_EQ(WrappedTarget(static_cast<CellNumber>(hole), draw), expected[hole - 1][draw]);
        }
    }
}

TEST(ScramblePasses, AlwaysDrawingZeroWalksTheDiagonalAndLeavesNineCellsUnpainted) {
    BoardModel model = SolvedWithHoleAt55();
    const ScrambleRecord record = RunScramble(model, 0.0);

    ASSERT_EQ(record.holePath.size(), 100u);
    // Draw 0 moves the hole on by one each slide, first along its column and then along its row:
    // from (5, 5) to (5, 1), to (1, 1), to (1, 2). Every 10 slides bring it back to (5, 5).
    const std::vector<Cell> firstPasses = {{5, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}};
    EXPECT_TRUE(std::equal(firstPasses.begin(), firstPasses.end(), record.holePath.begin()));
    for (std::size_t slide = 9; slide < 100; slide += 10) {
        EXPECT_EQ(record.holePath[slide], Cell(5, 5)) << "after pass " << (slide + 1) / 2;
    }
    const std::set<Cell> black = {{3, 2}, {4, 2}, {1, 3}, {4, 3}, {1, 4},
                                  {2, 4}, {1, 5}, {2, 5}, {3, 5}};
    EXPECT_EQ(NeverCovered(record), black);
}

TEST(ScramblePasses, AlwaysDrawingThreeStepsBackAndLeavesNineCellsUnpainted) {
    BoardModel model = SolvedWithHoleAt55();
    const ScrambleRecord record = RunScramble(model, std::nextafter(1.0, 0.0));

    // Draw 3 moves the hole back by one each slide, from (5, 5) to (5, 4) to (4, 4), down the
    // diagonal in reverse.
    const std::vector<Cell> firstPasses = {{5, 4}, {4, 4}, {4, 3}, {3, 3}, {3, 2},
                                           {2, 2}, {2, 1}, {1, 1}, {1, 5}, {5, 5}};
    EXPECT_TRUE(std::equal(firstPasses.begin(), firstPasses.end(), record.holePath.begin()));
    const std::set<Cell> black = {{3, 1}, {4, 1}, {5, 1}, {4, 2}, {5, 2},
                                  {2, 3}, {5, 3}, {2, 4}, {3, 4}};
    EXPECT_EQ(NeverCovered(record), black);
}

TEST(ScramblePasses, KeepsTheCodesAndLeavesTargetOnTheHole) {
    BoardModel model = SolvedWithHoleAt55();
    TimeSeededRandom random(12345.678f);
    // std::ref hands ScramblePasses the generator itself, so its state advances with each draw.
    ScramblePasses(model, std::ref(random), [](SlideLine) {});

    std::multiset<TileCode> codes;
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            codes.insert(model.Board.at(column, row));
        }
    }
    const TileGrid solved = SolvedBoard();
    std::multiset<TileCode> solvedCodes;
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            solvedCodes.insert(solved.at(column, row));
        }
    }
    // Equal multisets show that the scramble only rearranged the 25 codes.
    EXPECT_EQ(codes, solvedCodes);
    EXPECT_EQ(model.Board.at(static_cast<int>(model.HoleCol), static_cast<int>(model.HoleRow)),
              model.HoleCode);
    EXPECT_EQ(model.TargetCol, model.HoleCol);
    EXPECT_EQ(model.TargetRow, model.HoleRow);
}

TEST(ScramblePasses, MakesNoSlideWhileNoHoleIsKnown) {
    BoardModel model;
    model.Board = SolvedBoard();
    int slides = 0;
    int draws = 0;
    // A default model knows no hole, so ScramblePasses must return before drawing any value.
    ScramblePasses(
        model, [&] { return ++draws, 0.0; }, [&](SlideLine) { ++slides; });
    EXPECT_EQ(slides, 0);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(model.Board, SolvedBoard());
    EXPECT_FALSE(model.HoleKnown());
}

TEST(TimeSeededRandom, StaysBelowOneAndRepeatsForTheSameSeed) {
    TimeSeededRandom first(43200.5f);
    TimeSeededRandom second(43200.5f);
    // ASSERT stops at the first draw that falls outside [0, 1) or differs between the two
    // generators.
    for (int i = 0; i < 100000; ++i) {
        const double v = first();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        ASSERT_EQ(v, second());
    }
}

TEST(SecondsSinceMidnight, LiesWithinOneDay) {
    const float seconds = SecondsSinceMidnight();
    EXPECT_GE(seconds, 0.0f);
    EXPECT_LT(seconds, 86401.0f);
}

}  // namespace
}  // namespace puzzle
