#pragma once

#include <QIODevice>
#include <QImage>
#include <optional>

// The top-left 600 x 600 pixels of the picture in an open file, which is all the board uses, in
// the surface's pixel format; or nothing if the file holds no picture Qt can read within its
// allocation limit, or one that announces far more than the file holds. What a file that ends
// early lacks of its picture is black.
std::optional<QImage> LoadPictureFile(QIODevice& file);
