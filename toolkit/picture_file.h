#pragma once

#include <QIODevice>
#include <QImage>
#include <optional>

// The top-left 600 x 600 pixels of the picture in an open file, which is all the board uses, in
// the surface's pixel format; or nothing if the file holds no picture Qt can read, or one whose
// decoding would take more than 64 MiB or, for a larger file, 16 times the file's size. What a
// file that ends early lacks of its picture is black.
std::optional<QImage> LoadPictureFile(QIODevice& file);
