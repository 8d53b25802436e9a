// A custom picture of any kind that Qt reads costs the start no more than 64 MiB, or 16 times the
// file's size for a large real picture, and a small file no more than a few tenths of a second:
// files of a few hundred bytes that would make a decoder buffer or clear gigabytes start the game
// with its built-in picture, while a large real photograph still shows its corner.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>
#include <QtEndian>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <variant>

#include "in_own_process.h"
#include "running_program.h"
#include "start_cost.h"
#include "test_name.h"
#include "virtual_screen.h"

namespace {

using namespace std::chrono_literals;

template <typename Number>
std::string LittleEndian(Number value) {
    const Number stored = qToLittleEndian(value);
    return std::string(reinterpret_cast<const char*>(&stored), sizeof stored);
}
template <typename Number>
std::string BigEndian(Number value) {
    const Number stored = qToBigEndian(value);
    return std::string(reinterpret_cast<const char*>(&stored), sizeof stored);
}
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// JPEG files written marker by marker. Every table holds the one code "0": a block of the scans
// below is a few zero bits, and a file that ends early has libjpeg take the missing blocks as
// zero, as it does for any damaged file.
std::string JpegSegment(int marker, const std::string& fields) {
    return Bytes({0xff, marker}) + BigEndian<quint16>(static_cast<quint16>(fields.size() + 2)) +
           fields;
}
const std::string kJpegStart = Bytes({0xff, 0xd8});
const std::string kJpegEnd = Bytes({0xff, 0xd9});
std::string JpegQuantisation() {
    return JpegSegment(0xdb, std::string(1, '\0') + std::string(64, '\1'));
}
// Sampling factors of each component, such as 0x22 for two across and two down.
std::string JpegFrame(int marker, int width, int height, std::initializer_list<int> sampling) {
    std::string fields = Bytes({8}) + BigEndian<quint16>(height) + BigEndian<quint16>(width) +
                         Bytes({static_cast<int>(sampling.size())});
    int id = 1;
    for (const int factors : sampling) {
        fields += Bytes({id++, factors, 0});
    }
    return JpegSegment(marker, fields);
}
std::string JpegCodeTables() {
    const std::string oneCode = Bytes({1}) + std::string(15, '\0') + Bytes({0});
    return JpegSegment(0xc4, Bytes({0x00}) + oneCode) + JpegSegment(0xc4, Bytes({0x10}) + oneCode);
}
// A scan of the components with these ids over the band of coefficients from `first` to `last`.
std::string JpegScan(std::initializer_list<int> ids, int first, int last) {
    std::string fields = Bytes({static_cast<int>(ids.size())});
    for (const int id : ids) {
        fields += Bytes({id, 0x00});
    }
    return JpegSegment(0xda, fields + Bytes({first, last, 0})) + std::string(4, '\0');
}
constexpr int kBaseline = 0xc0;
constexpr int kProgressive = 0xc2;
constexpr int kJpegSide = 65500;

std::string ProgressiveJpeg() {
    return kJpegStart + JpegQuantisation() + JpegFrame(kProgressive, kJpegSide, kJpegSide, {0x11}) +
           JpegCodeTables() + JpegScan({1}, 0, 0) + kJpegEnd;
}

// Baseline, but each colour component comes in a scan of its own.
std::string SeparateScansJpeg() {
    return kJpegStart + JpegQuantisation() +
           JpegFrame(kBaseline, kJpegSide, kJpegSide, {0x22, 0x11, 0x11}) + JpegCodeTables() +
           JpegScan({1}, 0, 63) + JpegScan({2}, 0, 63) + JpegScan({3}, 0, 63) + kJpegEnd;
}

// Stray bytes between the segments, which libjpeg passes over with a warning, a frame marker
// after a run of fill bytes, and a scan cut short with no end marker.
std::string DamagedJpeg() {
    return kJpegStart + JpegQuantisation() + Bytes({0x00, 0x13, 0x37, 0xff, 0xff, 0xff}) +
           JpegFrame(kProgressive, kJpegSide, kJpegSide, {0x22, 0x11, 0x11}).substr(1) +
           Bytes({0x5a}) + JpegCodeTables() + JpegScan({1, 2, 3}, 0, 0).substr(0, 14);
}

// A picture of 8192 x 3840 pixels, whose coefficients just fit 64 MiB, with a great many scans
// that hold nothing: each of them still passes over every block.
std::string JpegOfEmptyScans() {
    std::string bytes = kJpegStart + JpegQuantisation() +
                        JpegFrame(kProgressive, 8192, 3840, {0x11}) + JpegCodeTables() +
                        JpegScan({1}, 0, 0);
    for (int scan = 0; scan < 2000; ++scan) {
        bytes += JpegScan({1}, 1, 63);
    }
    return bytes + kJpegEnd;
}

// A GIF whose logical screen is 5700 x 5700 pixels, holding one frame of 1 x 1.
std::string GifOfLargeScreen() {
    constexpr quint16 kScreen = 5700;
    const std::string screen = LittleEndian(kScreen) + LittleEndian(kScreen) + Bytes({0x80, 0, 0}) +
                               Bytes({0, 0, 0, 0xff, 0xff, 0xff});
    const std::string frame = "," + LittleEndian<quint16>(0) + LittleEndian<quint16>(0) +
                              LittleEndian<quint16>(1) + LittleEndian<quint16>(1) + Bytes({0});
    return "GIF89a" + screen + frame + Bytes({0x02, 0x02, 0x44, 0x01, 0x00}) + ";";
}

std::string PngChunk(const std::string& type, const std::string& data) {
    const QByteArray checked = QByteArray::fromStdString(type + data);
    quint32 crc = 0xffffffff;
    for (const char byte : checked) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
        }
    }
    return BigEndian<quint32>(static_cast<quint32>(data.size())) + type + data +
           BigEndian<quint32>(~crc);
}

