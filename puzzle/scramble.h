#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "board_model.h"

namespace puzzle {

// Gives the next value v with 0 <= v < 1.
using RandomSource = std::function<double()>;

enum class SlideLine { Column, Row };

// Runs after each slide, while the span fields still describe it.
using AfterSlide = std::function<void(SlideLine)>;

inline constexpr int kScramblePasses = 50;

// The draw for one slide: the integer part of v * 3.99, so 0 to 3.
int ScrambleDraw(double v);

// The hole's own number moved on by draw + 1, counted cyclically over the five rows or columns.
int WrappedTarget(CellNumber hole, int draw);

// Mixes the board with 50 passes of a slide along the hole's column and then along its row,
// each to a random other cell of that line. With no hole known, no slide is made.
void ScramblePasses(BoardModel& model, const RandomSource& random, const AfterSlide& afterSlide);

// The seconds since local midnight, with their fraction.
float SecondsSinceMidnight();

// A generator seeded from the time of day, as every scramble wants it anew.
class TimeSeededRandom {
  public:
    explicit TimeSeededRandom(float secondsSinceMidnight);
    double operator()();

  private:
    std::mt19937_64 engine_;
};

}  // namespace puzzle
