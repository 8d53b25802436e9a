#include "home_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "puzzle/saved_game.h"

namespace home_files {

std::string HomeFolder() {
    // An unset or empty HOME would put the files in the root folder or the working folder.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return {};
}

std::string CustomPicturePath() {
    return HomeFolder() + "/Puzzle.bmp";
}
std::string SavedGamePath() {
    return HomeFolder() + "/Puzzleorder";
}

namespace {

// The board uses the picture's top-left square of this side, in pixels; the rest is never shown.
constexpr int kBoardSide = 600;

// Opens a regular file for reading. Opened without blocking and checked on the open file, so a
// FIFO or a device put there can neither hang the start nor be read.
int OpenRegularFile(const std::string& path, struct stat& status) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads up to `size` bytes at `offset`; gives how many there were before the file ended.
std::size_t ReadAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// What a bitmap file holds for the board.
enum class BitmapCorner { NotCut, Cut, NoPixels };

// Qt's bitmap reader makes an image of the whole size that the header announces, however little
// of it the file holds, and of a real large picture the board shows only a corner. For an
// uncompressed bitmap the file's rows of the top-left 600 x 600 pixels are cut out here into a
// bitmap of their own, which Qt then reads: cheap for any header. Each row keeps its leading
// bytes, which hold the left-most pixels; the rows the file lacks stay zero, which is black or
// the first colour of the palette, as Qt's reading of a file that ends early gives.
BitmapCorner CutBoardCorner(int fd, std::uint64_t fileSize, QByteArray& corner) {
    constexpr std::size_t kFileHeader = 14;
    constexpr std::uint32_t kCoreHeader = 12;  // the oldest header, with 16-bit sizes
    constexpr std::uint32_t kInfoHeader = 40;
    constexpr std::uint32_t kLongestHeaders = 1 << 20;  // headers and palette before the pixels
    char fixed[kFileHeader + 16];
    if (ReadAt(fd, fixed, sizeof fixed, 0) != sizeof fixed || fixed[0] != 'B' || fixed[1] != 'M') {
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
    if (ReadAt(fd, header.data(), pixelsAt, 0) != pixelsAt) {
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
        if (at >= fileSize || ReadAt(fd, row, keptRowBytes, at) < keptRowBytes) {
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

// A picture that is decoded whole costs what its header announces. A few kilobytes of a
// run-length bitmap or a one-colour PNG can announce a gigabyte: beyond this much, a file must
// hold at least a sixteenth of what it announces, as real photographs do.
constexpr qint64 kDecodedBytesAnyFileMayCost = 64 << 20;
constexpr qint64 kMostExpansion = 16;

bool AnnouncesFarMoreThanItHolds(const QImageReader& reader, qint64 fileBytes) {
    const std::optional<qint64> announced = AnnouncedBytes(reader);
    return announced && *announced > kDecodedBytesAnyFileMayCost &&
           *announced / kMostExpansion > fileBytes;
}

// An image of the size and format that the reader's header announces with all bits zero
// (black), or a null image when the header says nothing or announces more than Qt's allocation
// limit allows: the reader then makes its own image or refuses.
QImage BlackImageOfHeaderSize(const QImageReader& reader) {
    const std::optional<qint64> announced = AnnouncedBytes(reader);
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (!announced || limit <= 0 || *announced > limit) {
        return {};
    }
    QImage image(reader.size(), reader.imageFormat());
    image.fill(0);
    return image;
}

// The board's corner of the picture that the device holds.
std::optional<QImage> ReadBoardCorner(QIODevice& device, const QByteArray& format) {
    QImageReader reader(&device, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    const QRect corner = QRect(0, 0, kBoardSide, kBoardSide).intersected(QRect({}, reader.size()));
    QImage image;
    if (reader.supportsOption(QImageIOHandler::ClipRect) && !corner.isEmpty()) {
        // Such a reader decodes no more of the picture than the corner.
        reader.setClipRect(corner);
    } else if (AnnouncesFarMoreThanItHolds(reader, device.size())) {
        return std::nullopt;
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

std::optional<QImage> LoadPictureFile(const std::string& path) {
    struct stat status {};
    const int fd = OpenRegularFile(path, status);
    if (fd < 0) {
        return std::nullopt;
    }
    QByteArray corner;
    const BitmapCorner cut = CutBoardCorner(fd, static_cast<std::uint64_t>(status.st_size), corner);
    if (cut == BitmapCorner::NoPixels) {
        // Not one pixel of what the board shows: no picture, like a file Qt cannot read.
        ::close(fd);
        return std::nullopt;
    }
    if (cut == BitmapCorner::Cut) {
        ::close(fd);
        QBuffer buffer(&corner);
        buffer.open(QIODevice::ReadOnly);
        return ReadBoardCorner(buffer, "bmp");
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return ReadBoardCorner(file, {});
}

std::optional<puzzle::TileGrid> ReadSavedGame(const std::string& path) {
    struct stat status {};
    const int fd = OpenRegularFile(path, status);
    if (fd < 0) {
        return std::nullopt;
    }
    char bytes[puzzle::kSavedBoardBytes];
    const std::size_t got = ReadAt(fd, bytes, sizeof bytes, 0);
    ::close(fd);
    return puzzle::ParseSavedGame(std::string_view(bytes, got));
}

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// Where a chain of symbolic links at `path` ends: the save writes through a link to wherever
// it leads, which suits a link to a file kept elsewhere.
std::string FinalTarget(const std::string& link) {
    std::string path = link;
    for (int depth = 0; depth < 128; ++depth) {
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            return path;
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.front() != '/') {
            const std::size_t slash = path.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = std::move(target);
    }
    return link;  // a loop of links: the link itself gives way to the game
}

// Writes the whole text; gives the reason when that failed.
std::optional<std::string> WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
            ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return Reason(n < 0 ? errno : ENOSPC);
        }
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// A new file next to `target`, named like it with a dot and six letters or digits, that no
// other file has; -1 with errno set when none can be made.
int CreateNeighbour(const std::string& target, mode_t mode, std::string& name) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The names need not be hard to guess, only unlikely to be taken: the file is made only
    // where no file of that name exists. A source that cannot fail suits a save made at exit.
    std::minstd_rand source(static_cast<std::uint_fast32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + '.';
        for (int letter = 0; letter < 6; ++letter) {
            name += kLetters[pick(source)];
        }
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Overwrites the file itself: for a folder where no new file can be made. The old text is
// overwritten and then cut to the new length, so the file is never empty on the way.
std::optional<std::string> WriteInPlace(const std::string& target, const std::string& text) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Reason(errno);
    }
    struct stat status {};
    std::optional<std::string> failure;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        failure = "not a regular file";
    } else if (!(failure = WriteAll(fd, text))) {
        if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0 || ::fsync(fd) != 0) {
            failure = Reason(errno);
        }
    }
    if (::close(fd) != 0 && !failure) {
        failure = Reason(errno);
    }
    return failure;
}

}  // namespace

std::optional<std::string> WriteSavedGame(const std::string& path, const std::string& text) {
    // A link to a device or a FIFO would have the device node replaced by the game (for root) or
    // the save fail for good: such a link gives way to the saved game itself.
    struct stat entry {};
    struct stat target {};
    if (::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) &&
        ::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) &&
        !S_ISDIR(target.st_mode)) {
        ::unlink(path.c_str());
    }
    const std::string final = FinalTarget(path);
    struct stat existing {};
    const bool exists = ::stat(final.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return "a folder of that name is in the way";
    }
    // A file its owner has made read-only keeps its game.
    if (exists && ::access(final.c_str(), W_OK) != 0) {
        return "the existing file is not writable";
    }

    // The new text goes into a file of its own, which takes the old file's place only once it is
    // complete and on the disk: a crash or a full disk never leaves half a game.
    std::string temporary;
    const int fd = CreateNeighbour(final, exists ? 0600 : 0666, temporary);
    if (fd < 0) {
        if (errno == EACCES && exists) {
            return WriteInPlace(final, text);
        }
        return Reason(errno);
    }
    // The new file takes the permissions of the one it replaces; whatever those were, the next
    // start must be able to read the game back.
    mode_t wanted = existing.st_mode;
    if (struct stat made{}; !exists && ::fstat(fd, &made) == 0) {
        wanted = made.st_mode;
    }
    wanted = (wanted & 0777) | 0600;
    std::optional<std::string> failure = WriteAll(fd, text);
    if (!failure && (::fchmod(fd, wanted) != 0 || ::fsync(fd) != 0)) {
        failure = Reason(errno);
    }
    if (::close(fd) != 0 && !failure) {
        failure = Reason(errno);
    }
    if (!failure && ::rename(temporary.c_str(), final.c_str()) != 0) {
        failure = Reason(errno);
    }
    if (failure) {
        ::unlink(temporary.c_str());
    }
    return failure;
}

}  // namespace home_files