// An icon file whose one image is a PNG of 5700 x 5700 grey pixels with alpha, which Qt decodes
// into 4 bytes a pixel. The PNG must hold every row, so this is the one bomb of some size: its
// zeros compress about a thousandfold, to 62 KiB.
std::string IconHoldingLargePng() {
    constexpr quint32 kSide = 5700;
    constexpr int kGreyWithAlpha = 4;
    const QByteArray rows(kSide * (1 + 2 * kSide), '\0');
    const QByteArray compressed = qCompress(rows, 9).mid(4);  // without Qt's length
    const std::string png = "\x89PNG\r\n\x1a\n" +
                            PngChunk("IHDR", BigEndian(kSide) + BigEndian(kSide) +
                                                 Bytes({8, kGreyWithAlpha, 0, 0, 0})) +
                            PngChunk("IDAT", compressed.toStdString()) + PngChunk("IEND", "");
    const std::string directory =
        LittleEndian<quint16>(0) + LittleEndian<quint16>(1) + LittleEndian<quint16>(1);
    constexpr quint32 kImageAt = 6 + 16;
    const std::string entry =
        Bytes({0, 0, 0, 0}) + LittleEndian<quint16>(1) + LittleEndian<quint16>(32) +
        LittleEndian(static_cast<quint32>(png.size())) + LittleEndian(kImageAt);
    return directory + entry + png;
}

// The colour of the photograph's board square at this column and row (1 to 5): flat squares,
// the one where the game then finds the hole black.
constexpr int kHoleColumn = 2;
constexpr int kHoleRow = 4;
QRgb SquareColour(int column, int row) {
    return column == kHoleColumn && row == kHoleRow ? qRgb(0, 0, 0)
                                                    : qRgb(40 * column, 40 * row, 200);
}

constexpr int kSquare = 120;

// A progressive photograph of 8000 x 6000 pixels as a camera makes them, with colour sampled at
// half the resolution across and down: flat squares of the colours above in its top-left
// 600 x 600 and fine noise everywhere else, so that the file is as large as a real photograph's
// (about 12 MB), which its decoding (about 140 MB) needs.
void WritePhotograph(const std::filesystem::path& path) {
    QImage photograph(8000, 6000, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < photograph.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photograph.scanLine(y));
        for (int x = 0; x < photograph.width(); ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int shift = static_cast<int>(noise % 61) - 30;
            line[x] = x < 5 * kSquare && y < 5 * kSquare
                          ? SquareColour(x / kSquare + 1, y / kSquare + 1)
                          : qRgb(60 + x / 32 + shift, 40 + y / 32 + shift, 128 + shift);
        }
    }
    QImageWriter writer(QString::fromStdString(path.string()), "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(photograph)) {
        throw std::runtime_error(writer.errorString().toStdString());
    }
}

struct BombCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> write;
    bool shows;  // whether the picture's corner shows, or the built-in picture
};

void PrintTo(const BombCase& row, std::ostream* out) {
    *out << row.name;
}

std::function<void(const std::filesystem::path&)> Holding(std::function<std::string()> bytes) {
    return [bytes](const std::filesystem::path& path) { WriteFile(path, bytes()); };
}

// The colour at the middle of each of the 25 cells of the board in the game's window on the
// screen, read through Qt as a client of that screen, in a process of its own; the text says what
// failed when there are none.
std::variant<std::vector<QRgb>, std::string> CellMiddles(const VirtualScreen& screen) {
    const auto window = screen.WaitForWindow("Quendal-Puzzle");
    const auto place = window ? screen.Position(*window) : std::nullopt;
    if (!place) {
        return "no window";
    }
    const auto report = InOwnProcess([&screen, &place]() -> std::string {
        ::setenv("DISPLAY", screen.Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        int count = 1;
        char name[] = "cell-middles";
        char* arguments[] = {name, nullptr};
        const QGuiApplication application(count, arguments);
        constexpr int kCellStep = kSquare + 2;
        const QImage shot =
            QGuiApplication::primaryScreen()
                ->grabWindow(0, place->first, place->second, 5 * kCellStep, 5 * kCellStep)
                .toImage();
        std::ostringstream colours;
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column) {
                colours << shot.pixel(kCellStep * column + kSquare / 2,
                                      kCellStep * row + kSquare / 2)
                        << ' ';
            }
        }
        return colours.str();
    });
    std::istringstream colours(report.value_or(""));
    std::vector<QRgb> middles;
    for (QRgb colour; colours >> colour;) {
        middles.push_back(colour);
    }
    if (middles.size() != 25) {
        return "no screen shot";
    }
    return middles;
}

