#pragma once

#include <array>
#include <cstdint>

#include "rgb_image.h"

// A 32 x 32 icon in the 16 standard Windows colours: a miniature of the puzzle picture whose
// bottom-right corner is cut away (transparent), like the gap in the puzzle.
inline constexpr int kIconSize = 32;

// The standard 16-colour Windows palette, in its customary order.
enum class IconColour : std::uint8_t {
    kBlack,
    kMaroon,
    kGreen,
    kOlive,
    kNavy,
    kPurple,
    kTeal,
    kSilver,
    kGrey,
    kRed,
    kLime,
    kYellow,
    kBlue,
    kFuchsia,
    kAqua,
    kWhite,
};

inline constexpr std::array<Rgb, 16> kIconPalette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Row by row from the top-left corner. Transparent pixels hold colour index 0 (black).
struct IconImage {
    std::array<IconColour, kIconSize * kIconSize> colour{};
    std::array<bool, kIconSize * kIconSize> transparent{};
};

IconImage paint_icon();
