/*
 * Extends the library's console reporter. As each batch of runs is reported, it keeps every
 * benchmark's real time per iteration in nanoseconds. PrintRatios then divides each span-repaint
 * time by its whole-board time and checks the share against a fixed ceiling, so it prints nothing
 * until runs have been reported.
 */
#include "repaint_ratios.h"

#include <unistd.h>

#include <utility>

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With repetitions the median stands for the benchmark; otherwise its single run does.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Iteration || median) {
            // Converts from whatever unit the benchmark reports in: 3.2 microseconds times 1e9 /
            // 1e6 gives 3200 ns.
            nanoseconds_[run.run_name.str()] =
                run.GetAdjustedRealTime() *
                benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
}

void RatioReporter::PrintRatios(std::FILE* out) const {
    struct Ratio {
        const char* label;
        const char* span;
        const char* board;
        double target;
    };
    const Ratio ratios[] = {
        {"one-cell slide, drawing", "BM_SlideAndSpanRepaint/1", "BM_DrawBoard", 0.12},
        {"four-cell slide, drawing", "BM_SlideAndSpanRepaint/4", "BM_DrawBoard", 0.25},
        {"one-cell slide, on screen", "BM_SlideAndSpanRepaintShown/1", "BM_DrawBoardShown", 0.12},
        {"four-cell slide, on screen", "BM_SlideAndSpanRepaintShown/4", "BM_DrawBoardShown", 0.25},
    };
    bool header = false;
    for (const Ratio& ratio : ratios) {
        const auto span = nanoseconds_.find(ratio.span);
        const auto board = nanoseconds_.find(ratio.board);
        if (span == nanoseconds_.end() || board == nanoseconds_.end()) {
            continue;
        }
        // The heading is printed once, before the first ratio whose two benchmarks both ran.
        if (!std::exchange(header, true)) {
            std::fprintf(out, "\nspan repaint / DrawBoard\n");
        }
        // 1200 ns against 10000 ns gives 0.120, which holds under a 0.12 ceiling.
        const double share = span->second / board->second;
        std::fprintf(out, "  %-28s %.3f  (at most %.2f: %s)\n", ratio.label, share, ratio.target,
                     share <= ratio.target ? "holds" : "MISSED");
    }
}
