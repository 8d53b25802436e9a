// The window's drawing on Qt's offscreen platform: one cell, the whole board, a slide with the
// repaint of its span, the hole finder and a whole scramble. "Shown" benchmarks also put the
// drawing on the screen at once, as RefreshSurface does, so they include the widget's paint.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWindow>

#include "puzzle/tile_grid.h"
#include "quendal_puzzle_probe.h"
#include "window/quendal_puzzle.h"

namespace {

constexpr int kTwipsPerPixel = 15;

// One window for the whole run, started as the program starts it and so shown. It is never torn
// down: the QApplication that it needs is gone by the time static objects are destroyed.
Quendal_Puzzle& Window() {
    static Quendal_Puzzle* const window = [] {
        auto* started = new Quendal_Puzzle;
        started->Form_Load();
        // Paints reach the screen only once the window system has exposed the window.
        QDeadlineTimer deadline(5000);
        while (!started->windowHandle()->isExposed() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QCoreApplication::processEvents();
        return started;
    }();
    return *window;
}

// The solved board on the screen, with the hole known in the bottom-right cell.
Quendal_Puzzle& SolvedWindow() {
    Quendal_Puzzle& window = Window();
    QuendalPuzzleProbe probe(window);
    puzzle::BoardModel& model = probe.Model();
    model.Board = puzzle::SolvedBoard();
    model.HoleCode = model.Board.at(5, 5);
    model.HoleCol = 5;
    model.HoleRow = 5;
    // As after any click: the on-board "info" button is gone and no paint of a cell repaints it.
    window.Command4.hide();
    window.Pic.ClearSurface();
    probe.DrawBoard();
    window.Pic.RefreshSurface();
    return window;
}

void BM_PaintCell(benchmark::State& state) {
    QuendalPuzzleProbe probe(SolvedWindow());
    for (auto _ : state) {
        probe.PaintCell(3, 3);
    }
}
BENCHMARK(BM_PaintCell);

void BM_DrawBoard(benchmark::State& state) {
    QuendalPuzzleProbe probe(SolvedWindow());
    for (auto _ : state) {
        probe.DrawBoard();
    }
}
BENCHMARK(BM_DrawBoard);

void BM_DrawBoardShown(benchmark::State& state) {
    Quendal_Puzzle& window = SolvedWindow();
    QuendalPuzzleProbe probe(window);
    for (auto _ : state) {
        probe.DrawBoard();
        window.Pic.RefreshSurface();
    }
}
BENCHMARK(BM_DrawBoardShown);

// Slides the hole of the last column from row 5 up by `cells` and back again, alternately, each
// slide followed by the repaint of its span, as a click on the board does.
template <bool kShown>
void SlideAndSpanRepaint(benchmark::State& state) {
    Quendal_Puzzle& window = SolvedWindow();
    QuendalPuzzleProbe probe(window);
    puzzle::BoardModel& model = probe.Model();
    const auto cells = static_cast<puzzle::CellNumber>(state.range(0));
    bool up = true;
    for (auto _ : state) {
        model.TargetCol = 5;
        model.TargetRow = up ? 5 - cells : 5;
        model.ShiftColumn();
        probe.DrawColumnSpan();
        if constexpr (kShown) {
            window.Pic.RefreshSurface();
        }
        up = !up;
    }
    state.counters["cells repainted"] = static_cast<double>(state.range(0) + 1);
}

void BM_SlideAndSpanRepaint(benchmark::State& state) {
    SlideAndSpanRepaint<false>(state);
}
BENCHMARK(BM_SlideAndSpanRepaint)->Arg(1)->Arg(4);

void BM_SlideAndSpanRepaintShown(benchmark::State& state) {
    SlideAndSpanRepaint<true>(state);
}
BENCHMARK(BM_SlideAndSpanRepaintShown)->Arg(1)->Arg(4);

// The same slides through the player's road: a press and a click on the target cell, then the
// paint that the event loop would make next.
void BM_ClickSlideShown(benchmark::State& state) {
    Quendal_Puzzle& window = SolvedWindow();
    const auto cells = static_cast<int>(state.range(0));
    const auto centre = [](int cell) {
        return static_cast<float>((1830 * (cell - 1) + 915) / kTwipsPerPixel * kTwipsPerPixel);
    };
    bool up = true;
    for (auto _ : state) {
        window.Pic_MouseDown(1, 0, centre(5), centre(up ? 5 - cells : 5));
        window.Pic_Click();
        window.Pic.RefreshSurface();
        up = !up;
    }
}
BENCHMARK(BM_ClickSlideShown)->Arg(1)->Arg(4);

void BM_FindHole(benchmark::State& state) {
    Quendal_Puzzle& window = SolvedWindow();
    QuendalPuzzleProbe probe(window);
    const double probe_x = 1830 * 5 - 250;
    const double probe_y = 1830 * 5 - 250;
    for (auto _ : state) {
        probe.FindHole();
        // The finder marks the hole's probe point red; black again, the next run finds it too.
        window.Pic.SetPoint(probe_x, probe_y, toolkit_colour::kBlack);
    }
}
BENCHMARK(BM_FindHole);

// 100 slides, each with its span repaint and a synchronous refresh of the shown window.
void BM_Scramble(benchmark::State& state) {
    QuendalPuzzleProbe probe(SolvedWindow());
    for (auto _ : state) {
        probe.Scramble();
    }
}
BENCHMARK(BM_Scramble)->Unit(benchmark::kMicrosecond);

}  // namespace
