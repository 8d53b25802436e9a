// What the program makes of whatever lies at ~/Puzzle.bmp: it always starts and draws the board,
// either from a picture it could load or from its built-in one, and finds the hole by colour.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "puzzle/saved_game.h"
#include "puzzle/tile_code.h"
#include "window_fixture.h"

namespace {

constexpr int kSide = 600;
constexpr int kSquare = 120;

// The test picture: every 120-pixel square has a flat colour of its own with a one-pixel frame of
// a second colour along its top and left edges, so a square painted out of place or shifted shows.
// The square at home column 2, row 4 is black: there the hole is found on a solved board.
constexpr QPoint kBlackHome(2, 4);

QRgb TestColour(int x, int y) {
    if (x >= kSide || y >= kSide) {
        return qRgb(255, 255, 255);  // beyond the 600 x 600 that the board uses
    }
    const int column = x / kSquare + 1;
    const int row = y / kSquare + 1;
    if (QPoint(column, row) == kBlackHome) {
        return qRgb(0, 0, 0);
    }
    const bool frame = x % kSquare == 0 || y % kSquare == 0;
    return qRgb(40 * column, 40 * row, frame ? 90 : 200);
}

QImage TestPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, TestColour(x, y));
        }
    }
    return picture;
}

// What the board shows of a picture on a solved board, 600 x 600: the picture where it has
// pixels, black where it has none.
QImage AsPainted(const QImage& picture) {
    QImage painted(kSide, kSide, QImage::Format_RGB32);
    painted.fill(qRgb(0, 0, 0));
    for (int y = 0; y < std::min(kSide, picture.height()); ++y) {
        for (int x = 0; x < std::min(kSide, picture.width()); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            painted.setPixel(x, y, qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)));
        }
    }
    return painted;
}

void Append16(QByteArray& bytes, quint16 value) {
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void Append32(QByteArray& bytes, quint32 value) {
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A bitmap file written byte by byte, so the test decides every field of the header: 24 bits
// per pixel; 8 bits with a palette of the picture's colours; or 32 bits with an alpha channel
// (a version 5 header with bit fields), the alpha taken from the picture.
QByteArray Bitmap(const QImage& picture, int bitsPerPixel) {
    const int width = picture.width();
    const int height = picture.height();
    QList<QRgb> palette;
    if (bitsPerPixel == 8) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!palette.contains(picture.pixel(x, y))) {
                    palette.append(picture.pixel(x, y));
                }
            }
        }
    }
    const bool withAlpha = bitsPerPixel == 32;
    const quint32 infoSize = withAlpha ? 124 : 40;
    const int rowBytes = (width * bitsPerPixel / 8 + 3) / 4 * 4;
    const quint32 pixelsAt = 14 + infoSize + 4 * palette.size();
    QByteArray bytes("BM");
    Append32(bytes, pixelsAt + rowBytes * height);
    Append32(bytes, 0);
    Append32(bytes, pixelsAt);
    Append32(bytes, infoSize);
    Append32(bytes, width);
    Append32(bytes, height);  // positive: the rows are stored from the bottom up
    Append16(bytes, 1);
    Append16(bytes, bitsPerPixel);
    Append32(bytes, withAlpha ? 3 : 0);  // bit fields, or none
    Append32(bytes, rowBytes * height);
    Append32(bytes, 3780);
    Append32(bytes, 3780);
    Append32(bytes, palette.size());
    Append32(bytes, 0);
    if (withAlpha) {
        for (const quint32 mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u}) {
            Append32(bytes, mask);
        }
        Append32(bytes, 0x73524742);      // sRGB
        bytes.append(QByteArray(48, 0));  // end points and gamma
        Append32(bytes, 4);               // rendering intent
        bytes.append(QByteArray(12, 0));  // no profile, reserved
    }
    for (const QRgb colour : palette) {
        Append32(bytes, colour & 0xffffff);
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (bitsPerPixel == 8) {
                row.append(static_cast<char>(palette.indexOf(pixel)));
            } else {
                row.append(static_cast<char>(qBlue(pixel)));
                row.append(static_cast<char>(qGreen(pixel)));
                row.append(static_cast<char>(qRed(pixel)));
                if (withAlpha) {
                    row.append(static_cast<char>(qAlpha(pixel)));
                }
            }
        }
        row.append(QByteArray(rowBytes - row.size(), 0));
        bytes.append(row);
    }
    return bytes;
}

// The same bitmap with its rows stored from the top down, as a negative height says.
QByteArray TopDown(const QByteArray& bitmap) {
    // The file header and the info header up to the height, copied out of the array.
    constexpr qsizetype kHeadersThroughHeight = 26;
    const std::string headers = bitmap.left(kHeadersThroughHeight).toStdString();
    const auto pixelsAt = qFromLittleEndian<quint32>(headers.data() + 10);
    const auto height = qFromLittleEndian<qint32>(headers.data() + 22);
    const qsizetype rowBytes = (bitmap.size() - pixelsAt) / height;
    QByteArray flipped = bitmap.left(pixelsAt);
    qToLittleEndian<qint32>(-height, flipped.data() + 22);
    for (qsizetype row = height - 1; row >= 0; --row) {
        flipped.append(bitmap.mid(pixelsAt + row * rowBytes, rowBytes));
    }
    return flipped;
}

