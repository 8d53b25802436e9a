#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The console report, followed by the cost of each slide's span repaint as a share of a repaint
// of the whole board, for the benchmarks that the run included.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Coloured only on a terminal, like the library's own console report.
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    void PrintRatios(std::FILE* out) const;

  private:
    std::map<std::string, double> nanoseconds_;  // per iteration, by benchmark name
};
