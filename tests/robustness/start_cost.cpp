/*
 * Measures one start of the program in a process of its own, so that the children's resource
 * figures cover that run alone. That process starts the program, asks it to end at once, kills it
 * if its memory passes the ceiling, and reports one line beginning "cost". The caller parses that
 * line into a StartCost; any other text becomes the problem.
 */
#include "start_cost.h"

#include <sys/resource.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "in_own_process.h"

namespace {

using namespace std::chrono_literals;

// The program's resident memory now, or 0 once it has gone.
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    long kiB = 0;
    // Reads words until "VmRSS:", whose next word is the figure in KiB; a status file that is
    // missing or has vanished ends the loop and gives 0.
    while (status >> field) {
        if (field == "VmRSS:" && status >> kiB) {
            return kiB;
        }
    }
    return 0;
}

}  // namespace

std::optional<StartCost> MeasureStart(const TemporaryHome& home, long ceilingKiB,
                                      std::string& problem) {
    const auto report = InOwnProcess([&home, ceilingKiB]() -> std::string {
        const auto begin = std::chrono::steady_clock::now();
        RunningProgram program(home);
        if (!program.WaitUntilReady()) {
            return "not ready: " + program.StandardError();
        }
        program.Send(SIGTERM);
        std::optional<int> status;
        // Polls without blocking until a status comes or 60 s from the start have passed, checking
        // the memory ceiling on each pass.
        for (const auto end = begin + 60s; !status && std::chrono::steady_clock::now() < end;) {
            if (ResidentKiB(program.Pid()) > ceilingKiB) {
                program.Send(SIGKILL);
            }
            status = program.WaitForEnd(0s);
        }
        if (!status) {
            return "did not end";
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        // The program is this process's only child that has ended: its peak is the children's.
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        std::ostringstream figures;
        const auto inSeconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
        figures << "cost " << usage.ru_maxrss << ' ' << took.count() << ' '
                << inSeconds(usage.ru_utime) + inSeconds(usage.ru_stime) << ' ' << *status;
        return figures.str();
    });
    // A report such as "not ready: ..." fails on its first word, and the whole text becomes the
    // problem.
    std::istringstream figures(report.value_or("no report"));
    std::string word;
    StartCost cost;
    if (!(figures >> word >> cost.peakKiB >> cost.seconds >> cost.processorSeconds >>
          cost.status) ||
        word != "cost") {
        problem = report.value_or("no report");
        return std::nullopt;
    }
    return cost;
}

std::optional<StartCost> MeasureUsualStart(std::string& problem) {
    // 1 << 20 KiB is 1 GiB.
    constexpr long kGenerousKiB = 1 << 20;
    TemporaryHome home;
    return MeasureStart(home, kGenerousKiB, problem);
}

void PrintStartCost(const std::string& name, const StartCost& cost) {
    // Integer division truncates: a peak of 1500 KiB prints as 1 MiB.
    std::cout << name << ": peak " << cost.peakKiB / 1024 << " MiB, " << cost.seconds
              << " s, processor " << cost.processorSeconds << " s\n";
}