// A picture as large as a camera's, 8000 x 8000 at 24 bits: the test picture in its top-left
// corner, black elsewhere. Only the rows of that corner take room on the disk.
void WriteLargePicture(const QString& path) {
    constexpr qint64 kLarge = 8000;
    const QByteArray corner = Bitmap(TestPicture(kSide, kSide), 24);
    constexpr qint64 kPixelsAt = 54;
    constexpr qint64 kCornerRowBytes = kSide * 3;
    QByteArray header = corner.left(kPixelsAt);
    qToLittleEndian<qint32>(kLarge, header.data() + 18);
    qToLittleEndian<qint32>(kLarge, header.data() + 22);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(header), kPixelsAt);
    ASSERT_TRUE(file.resize(kPixelsAt + kLarge * 3 * kLarge));
    // Stored from the bottom up, the picture's top rows are the file's last ones.
    for (qint64 row = 0; row < kSide; ++row) {
        ASSERT_TRUE(file.seek(kPixelsAt + (kLarge - kSide + row) * kLarge * 3));
        ASSERT_EQ(file.write(corner.mid(kPixelsAt + row * kCornerRowBytes, kCornerRowBytes)),
                  kCornerRowBytes);
    }
}

QByteArray Png(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The test picture with an alpha channel that runs from clear to opaque across the squares; the
// black square is fully clear.
QImage TranslucentTestPicture() {
    QImage picture(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const QRgb colour = TestColour(x, y);
            const int alpha = colour == qRgb(0, 0, 0) ? 0 : (x / kSquare + y / kSquare) * 255 / 8;
            picture.setPixel(x, y, qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
        }
    }
    return picture;
}

struct PictureCase {
    const char* name;
    std::function<void(const QString& path)> make;  // puts the entry at ~/Puzzle.bmp
    QImage shown;  // what the board shows on a solved board; null for the built-in picture
    QPoint hole;
};

void PrintTo(const PictureCase& row, std::ostream* out) {
    *out << row.name;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::function<void(const QString&)> Holding(QByteArray bytes) {
    return [bytes](const QString& path) { WriteBytes(path, bytes); };
}

QImage BlackAbove(QImage image, int firstRowKept) {
    for (int y = 0; y < firstRowKept; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

std::vector<PictureCase> Cases() {
    const QImage picture = TestPicture(kSide, kSide);
    const QByteArray bitmap = Bitmap(picture, 24);
    QByteArray enormous = bitmap.left(54 + 4096);
    qToLittleEndian<qint32>(60000, enormous.data() + 18);
    qToLittleEndian<qint32>(60000, enormous.data() + 22);
    constexpr int kRowsKept = 300;  // the file ends after the bottom half of the picture
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(10, 200, 30));
    const QImage narrow = TestPicture(599, 600);
    const QImage wide = TestPicture(601, 601);
    const QImage translucent = TranslucentTestPicture();
    const QImage builtIn;
    return {
        {"no file", [](const QString&) {}, builtIn, {5, 5}},
        {"an empty file", Holding({}), builtIn, {5, 5}},
        {"a bitmap cut inside its header", Holding(bitmap.left(30)), builtIn, {5, 5}},
        // The rows present are painted; the rows the file lacks come out black, and every probe
        // point in them is black: the last of those in column order, (5, 2), is the hole.
        {"a bitmap cut inside its pixels",
         Holding(bitmap.left(54 + kSide * 3 * kRowsKept)),
         BlackAbove(AsPainted(picture), kSide - kRowsKept),
         {5, 2}},
        {"a PNG under the bitmap's name", Holding(Png(picture)), AsPainted(picture), kBlackHome},
        {"a text file", Holding("Dies ist kein Bild.\n"), builtIn, {5, 5}},
        // Every probe point lies outside a picture of one pixel, so every cell is black.
        {"a picture of 1 x 1 pixel", Holding(Bitmap(one, 24)), AsPainted(one), {5, 5}},
        // The missing right column is black on the board; the probe points lie further in.
        {"a picture of 599 x 600 pixels", Holding(Bitmap(narrow, 24)), AsPainted(narrow),
         kBlackHome},
        {"a picture of 601 x 601 pixels", Holding(Bitmap(wide, 24)), AsPainted(wide), kBlackHome},
        {"a picture of 601 x 601 pixels stored top-down", Holding(TopDown(Bitmap(wide, 24))),
         AsPainted(wide), kBlackHome},
        {"a picture of 8000 x 8000 pixels", WriteLargePicture, AsPainted(picture), kBlackHome},
        {"an 8-bit bitmap with a palette", Holding(Bitmap(picture, 8)), AsPainted(picture),
         kBlackHome},
        // The alpha channel is dropped: a clear pixel shows its colour.
        {"a 32-bit bitmap with alpha", Holding(Bitmap(translucent, 32)), AsPainted(translucent),
         kBlackHome},
        {"a header claiming 60000 x 60000 pixels", Holding(enormous), builtIn, {5, 5}},
        {"a directory",
         [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); },
         builtIn,
         {5, 5}},
        {"a FIFO",
         [](const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
         },
         builtIn,
         {5, 5}},
    };
}

class CustomPicture : public WindowTest, public ::testing::WithParamInterface<PictureCase> {
  protected:
    static void SetUpTestSuite() {
        // A decoder that leaves part of an image untouched leaves it as the memory was; fresh
        // memory from the system is zero and would pass for black. Every allocation from the
        // heap, big ones included, is filled with a pattern instead, so such pixels show.
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_PERTURB, 0x5a);
    }
    static void TearDownTestSuite() { mallopt(M_PERTURB, 0); }

    // The first pixel where the board differs from `shown`: every tile must show its square of
    // `shown`, except that a black probe point carries the hole finder's red mark.
    std::optional<QPoint> FirstDifference(const QImage& shown) const {
        const QImage& surface = window->Pic.Image();
        for (int row = 1; row <= 5; ++row) {
            for (int column = 1; column <= 5; ++column) {
                const QRect tile = TileRect(column, row);
                const QPoint square(kSquare * (column - 1), kSquare * (row - 1));
                for (int y = 0; y < kSquare; ++y) {
                    for (int x = 0; x < kSquare; ++x) {
                        QRgb expected = shown.pixel(square + QPoint(x, y));
                        const QPoint at = tile.topLeft() + QPoint(x, y);
                        if (at == ProbePixel(column, row) && expected == qRgb(0, 0, 0)) {
                            expected = qRgb(255, 0, 0);
                        }
                        if (surface.pixel(at) != expected) {
                            return at;
                        }
                    }
                }
            }
        }
        return std::nullopt;
    }
};

TEST_P(CustomPicture, StartsDrawsTheBoardAndFindsTheHole) {
    const PictureCase& row = GetParam();
    const QImage builtIn = Quendal_Puzzle().PuzzlePicture();
    row.make(HomePath(QStringLiteral("Puzzle.bmp")));
    if (HasFatalFailure()) {
        return;
    }

    const long peakBefore = PeakMemoryKiB();
    {
        const Deadline deadline(20);  // a FIFO must not be opened and waited on
        Start();
    }
    EXPECT_LT(PeakMemoryKiB() - peakBefore, 64 * 1024) << "a large allocation at start";

    EXPECT_TRUE(window->isVisible());
    const QImage shown = row.shown.isNull() ? builtIn : row.shown;
    if (row.shown.isNull()) {
        EXPECT_EQ(window->PuzzlePicture(), builtIn) << "the built-in picture should stay";
    }
    const auto difference = FirstDifference(shown);
    EXPECT_FALSE(difference.has_value())
        << "the board differs at surface pixel " << ::testing::PrintToString(*difference)
        << ": it shows " << std::hex << window->Pic.Image().pixel(*difference);
    EXPECT_EQ(HoleCell(), row.hole);
    EXPECT_EQ(window->Model().HoleCode,
              puzzle::MakeTileCode(row.hole.y(), row.hole.x()));  // a solved board
}

// A home folder whose name is no valid UTF-8: the picture and the saved game there are found,
// and the game is saved back there.
TEST_F(WindowTest, FilesInAHomeFolderNamedWithBytesThatAreNoUtf8) {
    const std::string folder = QFile::encodeName(home.path()).toStdString() + "/Spiel\xe4\xff";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // Qt, which removes the test's home folder, cannot name this one.
    const struct RemovedAtEnd {
        std::string path;
        ~RemovedAtEnd() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removedAtEnd{folder};
    const QByteArray picture = Bitmap(TestPicture(kSide, kSide), 24);
    // The black tile of the picture stands in cell (1, 1).
    puzzle::TileGrid board = puzzle::SolvedBoard();
    std::swap(board.at(kBlackHome.x(), kBlackHome.y()), board.at(1, 1));
    const std::string game = puzzle::FormatSavedGame(board, +1);
    {
        std::ofstream(folder + "/Puzzle.bmp", std::ios::binary)
            .write(picture.data(), picture.size());
        std::ofstream(folder + "/Puzzleorder", std::ios::binary) << game;
    }
    ASSERT_EQ(::setenv("HOME", folder.c_str(), 1), 0);

    Start();
    EXPECT_EQ(HoleCell(), QPoint(1, 1)) << "the picture or the saved game was not read";
    EXPECT_EQ(QuitThroughMenu(), 0);
    std::ifstream saved(folder + "/Puzzleorder", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
              puzzle::FormatSavedGame(board, -1));
}

INSTANTIATE_TEST_SUITE_P(AtHome, CustomPicture, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return TestNameOf(info.param.name);
                         });

}  // namespace
