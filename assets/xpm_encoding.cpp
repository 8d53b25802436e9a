/*
 * Writes the icon as XPM text, a C array of strings. A header line gives 32 by 32 pixels, 17
 * colours and one character a pixel. One colour line follows for each palette entry plus the
 * transparent one, then one quoted string per pixel row, top row first.
 */
#include "xpm_encoding.h"

#include <cstdio>

std::string encode_xpm(const IconImage& icon) {
    // One character a pixel: 'a' to 'p' for the palette, '.' for the transparent corner.
    std::string text = "/* XPM */\nstatic char* quendal_puzzle[] = {\n";
    text += "\"32 32 17 1\",\n\". c None\",\n";
    for (std::size_t i = 0; i < kIconPalette.size(); ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "\"%c c #%02X%02X%02X\",\n", static_cast<char>('a' + i),
                      kIconPalette[i].red, kIconPalette[i].green, kIconPalette[i].blue);
        text += line;
    }
    for (int y = 0; y < kIconSize; ++y) {
        text += '"';
        for (int x = 0; x < kIconSize; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * kIconSize + x);
            text += icon.transparent[at]
                        ? '.'
                        : static_cast<char>('a' + static_cast<int>(icon.colour[at]));
        }
        // The last row takes no trailing comma.
        text += y + 1 < kIconSize ? "\",\n" : "\"\n";
    }
    text += "};\n";
    return text;
}
