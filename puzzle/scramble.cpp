/*
 * Scrambles the board with real slides of the hole. Each pass draws a row and slides the hole
 * along its column, then draws a column and slides it along its row. afterSlide is called after
 * each slide, while the span fields still describe it. TimeSeededRandom supplies the values, from
 * a seed taken from the time of day.
 */
#include "scramble.h"

#include <bit>
#include <chrono>
#include <ctime>

namespace puzzle {

int ScrambleDraw(double v) {
    // Because of the factor 3.99 the top value is 3: v just below 1 gives about 3.98, which
    // truncates to 3, and v = 0.25 gives 0.9975, which truncates to 0.
    return static_cast<int>(v * 3.99);
}

int WrappedTarget(CellNumber hole, int draw) {
    int target = static_cast<int>(hole) + draw + 1;
    // With hole 4 and draw 2, 4 + 3 = 7, less 5 gives 2. The sum is at most 5 + 4 = 9, so one
    // subtraction suffices.
    if (target > kBoardSize) {
        target -= kBoardSize;
    }
    return target;
}

void ScramblePasses(BoardModel& model, const RandomSource& random, const AfterSlide& afterSlide) {
    // An unknown hole has no row or column on the board to slide along.
    if (!model.HoleKnown()) {
        return;
    }
    for (int pass = 1; pass <= kScramblePasses; ++pass) {
        model.TargetRow =
            static_cast<CellNumber>(WrappedTarget(model.HoleRow, ScrambleDraw(random())));
        model.TargetCol = model.HoleCol;
        model.ShiftColumn();
        afterSlide(SlideLine::Column);

        const int columnTarget = WrappedTarget(model.HoleCol, ScrambleDraw(random()));
        model.TargetRow = model.HoleRow;
        model.TargetCol = static_cast<CellNumber>(columnTarget);
        model.ShiftRow();
        afterSlide(SlideLine::Row);
    }
}

float SecondsSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
    return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
           std::chrono::duration<float>(fraction).count();
}

TimeSeededRandom::TimeSeededRandom(float secondsSinceMidnight)
    : engine_(std::bit_cast<std::uint32_t>(secondsSinceMidnight)) {}

double TimeSeededRandom::operator()() {
    // 53 random bits scaled by 2^-53: always below 1, unlike some library conversions that can
    // round up to exactly 1.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

}  // namespace puzzle
