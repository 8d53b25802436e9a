#include "picture_file.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "jpeg_decoding_cost.h"

namespace {

// The board uses the picture's top-left square of this side, in pixels; the rest is never shown.
constexpr int kBoardSide = 600;

// Reads up to `size` bytes at `offset`; gives how many there were before the file ended.
std::uint64_t ReadAt(QIODevice& file, char* into, std::uint64_t size, std::uint64_t offset) {
    if (!file.seek(static_cast<qint64>(offset))) {
        return 0;
    }
    return static_cast<std::uint64_t>(
        std::max<qint64>(file.read(into, static_cast<qint64>(size)), 0));
}

// What a bitmap file holds for the board.
enum class BitmapCorner { NotCut, Cut, NoPixels };

// Qt's bitmap reader makes an image of the whole size that the header announces, however little
// of it the file holds, and of a real large picture the board shows only a corner. For an
// uncompressed bitmap the file's rows of the top-left 600 x 600 pixels are cut out here into a
// bitmap of their own, which Qt then reads: cheap for any header. Each row keeps its leading
// bytes, which hold the left-most pixels; the rows the file lacks stay zero, which is black or
// the first colour of the palette, as Qt's reading of a file that ends early gives.
BitmapCorner CutBoardCorner(QIODevice& file, QByteArray& corner) {
    const auto fileSize = static_cast<std::uint64_t>(file.size());
    constexpr std::size_t kFileHeader = 14;
    constexpr std::uint32_t kCoreHeader = 12;  // the oldest header, with 16-bit sizes
    constexpr std::uint32_t kInfoHeader = 40;
    constexpr std::uint32_t kLongestHeaders = 1 << 20;  // headers and palette before the pixels
    char fixed[kFileHeader + 16];
    if (ReadAt(file, fixed, sizeof fixed, 0) != sizeof fixed || fixed[0] != 'B' ||
        fixed[1] != 'M') {
        return BitmapCorner::NotCut;
    }
    const auto pixelsAt = qFromLittleEndian<quint32>(fixed + 10);
    const auto headerSize = qFromLittleEndian<quint32>(fixed + 14);
    const bool core = headerSize == kCoreHeader;
    if ((!core && headerSize < kInfoHeader) || pixelsAt < kFileHeader + headerSize ||
        pixelsAt > kLongestHeaders) {
        return BitmapCorner::NotCut;
    }
    QByteArray header(static_cast<qsizetype>(std::max<std::uint64_t>(pixelsAt, sizeof fixed)), 0);
    if (ReadAt(file, header.data(), pixelsAt, 0) != pixelsAt) {
        return BitmapCorner::NoPixels;
    }
    char* const fields = header.data() + kFileHeader;
    const qint64 width =
        core ? qFromLittleEndian<qint16>(fields + 4) : qFromLittleEndian<qint32>(fields + 4);
    const qint64 height =
        core ? qFromLittleEndian<qint16>(fields + 6) : qFromLittleEndian<qint32>(fields + 8);
    const int bits = qFromLittleEndian<quint16>(fields + (core ? 10 : 14));
    const quint32 compression = core ? 0 : qFromLittleEndian<quint32>(fields + 16);
    constexpr quint32 kNone = 0;
    constexpr quint32 kBitFields = 3;
    const bool uncompressed = (compression == kNone && (bits == 1 || bits == 4 || bits == 8 ||
                                                        bits == 16 || bits == 24 || bits == 32)) ||
                              (compression == kBitFields && (bits == 16 || bits == 32));
    // Compressed rows cannot be cut out by place; Qt reads those files whole.
    if (!uncompressed || width <= 0 || height == 0) {
        return BitmapCorner::NotCut;
    }
    const bool bottomUp = height > 0;
    const qint64 rows = bottomUp ? height : -height;
    const qint64 keptWidth = std::min<qint64>(width, kBoardSide);
    const qint64 keptRows = std::min<qint64>(rows, kBoardSide);
    const auto stride = [bits](qint64 pixels) {
        return static_cast<std::uint64_t>((pixels * bits + 31) / 32 * 4);
    };
    const std::uint64_t rowBytes = stride(width);
    const std::uint64_t keptRowBytes = stride(keptWidth);
    // Bottom-up, the picture's top rows are the last ones of the file.
    const auto firstRow = static_cast<std::uint64_t>(bottomUp ? rows - keptRows : 0);
    if (firstRow > fileSize / rowBytes || pixelsAt + firstRow * rowBytes >= fileSize) {
        return BitmapCorner::NoPixels;
    }
    const std::uint64_t firstRowAt = pixelsAt + firstRow * rowBytes;

    if (core) {
        qToLittleEndian<qint16>(static_cast<qint16>(keptWidth), fields + 4);
        qToLittleEndian<qint16>(static_cast<qint16>(bottomUp ? keptRows : -keptRows), fields + 6);
    } else {
        qToLittleEndian<qint32>(static_cast<qint32>(keptWidth), fields + 4);
        qToLittleEndian<qint32>(static_cast<qint32>(bottomUp ? keptRows : -keptRows), fields + 8);
        qToLittleEndian<quint32>(static_cast<quint32>(keptRowBytes * keptRows), fields + 20);
    }
    const std::uint64_t pixelBytes = keptRowBytes * static_cast<std::uint64_t>(keptRows);
    qToLittleEndian<quint32>(static_cast<quint32>(pixelsAt + pixelBytes), header.data() + 2);
    corner = header.left(pixelsAt);
    corner.append(QByteArray(static_cast<qsizetype>(pixelBytes), 0));
    char* row = corner.data() + pixelsAt;
    for (qint64 kept = 0; kept < keptRows; ++kept, row += keptRowBytes) {
        const std::uint64_t at = firstRowAt + static_cast<std::uint64_t>(kept) * rowBytes;
        if (at >= fileSize || ReadAt(file, row, keptRowBytes, at) < keptRowBytes) {
            break;
        }
    }
    return BitmapCorner::Cut;
}

// The bytes of the whole picture that the reader's header announces, or nothing when it says
// nothing.
std::optional<qint64> AnnouncedBytes(const QImageReader& reader) {
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid) {
        return std::nullopt;
    }
    return qint64(size.width()) * size.height() * QImage::toPixelFormat(format).bitsPerPixel() / 8;
}

