#pragma once

#include "rgb_image.h"

// The puzzle picture: a 5 x 5 grid of numbered coloured squares whose bottom-right square is
// black, so the player can see which square is the gap.
inline constexpr int kPictureSize = 600;
inline constexpr int kPictureGrid = 5;
inline constexpr int kPictureSquare = kPictureSize / kPictureGrid;

RgbImage paint_picture();
