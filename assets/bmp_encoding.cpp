/*
 * Turns an RgbImage into the bytes of a BMP file: the 14-byte file header and the 40-byte info
 * header, then the pixels. Rows run bottom-up, each pixel is written as blue, green, red, and each
 * row is padded with zeros to a multiple of four bytes. Every header field goes out least
 * significant byte first.
 */
#include "bmp_encoding.h"

#include "little_endian.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dpi
constexpr unsigned kBitsPerPixel = 24;
constexpr std::uint32_t kUncompressed = 0;

}  // namespace

std::vector<std::uint8_t> encode_bmp(const RgbImage& image) {
    const auto width = static_cast<std::uint32_t>(image.width());
    const auto height = static_cast<std::uint32_t>(image.height());
    // Rounds three bytes a pixel up to a multiple of four: width 5 needs 15 bytes, stored as (15 +
    // 3) / 4 * 4 = 18.
    const std::uint32_t row_size = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixel_data_size = row_size * height;
    const std::uint32_t pixel_offset = kFileHeaderSize + kInfoHeaderSize;

    std::vector<std::uint8_t> out;
    out.reserve(pixel_offset + pixel_data_size);

    out.push_back('B');
    out.push_back('M');
    // File size field: both headers plus all padded pixel rows.
    append_u32(out, pixel_offset + pixel_data_size);
    append_u32(out, 0);  // two reserved 16-bit fields
    append_u32(out, pixel_offset);

    append_u32(out, kInfoHeaderSize);
    append_u32(out, width);
    append_u32(out, height);  // positive: rows are stored bottom-up
    append_u16(out, 1);       // planes
    append_u16(out, kBitsPerPixel);
    append_u32(out, kUncompressed);
    append_u32(out, pixel_data_size);
    append_u32(out, kPixelsPerMetre);
    append_u32(out, kPixelsPerMetre);
    append_u32(out, 0);  // colours used: none, there is no colour table
    append_u32(out, 0);  // important colours: all

    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgb& pixel = image.at(x, y);
            out.push_back(pixel.blue);
            out.push_back(pixel.green);
            out.push_back(pixel.red);
        }
        // Zeros from the last pixel byte up to the padded row end; none when width * 3 is already
        // a multiple of four.
        for (std::uint32_t pad = width * 3; pad < row_size; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}
