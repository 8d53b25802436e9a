/*
 * Holds a true-colour image as one flat vector of Rgb values, which at() indexes as y * width + x.
 * fill_rect paints an axis-aligned rectangle through at().
 */
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// A true-colour picture, row by row from the top-left corner.
class RgbImage {
  public:
    RgbImage(int width, int height, Rgb background)
        : width_(width),
          height_(height),
          pixels_(static_cast<std::size_t>(width * height), background) {}

    int width() const { return width_; }
    int height() const { return height_; }

    Rgb& at(int x, int y) { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
    const Rgb& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }

    // The rectangle must lie inside the image, since at() checks no bounds; a zero or negative
    // width or height paints nothing.
    void fill_rect(int left, int top, int width, int height, Rgb colour) {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                at(x, y) = colour;
            }
        }
    }

  private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};
