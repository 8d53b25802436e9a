#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quendal_puzzle_probe.h"
#include "window/quendal_puzzle.h"

// Lets failing checks print cells and pixels readably.
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << '(' << point.x() << ',' << point.y() << ')';
}

// A window started in a home folder of its own, with helpers that drive it by real Qt events
// and read back what its surface shows.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window and raises its load event, as the program does at start.
    Quendal_Puzzle& Start();
    QuendalPuzzleProbe Probe() { return QuendalPuzzleProbe(*window); }

    // Files in the test's home folder.
    QString HomePath(const QString& name) const;
    void WriteHomeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray ReadHomeFile(const QString& name) const;

    // The surface pixel at the centre of a cell's tile, and points in it, in surface pixels.
    static QPoint CellCentre(int column, int row);
    // What the surface holds at a pixel, and the picture's pixel for comparison.
    QRgb SurfacePixel(QPoint pixel) const;
    // True when the cell's tile on the surface is exactly the picture's square of that home.
    bool CellShowsHome(int column, int row, int homeColumn, int homeRow) const;

    // Real event sequences on the surface, at surface pixels.
    void Press(QPoint pixel, Qt::MouseButton button = Qt::LeftButton);
    void Release(QPoint pixel, Qt::MouseButton button = Qt::LeftButton);
    void Click(QPoint pixel, Qt::MouseButton button = Qt::LeftButton);
    void ClickCell(int column, int row) { Click(CellCentre(column, row)); }
    // Press, release, double-click, release: what a double-click really sends.
    void DoubleClick(QPoint pixel);
    void MoveHeld(QPoint pixel, Qt::MouseButtons held);
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The board as its 100 saved-game characters, row by row.
    std::string BoardText() const;

    // Opens the menu panel with Enter and clicks "Spiel beenden" from inside the running event
    // loop, as a player would. Gives what the event loop returned once the program ended it, or
    // kDidNotEnd when the program was still running after a few seconds.
    int QuitThroughMenu();
    static constexpr int kDidNotEnd = 99;

    // Runs `body` in a child process, which may give up privileges, mount a file system or lower
    // a limit without touching this test program, and gives back the texts that `body` returned.
    // The body only gathers what it sees: checks belong in the parent. The test fails when the
    // child does not finish within a minute or dies.
    std::vector<std::string> InChildProcess(const std::function<std::vector<std::string>()>& body);

    // The hole finder's probe point of a cell, pixel (103, 103) of its tile, in surface pixels.
    static QPoint ProbePixel(int column, int row);
    // The surface pixels of a cell's tile.
    static QRect TileRect(int column, int row);
    // True when the cell's tile shows exactly the picture's square at the home of its code.
    bool CellShowsItsCode(int column, int row) const;
    // Writes the custom picture ~/Puzzle.bmp as a bitmap file.
    void WritePicture(const QImage& picture) const;
    // Saved-game board texts, 100 characters: the solved board, and a board with the codes of
    // two cells exchanged.
    static std::string SolvedBoardText();
    static std::string SwapCodes(std::string board, int column1, int row1, int column2, int row2);

    // The hole cell that the window records, as (column, row).
    QPoint HoleCell() const;
    // The cells whose tile does not show the code they hold, as "(column,row)" entries; empty
    // when the surface shows the whole board.
    std::string CellsNotShowingTheirCodes() const;
    // True when the whole tile of the cell is the surface's back colour.
    bool CellIsBlack(int column, int row) const;
    // How many pixels outside the 25 tiles (the gaps and the edges that never show) are not the
    // back colour; none after a clear and a redraw.
    int LitPixelsBetweenTiles() const;
    // A left click on a button, as the player gives it.
    static void ClickButton(QAbstractButton& button);

    QTemporaryDir home;
    std::unique_ptr<Quendal_Puzzle> window;

  private:
    QByteArray previousHome_;
};

// Peak resident memory of this process so far (VmHWM), in KiB.
long PeakMemoryKiB();

// Ends the test program with a message when the steps in its scope take longer than `seconds`,
// so that a step that blocks (opening a FIFO, say) fails instead of stalling the whole run.
class Deadline {
  public:
    explicit Deadline(unsigned seconds);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
};

// Collects everything written to standard error while it lives, the program's own lines and
// Qt's, up to a megabyte.
class StandardErrorCapture {
  public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Stops collecting and gives the text.
    std::string Finish();

  private:
    int savedDescriptor_ = -1;
    int pipe_[2] = {-1, -1};
};

// The lines of `text` that contain `part`.
std::vector<std::string> LinesContaining(const std::string& text, const std::string& part);

// A table row's description as the name of its test: its letters and digits.
std::string TestNameOf(const std::string& description);

// For a child process only: gives up for good the capabilities that let root read, write and
// search files whatever their permission bits say, so that it meets permissions as a user does.
// Gives false when that could not be done.
bool DropFilePermissionOverride();