// Whether each cell of a solved board shows its square of the photograph, within what JPEG's
// compression changes. The middle of the hole's cell is covered by the "info" button, which the
// game puts there once it has found the hole in the picture.
bool ShowsThePhotograph(const std::vector<QRgb>& middles) {
    constexpr int kLeeway = 12;
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            if (column == kHoleColumn && row == kHoleRow) {
                continue;
            }
            const QRgb shown = middles[static_cast<std::size_t>(5 * (row - 1) + column - 1)];
            const QRgb square = SquareColour(column, row);
            if (std::abs(qRed(shown) - qRed(square)) > kLeeway ||
                std::abs(qGreen(shown) - qGreen(square)) > kLeeway ||
                std::abs(qBlue(shown) - qBlue(square)) > kLeeway) {
                return false;
            }
        }
    }
    return true;
}

std::string Described(const std::vector<QRgb>& colours) {
    std::ostringstream text;
    text << std::hex;
    for (const QRgb colour : colours) {
        text << (colour & 0xffffff) << ' ';
    }
    return text.str();
}

class PictureBomb : public ::testing::TestWithParam<BombCase> {};

TEST_P(PictureBomb, CostsAtMostItsAllowanceAndShowsWhatItCan) {
    const BombCase& row = GetParam();
    std::string problem;
    const auto usual = MeasureUsualStart(problem);
    ASSERT_TRUE(usual.has_value()) << problem;
    TemporaryHome home;
    const std::filesystem::path picture = home.Path() / "Puzzle.bmp";
    // Qt's image writers, and the memory they take, stay out of the test's process.
    const auto written = InOwnProcess([&] {
        row.write(picture);
        return std::string("written");
    });
    ASSERT_EQ(written, "written");
    const auto fileBytes = static_cast<long>(std::filesystem::file_size(picture));
    constexpr long kMiB = 1 << 20;
    const long allowanceKiB = std::max(64 * kMiB, 16 * fileBytes) / 1024;
    const double processorAllowance = fileBytes < 4 * kMiB ? 0.4 : 3.0;

    const auto cost = MeasureStart(home, usual->peakKiB + 2 * allowanceKiB, problem);
    ASSERT_TRUE(cost.has_value()) << problem;
    std::cout << row.name << ", " << fileBytes << " bytes\n";
    PrintStartCost("built-in picture", *usual);
    PrintStartCost(row.name, *cost);
    EXPECT_TRUE(WIFEXITED(cost->status) && WEXITSTATUS(cost->status) == 0)
        << DescribeWaitStatus(cost->status);
    EXPECT_LE(cost->peakKiB, usual->peakKiB + allowanceKiB) << "peak memory in KiB";
    EXPECT_LE(cost->processorSeconds, usual->processorSeconds + processorAllowance);

    if (row.shows) {
        VirtualScreen screen;
        RunningProgram program(home, screen.ProgramLaunch());
        std::variant<std::vector<QRgb>, std::string> middles;
        EXPECT_TRUE(PollUntil([&] {
            middles = CellMiddles(screen);
            return middles.index() == 0 && ShowsThePhotograph(std::get<0>(middles));
        })) << (middles.index() == 0
                    ? "the board shows other colours: " + Described(std::get<0>(middles))
                    : std::get<1>(middles))
            << "\n"
            << program.StandardError();
    }
}

INSTANTIATE_TEST_SUITE_P(
    AtHome, PictureBomb,
    ::testing::Values(
        BombCase{"progressive JPEG of 65500 x 65500", Holding(ProgressiveJpeg), false},
        BombCase{"baseline JPEG of 65500 x 65500 in separate scans", Holding(SeparateScansJpeg),
                 false},
        BombCase{"damaged progressive JPEG of 65500 x 65500", Holding(DamagedJpeg), false},
        BombCase{"JPEG of 2000 empty scans", Holding(JpegOfEmptyScans), false},
        BombCase{"GIF of a 5700 x 5700 screen with a 1 x 1 frame", Holding(GifOfLargeScreen),
                 false},
        BombCase{"icon holding a PNG of 5700 x 5700", Holding(IconHoldingLargePng), false},
        BombCase{"progressive photograph of 8000 x 6000", WritePhotograph, true}),
    [](const ::testing::TestParamInfo<BombCase>& info) { return TestNameOf(info.param.name); });

}  // namespace
