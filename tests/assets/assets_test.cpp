/*
 * Checks the picture and icon files against the layouts the game reads, then runs the program at
 * MAKE_ASSETS_EXECUTABLE to see that it rewrites both files byte for byte and names any path it
 * cannot write. Header fields are read with little-endian helpers at fixed offsets. Picture,
 * icon_colour and icon_transparent turn top-left (x, y) coordinates into offsets in pixel rows
 * that are stored bottom-up.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened yields an empty vector, which the size assertions catch.
// istreambuf_iterator copies every byte without skipping whitespace.
Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned u16(const Bytes& bytes, std::size_t offset) {
    // Low byte first: the bytes 0x58 0x02 read as 0x0258, which is 600.
    return bytes.at(offset) | bytes.at(offset + 1) << 8;
}

std::uint32_t u32(const Bytes& bytes, std::size_t offset) {
    return u16(bytes, offset) | static_cast<std::uint32_t>(u16(bytes, offset + 2)) << 16;
}

std::int32_t i32(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::int32_t>(u32(bytes, offset));
}

constexpr int kPictureSize = 600;
constexpr int kSquare = 120;
// A 14-byte file header and a 40-byte info header come before 600 rows of 1800 bytes. 1800 is a
// multiple of four, so the rows carry no padding: 54 + 1,080,000 = 1,080,054 bytes.
constexpr std::size_t kPictureFileSize = 14 + 40 + kPictureSize * kPictureSize * 3;

struct Colour {
    int red;
    int green;
    int blue;
};

// Reads the picture with (0, 0) at the top-left, whatever the row order on disk.
class Picture {
  public:
    explicit Picture(Bytes bytes) : bytes_(std::move(bytes)) {}

    // Rows are flipped, so y = 0 is file row 599, and each pixel is stored blue, green, red. For
    // (0, 0) the offset is 54 + 599 * 1800 = 1,078,254. An out-of-range coordinate throws from
    // at().
    Colour at(int x, int y) const {
        const std::size_t row = kPictureSize - 1 - y;
        const std::size_t offset = 54 + row * kPictureSize * 3 + x * 3;
        return {bytes_.at(offset + 2), bytes_.at(offset + 1), bytes_.at(offset)};
    }

  private:
    Bytes bytes_;
};

bool is_black(Colour c) {
    return c.red == 0 && c.green == 0 && c.blue == 0;
}

TEST(PictureFile, IsAnUncompressed24BitBottomUpBitmap) {
    const Bytes bytes = read_file(PUZZLE_PICTURE_FILE);
    // Asserted, so a wrong size ends the test before any field is read. The fields are: file size
    // at 2, pixel offset at 10, info header size at 14, width and height at 18 and 22 (a positive
    // height means bottom-up rows), planes at 26, bits per pixel at 28, and compression at 30,
    // where 0 means none.
    ASSERT_EQ(bytes.size(), kPictureFileSize);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(bytes, 2), kPictureFileSize);
    EXPECT_EQ(u32(bytes, 10), 54u);
    EXPECT_EQ(u32(bytes, 14), 40u);
    EXPECT_EQ(i32(bytes, 18), kPictureSize);
    EXPECT_EQ(i32(bytes, 22), kPictureSize);
    EXPECT_EQ(u16(bytes, 26), 1u);
    EXPECT_EQ(u16(bytes, 28), 24u);
    EXPECT_EQ(u32(bytes, 30), 0u);
}

// The game finds the gap square by its colour, so black must appear there and nowhere else.
TEST(PictureFile, OnlyTheBottomRightSquareIsBlack) {
    const Picture picture(read_file(PUZZLE_PICTURE_FILE));
    int misplaced = 0;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            // The gap is the last 120 columns and rows, with x and y from 480 to 599.
            const bool in_gap = x >= kPictureSize - kSquare && y >= kPictureSize - kSquare;
            if (is_black(picture.at(x, y)) != in_gap) {
                ++misplaced;
            }
        }
    }
    // One count, rather than an expectation per pixel, keeps a failure over the 360,000 pixels to
    // a single message.
    EXPECT_EQ(misplaced, 0);
}

TEST(PictureFile, NumberedSquaresShowTheirRowColourAndALabel) {
    // No pixel counted as light below, with every channel above 200, passes any of these tests.
    // Each test needs one channel more than 60 above another or blue below 120, so the label never
    // counts toward the row colour.
    const auto blue = [](Colour c) { return c.blue > c.red + 60 && c.blue > c.green + 60; };
    const auto red = [](Colour c) { return c.red > c.green + 60 && c.red > c.blue + 60; };
    const auto yellow = [](Colour c) { return c.red > 150 && c.green > 150 && c.blue < 120; };
    const auto green = [](Colour c) { return c.green > c.red + 60 && c.green > c.blue + 40; };
    using Test = bool (*)(Colour);
    // Indexed [row][column]. The captureless lambdas convert to Test pointers, and the nullptr
    // entry marks the gap square, which is skipped.
    const std::array<std::array<Test, 5>, 5> expected = {{
        {blue, blue, blue, blue, red},
        {red, red, red, red, red},
        {red, red, red, red, red},
        {yellow, yellow, yellow, yellow, yellow},
        {green, green, green, green, nullptr},
    }};

    const Picture picture(read_file(PUZZLE_PICTURE_FILE));
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            const Test has_row_colour = expected[row][column];
            if (has_row_colour == nullptr) {
                continue;
            }
            SCOPED_TRACE("square " + std::to_string(row * 5 + column + 1));
            const int left = column * kSquare;
            const int top = row * kSquare;

            int coloured = 0;
            for (int y = top; y < top + kSquare; ++y) {
                for (int x = left; x < left + kSquare; ++x) {
                    coloured += has_row_colour(picture.at(x, y)) ? 1 : 0;
                }
            }
            // More than half of the 14,400 pixels, so over 7,200, must pass, which leaves room for
            // the label.
            EXPECT_GT(coloured, kSquare * kSquare / 2);

            // The label: light background and dark digits around the square's centre.
            int light = 0;
            int dark = 0;
            // A window 16 pixels wide and 12 high around the centre: x runs from left + 52 to left
            // + 67, and y from top + 54 to top + 65.
            for (int y = top + kSquare / 2 - 6; y < top + kSquare / 2 + 6; ++y) {
                for (int x = left + kSquare / 2 - 8; x < left + kSquare / 2 + 8; ++x) {
                    const Colour c = picture.at(x, y);
                    light += c.red > 200 && c.green > 200 && c.blue > 200 ? 1 : 0;
                    dark += c.red < 80 && c.green < 80 && c.blue < 80 ? 1 : 0;
                }
            }
            EXPECT_GT(light, 0);
            EXPECT_GT(dark, 0);
        }
    }
}

constexpr int kIconSize = 32;
// A 6-byte directory header and one 16-byte entry put the image at 22. Its 40-byte info header
// puts the sixteen 4-byte palette entries at 62. The 4-bit pixels start at 126 and take 32 * 16 =
// 512 bytes, so the mask starts at 638 with 4-byte rows.
constexpr std::size_t kIconImageOffset = 22;
constexpr std::size_t kIconPaletteOffset = kIconImageOffset + 40;
constexpr std::size_t kIconColourOffset = kIconPaletteOffset + 16 * 4;
constexpr std::size_t kIconMaskOffset = kIconColourOffset + kIconSize * kIconSize / 2;

// Colour index of the icon pixel at (x, y), counted from the top-left.
unsigned icon_colour(const Bytes& bytes, int x, int y) {
    const std::size_t row = kIconSize - 1 - y;
    // Each byte holds two pixels, and even x sits in the high nibble. For (5, 0) the byte is 126 +
    // 31 * 16 + 2 = 624, and its low nibble is read.
    const std::uint8_t pair = bytes.at(kIconColourOffset + row * kIconSize / 2 + x / 2);
    return x % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

bool icon_transparent(const Bytes& bytes, int x, int y) {
    const std::size_t row = kIconSize - 1 - y;
    const std::uint8_t bits = bytes.at(kIconMaskOffset + row * 4 + x / 8);
    // A set mask bit marks a transparent pixel, and the leftmost pixel is in the top bit. For
    // example, x = 25 tests bit 0x40 of byte 3 of its row.
    return (bits & (0x80 >> (x % 8))) != 0;
}

TEST(IconFile, HoldsOne32x32ImageWithTheStandard16ColourPalette) {
    const Bytes bytes = read_file(PUZZLE_ICON_FILE);
    ASSERT_GE(bytes.size(), kIconMaskOffset + kIconSize * 4);
    EXPECT_EQ(u16(bytes, 0), 0u);
    EXPECT_EQ(u16(bytes, 2), 1u);  // icon, not cursor
    EXPECT_EQ(u16(bytes, 4), 1u);  // image count

    EXPECT_EQ(bytes[6], kIconSize);
    EXPECT_EQ(bytes[7], kIconSize);
    EXPECT_EQ(bytes[8], 16);
    EXPECT_EQ(u16(bytes, 10), 1u);
    EXPECT_EQ(u16(bytes, 12), 4u);
    EXPECT_EQ(u32(bytes, 18), kIconImageOffset);
    EXPECT_EQ(kIconImageOffset + u32(bytes, 14), bytes.size());

    EXPECT_EQ(u32(bytes, 22), 40u);
    EXPECT_EQ(i32(bytes, 26), kIconSize);
    EXPECT_EQ(i32(bytes, 30), 2 * kIconSize);  // colour bitmap plus mask
    EXPECT_EQ(u16(bytes, 36), 4u);
    EXPECT_EQ(u32(bytes, 38), 0u);

    // The entries are written as 0xRRGGBB. Reading the stored bytes little-endian gives
    // 0x00RRGGBB, so each comparison also requires the reserved byte to be zero.
    const std::array<std::uint32_t, 16> palette = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Entries are stored blue, green, red, reserved.
        EXPECT_EQ(u32(bytes, kIconPaletteOffset + i * 4), palette[i]) << "palette entry " << i;
    }
}

TEST(IconFile, OnlyTheBottomRightCornerIsTransparent) {
    const Bytes bytes = read_file(PUZZLE_ICON_FILE);
    ASSERT_GE(bytes.size(), kIconMaskOffset + kIconSize * 4);
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            // The corner is 7 columns by 6 rows, 42 pixels. Its hidden colour index must be 0.
            const bool corner = x >= 25 && y >= 26;
            EXPECT_EQ(icon_transparent(bytes, x, y), corner) << "pixel " << x << "," << y;
            if (corner) {
                EXPECT_EQ(icon_colour(bytes, x, y), 0u) << "pixel " << x << "," << y;
            }
        }
    }
}

TEST(IconFile, StripsRunFromBlueAtTheTopToGreenAtTheBottom) {
    // These are indices into the palette checked above: 2 is 0x008000, 9 is 0xFF0000, 11 is
    // 0xFFFF00 and 12 is 0x0000FF.
    constexpr unsigned kGreen = 2, kRed = 9, kYellow = 11, kBlue = 12;
    const Bytes bytes = read_file(PUZZLE_ICON_FILE);
    EXPECT_EQ(icon_colour(bytes, 0, 0), kBlue);
    EXPECT_EQ(icon_colour(bytes, 31, 0), kRed);
    EXPECT_EQ(icon_colour(bytes, 0, 7), kRed);
    EXPECT_EQ(icon_colour(bytes, 0, 22), kYellow);
    EXPECT_EQ(icon_colour(bytes, 0, 31), kGreen);
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

TEST(MakeAssets, WritesTheSameBytesEveryTime) {
    const std::filesystem::path dir = SCRATCH_DIR;
    std::filesystem::create_directories(dir);
    const auto picture = dir / "again.bmp";
    const auto icon = dir / "again.ico";
    std::filesystem::remove(picture);
    std::filesystem::remove(icon);

    const std::string command =
        quoted(MAKE_ASSETS_EXECUTABLE) + " " + quoted(picture) + " " + quoted(icon);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(read_file(picture) == read_file(PUZZLE_PICTURE_FILE));
    EXPECT_TRUE(read_file(icon) == read_file(PUZZLE_ICON_FILE));
}

TEST(MakeAssets, FailsAndSaysWhyWhenAFileCannotBeWritten) {
    const std::filesystem::path dir = SCRATCH_DIR;
    std::filesystem::create_directories(dir);
    const auto unwritable = dir / "missing-directory" / "puzzle.bmp";
    const auto errors = dir / "errors.txt";

    const std::string command = quoted(MAKE_ASSETS_EXECUTABLE) + " " + quoted(unwritable) + " " +
                                quoted(dir / "unused.ico") + " 2>" + quoted(errors);
    EXPECT_NE(std::system(command.c_str()), 0);
    const Bytes message = read_file(errors);
    EXPECT_NE(std::string(message.begin(), message.end()).find(unwritable.string()),
              std::string::npos);
}

}  // namespace
