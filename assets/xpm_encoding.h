#pragma once

#include <string>

#include "icon.h"

// `icon` as an XPM image: the icon format that desktop menus read from the pixmaps folder, where
// they do not read .ico files.
std::string encode_xpm(const IconImage& icon);
