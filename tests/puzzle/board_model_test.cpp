/*
 * Tests how BoardModel slides tiles on a solved board whose hole is at column 5, row 5, with cells
 * addressed as at(column, row). ShiftRow and ShiftColumn move the hole's code to the target cell
 * and pass each tile in between one cell towards the old hole. They record the span in the
 * SavedTarget and SavedHole fields, and the hole's direction in SlideStep.
 */
#include "puzzle/board_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace puzzle {
namespace {

// Takes column then row, while MakeTileCode takes row then column, so Home(4, 2) is " 2 4".
TileCode Home(int column, int row) {
    return MakeTileCode(row, column);
}

// A solved board whose hole is the bottom-right tile, as the built-in picture has it.
BoardModel SolvedWithHoleAt55() {
    BoardModel model;
    model.Board = SolvedBoard();
    model.HoleCode = Home(5, 5);
    model.HoleCol = 5;
    model.HoleRow = 5;
    return model;
}

TEST(SolvedBoard, PutsTheRowDigitFirst) {
    const TileGrid board = SolvedBoard();
    EXPECT_EQ(board.at(1, 1), " 1 1");
    EXPECT_EQ(board.at(4, 2), " 2 4");
    EXPECT_EQ(board.at(5, 5), " 5 5");
}

TEST(ShiftRow, SlidesFourTilesTowardsTheHoleAndBack) {
    BoardModel model = SolvedWithHoleAt55();
    model.TargetRow = 5;
    model.TargetCol = 1;
    // The hole is at column 5 and the target at column 1. The tiles of columns 1 to 4 each move
    // one to the right, and SlideStep is -1 because the hole moved left. The later slides run the
    // hole from 1 to 3 and then from 3 back to 5.
    model.ShiftRow();

    EXPECT_EQ(model.Board.at(1, 5), model.HoleCode);
    for (int column = 2; column <= 5; ++column) {
        EXPECT_EQ(model.Board.at(column, 5), Home(column - 1, 5)) << column;
    }
    EXPECT_EQ(model.TargetCol, 1);
    EXPECT_EQ(model.HoleCol, 1);
    EXPECT_EQ(model.SavedTargetCol, 1);
    EXPECT_EQ(model.SavedHoleCol, 5);
    EXPECT_EQ(model.SlideStep, -1);

    model.TargetCol = 3;
    model.ShiftRow();
    EXPECT_EQ(model.Board.at(1, 5), Home(1, 5));
    EXPECT_EQ(model.Board.at(2, 5), Home(2, 5));
    EXPECT_EQ(model.Board.at(3, 5), model.HoleCode);
    EXPECT_EQ(model.Board.at(4, 5), Home(3, 5));
    EXPECT_EQ(model.Board.at(5, 5), Home(4, 5));
    EXPECT_EQ(model.SavedTargetCol, 3);
    EXPECT_EQ(model.SavedHoleCol, 1);
    EXPECT_EQ(model.SlideStep, +1);

    model.TargetCol = 5;
    model.ShiftRow();
    EXPECT_EQ(model.Board, SolvedBoard());
    EXPECT_EQ(model.TargetRow, 5);
    EXPECT_EQ(model.HoleRow, 5);
}

TEST(ShiftColumn, SlidesTheTilesAboveTheHoleDownAndRecordsTheSpan) {
    BoardModel model = SolvedWithHoleAt55();
    model.TargetCol = 5;
    model.TargetRow = 2;
    // The target is row 2 above the hole in row 5. Rows 2 to 4 each move down one, and the hole
    // rises to row 2.
    model.ShiftColumn();

    EXPECT_EQ(model.Board.at(5, 1), Home(5, 1));
    EXPECT_EQ(model.Board.at(5, 2), model.HoleCode);
    EXPECT_EQ(model.Board.at(5, 3), Home(5, 2));
    EXPECT_EQ(model.Board.at(5, 4), Home(5, 3));
    EXPECT_EQ(model.Board.at(5, 5), Home(5, 4));
    EXPECT_EQ(model.SavedTargetRow, 2);
    EXPECT_EQ(model.SavedHoleRow, 5);
    EXPECT_EQ(model.SlideStep, -1);
    EXPECT_EQ(model.HoleRow, 2);
    EXPECT_EQ(model.TargetRow, 2);
    EXPECT_EQ(model.HoleCol, 5);
    EXPECT_EQ(model.TargetCol, 5);

    model.TargetRow = 5;
    model.ShiftColumn();
    EXPECT_EQ(model.Board, SolvedBoard());
}

TEST(Slides, ANeighbourTargetSwapsExactlyTwoCells) {
    BoardModel model = SolvedWithHoleAt55();
    model.TargetRow = 4;
    model.TargetCol = 5;
    model.ShiftColumn();

    TileGrid expected = SolvedBoard();
    std::swap(expected.at(5, 4), expected.at(5, 5));
    EXPECT_EQ(model.Board, expected);
    EXPECT_EQ(model.SlideStep, -1);
}

TEST(Slides, ATargetOnTheHoleLeavesTheBoardAsItWas) {
    for (const bool alongRow : {true, false}) {
        BoardModel model = SolvedWithHoleAt55();
        model.TargetRow = 5;
        model.TargetCol = 5;
        // A SlideStep of 0 records a slide that moved nothing.
        alongRow ? model.ShiftRow() : model.ShiftColumn();
        EXPECT_EQ(model.Board, SolvedBoard());
        EXPECT_EQ(model.SlideStep, 0);
        EXPECT_EQ(model.HoleCol, 5);
        EXPECT_EQ(model.HoleRow, 5);
    }
}

TEST(Slides, EndWhenAnIntegerHoleReachesASinglePrecisionTarget) {
    // A press computes its target in floating point; the slide must still stop on it.
    BoardModel model = SolvedWithHoleAt55();
    model.TargetRow = 5;
    // 4000 / 1830 is about 2.19, so the floor is 2 and the target is 3.0 as a float. The hole,
    // counted in whole columns, must stop there exactly.
    model.TargetCol = static_cast<float>(1.0 + std::floor(4000.0 / 1830.0));  // column 3
    model.ShiftRow();
    EXPECT_EQ(model.HoleCol, 3);
    EXPECT_EQ(model.Board.at(3, 5), model.HoleCode);
    EXPECT_EQ(model.Board.at(5, 5), Home(4, 5));
}

}  // namespace
}  // namespace puzzle
