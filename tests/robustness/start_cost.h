#pragma once

#include <optional>
#include <string>

#include "running_program.h"

// What one start costs: the peak of the program's memory, and the time until, asked to end as
// soon as it could take the request, the program had shown its window and ended, on the clock
// and in processor time. Processor time, unlike the clock, hardly depends on what else the
// machine does.
struct StartCost {
    long peakKiB = 0;
    double seconds = 0;
    double processorSeconds = 0;
    int status = -1;
};

// Starts the program with `home` in a process of its own and measures the start. A program whose
// resident memory grows beyond `ceilingKiB` is killed there, so that a fault takes no more of
// the machine's memory than that. Nothing, with `problem` saying why, when there are no figures.
std::optional<StartCost> MeasureStart(const TemporaryHome& home, long ceilingKiB,
                                      std::string& problem);

// The peak memory of a usual start: with no picture of its own.
std::optional<StartCost> MeasureUsualStart(std::string& problem);

void PrintStartCost(const std::string& name, const StartCost& cost);
