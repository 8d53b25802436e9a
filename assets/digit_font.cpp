/*
 * Draws non-negative integers from a built-in bitmap font. Each glyph is seven strings of five
 * characters, where '#' marks a lit font pixel, and each lit pixel becomes a scale by scale square
 * filled on the image. draw_number walks the decimal text of the number and steps one glyph plus a
 * one-font-pixel gap per digit. number_width measures with the same spacing, so callers can centre
 * the text before drawing it.
 */
#include "digit_font.h"

#include <array>
#include <string>

namespace {

using Glyph = std::array<const char*, kGlyphHeight>;

// clang-format off
constexpr std::array<Glyph, 10> kDigits = {{
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
}};
// clang-format on

void draw_digit(RgbImage& image, int left, int top, int digit, int scale, Rgb colour) {
    // Expects digit from 0 to 9, the index into the ten glyphs.
    const Glyph& glyph = kDigits[static_cast<std::size_t>(digit)];
    for (int row = 0; row < kGlyphHeight; ++row) {
        for (int column = 0; column < kGlyphWidth; ++column) {
            if (glyph[static_cast<std::size_t>(row)][column] == '#') {
                image.fill_rect(left + column * scale, top + row * scale, scale, scale, colour);
            }
        }
    }
}

}  // namespace

int number_width(int number, int scale) {
    const int digits = static_cast<int>(std::to_string(number).size());
    // Gaps fall only between digits: 12 at scale 2 is (2 * 5 + 1) * 2 = 22 pixels.
    return (digits * kGlyphWidth + (digits - 1)) * scale;
}

void draw_number(RgbImage& image, int left, int top, int number, int scale, Rgb colour) {
    const int advance = (kGlyphWidth + 1) * scale;
    for (const char digit : std::to_string(number)) {
        draw_digit(image, left, top, digit - '0', scale, colour);
        left += advance;
    }
}
