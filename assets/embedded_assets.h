#pragma once

#include <cstdint>

// The built-in picture and the program's icon, compiled into the program as ready pixels, so
// that starting the game decodes no image file and loads no image plugin. Both are generated at
// build time by make_embedded_assets from the same drawing as the picture and icon files.
namespace embedded_assets {

inline constexpr int kPictureSide = 600;
inline constexpr int kIconSide = 32;

// Red, green and blue bytes of each pixel, row by row from the top-left corner: three quarters
// of the memory of 32-bit pixels.
extern const std::uint8_t kPicturePixels[kPictureSide * kPictureSide * 3];
// 0xAARRGGBB, not premultiplied, row by row from the top-left corner; the cut-away corner is
// fully transparent.
extern const std::uint32_t kIconPixels[kIconSide * kIconSide];

}  // namespace embedded_assets
