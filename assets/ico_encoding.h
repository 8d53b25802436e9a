#pragma once

#include <cstdint>
#include <vector>

#include "icon.h"

// The complete bytes of a Windows .ico file holding `icon` as its only image: 4 bits per pixel
// with the standard palette, plus the 1-bit transparency mask.
std::vector<std::uint8_t> encode_ico(const IconImage& icon);
