#pragma once

#include <QColor>
#include <QRgb>

// Colours in the handlers are 24-bit numbers with red in the low byte, then green, then blue.
using ToolkitColour = long;

namespace toolkit_colour {

inline constexpr ToolkitColour kBlack = 0;
inline constexpr ToolkitColour kRed = 255;
inline constexpr ToolkitColour kGreen = 65280;
inline constexpr ToolkitColour kYellow = 65535;
inline constexpr ToolkitColour kMagenta = 16711935;
inline constexpr ToolkitColour kLightGrey = 12632256;

inline QRgb ToRgb(ToolkitColour colour) {
    return qRgb(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
}

inline ToolkitColour FromRgb(QRgb rgb) {
    return qRed(rgb) | (qGreen(rgb) << 8) | (static_cast<ToolkitColour>(qBlue(rgb)) << 16);
}

}  // namespace toolkit_colour
