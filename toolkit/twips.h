#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cmath>

// Positions and sizes in the handlers are twips: 15 to a pixel at 96 dots per inch. Only this
// toolkit layer converts between twips and Qt's pixels.
namespace twips {

inline constexpr double kPerPixel = 15.0;

// The pixel that holds the point `twips`.
inline int ToPixels(double twips) {
    return static_cast<int>(std::floor(twips / kPerPixel));
}

inline double FromPixels(double pixels) {
    return pixels * kPerPixel;
}

// Places a control inside its container; all four values in twips.
inline void Place(QWidget& control, double left, double top, double width, double height) {
    control.setGeometry(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
}

// Moves a control inside its container, keeping its size.
inline void Move(QWidget& control, double left, double top) {
    control.move(ToPixels(left), ToPixels(top));
}

}  // namespace twips
