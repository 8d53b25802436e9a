// The menu's "verwürfeln": the board after 50 passes with a fixed random source, and what the
// cleared surface shows afterwards.
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "window_fixture.h"

namespace {

class ScrambleButton : public WindowTest {
  protected:
    // The codes of a board, in order, whatever cells they stand in.
    static std::multiset<std::string> Codes(const std::string& board) {
        std::multiset<std::string> codes;
        for (std::size_t i = 0; i < board.size(); i += 4) {
            codes.insert(board.substr(i, 4));
        }
        return codes;
    }

    // After a scramble from the hole at (5, 5) with a source that always gives the same value:
    // the hole is back there, only the cells that no slide passed over stay black, and the
    // panel is open with the keys on the board.
    void ExpectScrambled(const std::vector<QPoint>& neverPassed) {
        EXPECT_EQ(HoleCell(), QPoint(5, 5));
        EXPECT_EQ(window->Model().Board.at(5, 5), window->Model().HoleCode);
        EXPECT_EQ(window->Model().TargetCol, 5);
        EXPECT_EQ(window->Model().TargetRow, 5);
        EXPECT_EQ(Codes(BoardText()), Codes(SolvedBoardText()));
        for (int row = 1; row <= 5; ++row) {
            for (int column = 1; column <= 5; ++column) {
                const bool passed = std::find(neverPassed.begin(), neverPassed.end(),
                                              QPoint(column, row)) == neverPassed.end();
                if (passed) {
                    EXPECT_TRUE(CellShowsItsCode(column, row)) << column << ',' << row;
                } else {
                    EXPECT_TRUE(CellIsBlack(column, row)) << column << ',' << row;
                }
            }
        }
        // The surface was cleared first: nothing but back colour between the tiles either.
        EXPECT_EQ(LitPixelsBetweenTiles(), 0);
        EXPECT_TRUE(window->Frame1.isVisible());
        EXPECT_FALSE(window->Command6.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &window->Pic);
    }
};

struct FixedSource {
    double value;
    std::vector<QPoint> neverPassed;
};

TEST_F(ScrambleButton, FiftyPassesFromTheSolvedBoardRepaintOnlyTheCellsPassedOver) {
    const FixedSource sources[] = {
        // Always the first target: the hole goes round (5,1), (1,1), (1,2), (2,2), (2,3) ...
        {0.0, {{3, 2}, {4, 2}, {1, 3}, {4, 3}, {1, 4}, {2, 4}, {1, 5}, {2, 5}, {3, 5}}},
        // Always the last: (5,4), (4,4), (4,3), (3,3), (3,2) ...
        {std::nextafter(1.0, 0.0),
         {{3, 1}, {4, 1}, {5, 1}, {4, 2}, {5, 2}, {2, 3}, {5, 3}, {2, 4}, {3, 4}}},
    };
    for (const FixedSource& source : sources) {
        SCOPED_TRACE(::testing::Message() << "source " << source.value);
        Start();
        window->UseScrambleSource([value = source.value] { return value; });
        Key(Qt::Key_Return);
        ClickButton(window->Command1);
        ExpectScrambled(source.neverPassed);
        EXPECT_NE(BoardText(), SolvedBoardText());

        // The keys act on the board at once.
        const std::string board = BoardText();
        Key(Qt::Key_Right);
        EXPECT_EQ(HoleCell(), QPoint(4, 5));
        EXPECT_EQ(BoardText(), SwapCodes(board, 5, 5, 4, 5));
    }
}

TEST_F(ScrambleButton, OverTheInfoScreenClearsTheTextAndHidesItsOk) {
    Start();
    window->UseScrambleSource([] { return 0.0; });
    ClickButton(window->Command4);
    ASSERT_TRUE(window->Command6.isVisible());
    DoubleClick({580, 500});  // in the hole cell, beside the info screen's "OK"
    ASSERT_TRUE(window->Frame1.isVisible());
    ClickButton(window->Command1);
    // The lines stood over (1, 3) and the left of row 5, among others: those cells are black
    // now, the text is gone with the rest.
    ExpectScrambled({{3, 2}, {4, 2}, {1, 3}, {4, 3}, {1, 4}, {2, 4}, {1, 5}, {2, 5}, {3, 5}});
}

}  // namespace
