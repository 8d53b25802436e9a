#pragma once

#include "rgb_image.h"

// Draws numbers with a built-in 5 x 7 pixel digit font, so the output never depends on the
// fonts installed on the building machine.

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Width in pixels of `number` drawn at `scale`, including the one-font-pixel gap between digits.
int number_width(int number, int scale);

// Draws the non-negative `number` with its top-left corner at (left, top).
void draw_number(RgbImage& image, int left, int top, int number, int scale, Rgb colour);
