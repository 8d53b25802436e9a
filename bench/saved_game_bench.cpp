// Turning the board into the saved game's text and back, as every unload and every start does.
#include <benchmark/benchmark.h>

#include <string>

#include "puzzle/saved_game.h"
#include "puzzle/tile_grid.h"

namespace {

void BM_FormatSavedGame(benchmark::State& state) {
    const puzzle::TileGrid board = puzzle::SolvedBoard();
    for (auto _ : state) {
        benchmark::DoNotOptimize(puzzle::FormatSavedGame(board, -1));
    }
}
BENCHMARK(BM_FormatSavedGame);

void BM_ParseSavedGame(benchmark::State& state) {
    const std::string text = puzzle::FormatSavedGame(puzzle::SolvedBoard(), -1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(puzzle::ParseSavedGame(text));
    }
}
BENCHMARK(BM_ParseSavedGame);

}  // namespace
