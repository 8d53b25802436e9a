#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "quendal_puzzle.h"
#include "quendal_puzzle_probe.h"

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

    QTemporaryDir home;
    std::unique_ptr<Quendal_Puzzle> window;

  private:
    QByteArray previousHome_;
};
