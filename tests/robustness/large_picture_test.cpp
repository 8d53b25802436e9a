// A custom picture costs the start no more than the board's corner of it: a bitmap whose header
// claims a huge picture, or a real picture far larger than the board, starts the game about as
// fast and with about the memory of a start with the built-in picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <functional>

#include "running_program.h"
#include "start_cost.h"
#include "test_name.h"

namespace {

void Put16(std::string& bytes, std::uint16_t value) {
    bytes += static_cast<char>(value & 0xff);
    bytes += static_cast<char>(value >> 8);
}
void Put32(std::string& bytes, std::uint32_t value) {
    Put16(bytes, static_cast<std::uint16_t>(value & 0xffff));
    Put16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// An uncompressed bitmap of `width` x `height` pixels (a negative height stores the rows from
// the top down) at `bits` per pixel, with a grey palette up to 8 bits, holding `rows` rows of
// pixels. The bytes of a row are `fill`.
std::string Bitmap(std::int32_t width, std::int32_t height, int bits, int rows, char fill) {
    const std::uint32_t colours = bits <= 8 ? 1u << bits : 0;
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
    const std::uint32_t pixelsAt = 14 + 40 + 4 * colours;
    std::string bytes = "BM";
    Put32(bytes, pixelsAt + rowBytes * static_cast<std::uint32_t>(std::abs(height)));
    Put32(bytes, 0);
    Put32(bytes, pixelsAt);
    Put32(bytes, 40);
    Put32(bytes, static_cast<std::uint32_t>(width));
    Put32(bytes, static_cast<std::uint32_t>(height));
    Put16(bytes, 1);
    Put16(bytes, static_cast<std::uint16_t>(bits));
    for (int field = 0; field < 6; ++field) {  // no compression, sizes and colour counts unset
        Put32(bytes, 0);
    }
    for (std::uint32_t colour = 0; colour < colours; ++colour) {
        const std::uint32_t grey = colour * 255 / (colours - 1);
        Put32(bytes, grey * 0x010101);
    }
    bytes.append(static_cast<std::size_t>(rowBytes) * rows, fill);
    return bytes;
}

// A run-length-coded 8-bit bitmap whose header claims `width` x `height` pixels and whose codes
// end the picture at once: a few bytes that a whole decoding would turn into `width` x `height`.
std::string RunLengthBitmap(std::int32_t width, std::int32_t height) {
    std::string bytes = Bitmap(width, height, 8, 0, 0);
    constexpr std::size_t kCompressionAt = 30;
    constexpr char kRunLength8 = 1;
    bytes[kCompressionAt] = kRunLength8;
    return bytes + std::string("\0\1", 2);  // end of the picture
}

// A picture as large as a camera's, 8000 x 8000 at 24 bits, complete. Its pixels, all black,
// take no room on the disk.
void WriteLargePicture(const std::filesystem::path& path) {
    constexpr std::int32_t kSide = 8000;
    const std::string header = Bitmap(kSide, kSide, 24, 0, 0);
    WriteFile(path, header);
    std::filesystem::resize_file(path, header.size() + std::uintmax_t{kSide} * 3 * kSide);
}

struct PictureCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> write;
};

void PrintTo(const PictureCase& row, std::ostream* out) {
    *out << row.name;
}

std::function<void(const std::filesystem::path&)> Holding(std::string bytes) {
    return [bytes](const std::filesystem::path& path) { WriteFile(path, bytes); };
}

class LargePicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LargePicture, StartsAboutAsFastAndAsSmallAsTheBuiltInPicture) {
    std::string problem;
    const auto usual = MeasureUsualStart(problem);
    ASSERT_TRUE(usual.has_value()) << problem;
    TemporaryHome home;
    GetParam().write(home.Path() / "Puzzle.bmp");
    const auto cost = MeasureStart(home, usual->peakKiB + 4 * 64 * 1024, problem);
    ASSERT_TRUE(cost.has_value()) << problem;
    PrintStartCost("built-in picture", *usual);
    PrintStartCost(GetParam().name, *cost);
    EXPECT_TRUE(WIFEXITED(cost->status) && WEXITSTATUS(cost->status) == 0)
        << DescribeWaitStatus(cost->status);
    EXPECT_LE(cost->peakKiB, usual->peakKiB + 64 * 1024) << "peak memory in KiB";
    // Generous for a busy machine; a picture decoded whole takes seconds.
    EXPECT_LE(cost->processorSeconds, usual->processorSeconds + 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    AtHome, LargePicture,
    ::testing::Values(
        // Headers that claim far more than the file's one row of pixels.
        PictureCase{"1-bit header of 16000 x 16000", Holding(Bitmap(16000, 16000, 1, 1, '\x55'))},
        PictureCase{"8-bit header of 11000 x 11000", Holding(Bitmap(11000, 11000, 8, 1, '\x7f'))},
        // Stored from the top down, the one row is the picture's first, which the board shows.
        PictureCase{"top-down 8-bit header of 11000 x 11000",
                    Holding(Bitmap(11000, -11000, 8, 1, '\x7f'))},
        // Compressed, so that no corner can be cut out of it before decoding.
        PictureCase{"run-length header of 11000 x 11000", Holding(RunLengthBitmap(11000, 11000))},
        PictureCase{"24-bit picture of 8000 x 8000", WriteLargePicture}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return TestNameOf(info.param.name); });

}  // namespace