// What loading a picture may cost beyond the usual. A few hundred bytes of a run-length bitmap,
// a one-colour PNG or a progressive JPEG can make a decoder take gigabytes: beyond this much, a
// file must hold at least a sixteenth of what its decoding takes, as real photographs do.
constexpr qint64 kMiB = 1 << 20;
constexpr qint64 kAnyFileMayCost = 64 * kMiB;
constexpr qint64 kMostExpansion = 16;
// Of that, what the decoder may take: the rest is the board's corner and its copy in the
// surface's format, and what the decoder needs beside its image.
constexpr qint64 kBesideTheDecoder = 4 * kMiB;

qint64 DecoderBudget(qint64 fileBytes) {
    return std::max(kAnyFileMayCost, kMostExpansion * fileBytes) - kBesideTheDecoder;
}

// Qt's own decoders, and the readers they start for pictures inside pictures (an icon's PNG),
// refuse to make an image larger than the allocation limit. Whatever a header announces, a
// decoder may make a larger one (a GIF's screen, where the header gives its first frame): the
// limit holds for as long as the picture is read.
class AllocationLimit {
  public:
    explicit AllocationLimit(qint64 bytes) : previous_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(
            static_cast<int>(std::clamp<qint64>(bytes / kMiB, 1, INT_MAX)));
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

  private:
    const int previous_;
};

// Each of the scans of a buffered JPEG passes over the blocks it covers, whether the file holds
// data for them or not. A photograph's scans pass over each block a few times; a file of scans
// that hold nothing can make libjpeg pass over them millions of times.
constexpr qint64 kMostPassesPerBlock = 32;

// Whether decoding the device's picture stays within the budget. A JPEG file's cost is read from
// its markers; for any other kind, the whole picture that the header announces.
bool DecodingFitsBudget(QImageReader& reader, QIODevice& device, qint64 budget) {
    if (reader.format() == "jpeg") {
        const std::optional<JpegDecodingCost> cost = ReadJpegDecodingCost(device);
        return cost && cost->bufferedBytes <= budget &&
               cost->blockPasses <= kMostPassesPerBlock * cost->blocks;
    }
    const std::optional<qint64> announced = AnnouncedBytes(reader);
    return !announced || *announced <= budget;
}

// An image of the size and format that the reader's header announces with all bits zero
// (black), or a null image when the header says nothing or announces more than Qt's allocation
// limit allows: the reader then makes its own image or refuses.
QImage BlackImageOfHeaderSize(const QImageReader& reader) {
    const std::optional<qint64> announced = AnnouncedBytes(reader);
    const qint64 limit = qint64(QImageReader::allocationLimit()) * kMiB;
    if (!announced || limit <= 0 || *announced > limit) {
        return {};
    }
    QImage image(reader.size(), reader.imageFormat());
    image.fill(0);
    return image;
}

// The board's corner of the picture that the device holds, if decoding it stays within the
// budget.
std::optional<QImage> ReadBoardCorner(QIODevice& device, const QByteArray& format, qint64 budget) {
    QImageReader reader(&device, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    if (!DecodingFitsBudget(reader, device, budget)) {
        return std::nullopt;
    }
    const QRect corner = QRect(0, 0, kBoardSide, kBoardSide).intersected(QRect({}, reader.size()));
    QImage image;
    if (reader.supportsOption(QImageIOHandler::ClipRect) && !corner.isEmpty()) {
        // Such a reader decodes no more of the picture than the corner.
        reader.setClipRect(corner);
    } else {
        // A bitmap file that ends early still loads, but Qt leaves the rows it could not read as
        // the memory happened to hold. Read into an image that starts black, so the part the
        // file lacks is black, as the part beyond a smaller picture is on the board.
        image = BlackImageOfHeaderSize(reader);
    }
    if (!reader.read(&image)) {
        return std::nullopt;
    }
    return image.copy(QRect(0, 0, kBoardSide, kBoardSide).intersected(image.rect()))
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

std::optional<QImage> LoadPictureFile(QIODevice& file) {
    const qint64 budget = DecoderBudget(file.size());
    const AllocationLimit limit(budget);
    QByteArray corner;
    const BitmapCorner cut = CutBoardCorner(file, corner);
    if (cut == BitmapCorner::NoPixels) {
        // Not one pixel of what the board shows: no picture, like a file Qt cannot read.
        return std::nullopt;
    }
    if (cut == BitmapCorner::Cut) {
        QBuffer buffer(&corner);
        buffer.open(QIODevice::ReadOnly);
        return ReadBoardCorner(buffer, "bmp", budget);
    }
    file.seek(0);
    return ReadBoardCorner(file, {}, budget);
}
