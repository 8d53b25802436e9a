// The program shows the pixels compiled into it, not the picture and icon files; both come from
// the same drawing through different encoders, so here they are held to the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "assets/embedded_assets.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace embedded_assets;

Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t u32(const Bytes& bytes, std::size_t offset) {
    return bytes.at(offset) | bytes.at(offset + 1) << 8 | bytes.at(offset + 2) << 16 |
           static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24;
}

TEST(EmbeddedPicture, HoldsThePixelsOfThePictureFile) {
    // 24-bit rows, bottom-up, blue first, after a 54-byte header; 1800 bytes need no padding.
    const Bytes file = read_file(PUZZLE_PICTURE_FILE);
    constexpr std::size_t kRow = kPictureSide * 3;
    ASSERT_EQ(file.size(), 54 + kRow * kPictureSide);
    int wrong = 0;
    for (std::size_t y = 0; y < kPictureSide; ++y) {
        for (std::size_t x = 0; x < kPictureSide; ++x) {
            const std::uint8_t* shown = kPicturePixels + y * kRow + x * 3;
            const std::size_t stored = 54 + (kPictureSide - 1 - y) * kRow + x * 3;
            wrong += shown[0] != file[stored + 2] || shown[1] != file[stored + 1] ||
                     shown[2] != file[stored];
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(EmbeddedIcon, HoldsThePixelsOfTheIconFile) {
    // One 4-bit image with a 16-colour palette and a 1-bit mask, both bottom-up.
    const Bytes file = read_file(PUZZLE_ICON_FILE);
    const std::size_t image = u32(file, 18);
    const std::size_t palette = image + 40;
    const std::size_t colours = palette + 16 * 4;
    const std::size_t mask = colours + kIconSide * kIconSide / 2;
    ASSERT_EQ(file.size(), mask + kIconSide * 4);
    int wrong = 0;
    for (std::size_t y = 0; y < kIconSide; ++y) {
        const std::size_t row = kIconSide - 1 - y;
        for (std::size_t x = 0; x < kIconSide; ++x) {
            const bool transparent = (file[mask + row * 4 + x / 8] & (0x80 >> (x % 8))) != 0;
            const std::uint8_t pair = file[colours + row * kIconSide / 2 + x / 2];
            const unsigned index = x % 2 == 0 ? pair >> 4 : pair & 0x0f;
            const std::uint32_t expected =
                transparent ? 0 : 0xff000000u | (u32(file, palette + index * 4) & 0xffffff);
            wrong += kIconPixels[y * kIconSide + x] != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
