#pragma once

#include <QIODevice>
#include <optional>

// What libjpeg holds and does to decode a JPEG file, read from the file's markers alone.
//
// A file whose first scan holds every component of a sequential frame is decoded row by row as
// it is read: reading its top rows costs rows of the full width and nothing more. Any other file
// (a progressive one, or one whose components come in scans of their own) is read whole into
// buffers of every block's coefficients before the first row comes out, however few rows are
// asked for, and each of its scans passes over the blocks it covers.
struct JpegDecodingCost {
    qint64 bufferedBytes = 0;  // the whole picture's coefficients; 0 when decoded row by row
    qint64 blockPasses = 0;    // the blocks that the buffered file's scans pass over, summed
    qint64 blocks = 0;         // the blocks of the buffered picture
};

// Reads the device from its start and leaves it where it was. Nothing when it holds no frame and
// scan that libjpeg could start to decode.
std::optional<JpegDecodingCost> ReadJpegDecodingCost(QIODevice& file);
