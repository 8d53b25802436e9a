#include "ico_encoding.h"

#include "little_endian.h"

namespace {

constexpr std::uint32_t kDirectorySize = 6;
constexpr std::uint32_t kEntrySize = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr unsigned kBitsPerPixel = 4;
constexpr unsigned kIconType = 1;

// Both bitmaps store rows bottom-up, each row padded to a multiple of four bytes.
constexpr std::uint32_t padded_row_size(std::uint32_t bits) {
    return (bits + 31) / 32 * 4;
}

constexpr std::uint32_t kColourRowSize = padded_row_size(kIconSize * kBitsPerPixel);
constexpr std::uint32_t kMaskRowSize = padded_row_size(kIconSize);
constexpr std::uint32_t kColourDataSize = kColourRowSize * kIconSize;
constexpr std::uint32_t kMaskDataSize = kMaskRowSize * kIconSize;
constexpr std::uint32_t kImageSize =
    kInfoHeaderSize + kIconPalette.size() * 4 + kColourDataSize + kMaskDataSize;

void append_colour_rows(std::vector<std::uint8_t>& out, const IconImage& icon) {
    for (int y = kIconSize - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(kColourRowSize, 0);
        for (int x = 0; x < kIconSize; ++x) {
            const auto index = static_cast<unsigned>(icon.colour[y * kIconSize + x]);
            // The left pixel of each pair sits in the high nibble.
            row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

void append_mask_rows(std::vector<std::uint8_t>& out, const IconImage& icon) {
    for (int y = kIconSize - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(kMaskRowSize, 0);
        for (int x = 0; x < kIconSize; ++x) {
            if (icon.transparent[y * kIconSize + x]) {
                // The leftmost pixel is the most significant bit.
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

}  // namespace

std::vector<std::uint8_t> encode_ico(const IconImage& icon) {
    std::vector<std::uint8_t> out;
    out.reserve(kDirectorySize + kEntrySize + kImageSize);

    append_u16(out, 0);  // reserved
    append_u16(out, kIconType);
    append_u16(out, 1);  // image count

    append_u8(out, kIconSize);
    append_u8(out, kIconSize);
    append_u8(out, kIconPalette.size());
    append_u8(out, 0);   // reserved
    append_u16(out, 1);  // planes
    append_u16(out, kBitsPerPixel);
    append_u32(out, kImageSize);
    append_u32(out, kDirectorySize + kEntrySize);

    append_u32(out, kInfoHeaderSize);
    append_u32(out, kIconSize);
    append_u32(out, kIconSize * 2);  // the colour bitmap and the mask, stacked
    append_u16(out, 1);              // planes
    append_u16(out, kBitsPerPixel);
    append_u32(out, 0);  // uncompressed
    append_u32(out, kColourDataSize + kMaskDataSize);
    append_u32(out, 0);  // pixels per metre, unused for icons
    append_u32(out, 0);
    append_u32(out, 0);  // colours used: the full palette
    append_u32(out, 0);  // important colours: all

    for (const Rgb& colour : kIconPalette) {
        append_u8(out, colour.blue);
        append_u8(out, colour.green);
        append_u8(out, colour.red);
        append_u8(out, 0);
    }
    append_colour_rows(out, icon);
    append_mask_rows(out, icon);
    return out;
}
