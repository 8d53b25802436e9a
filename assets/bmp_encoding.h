#pragma once

#include <cstdint>
#include <vector>

#include "rgb_image.h"

// The complete bytes of an uncompressed 24-bit Windows BMP file holding `image`.
std::vector<std::uint8_t> encode_bmp(const RgbImage& image);
