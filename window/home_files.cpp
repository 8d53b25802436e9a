#include "home_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <cerrno>
#include <cstdlib>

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

QString CustomPicturePath() {
    return QFile::decodeName((HomeFolder() + "/Puzzle.bmp").c_str());
}
QString SavedGamePath() {
    return QFile::decodeName((HomeFolder() + "/Puzzleorder").c_str());
}

namespace {

// An image of the size and format that the file's header announces with all bits zero (black),
// or a null image when the header says nothing or announces more than Qt's allocation limit
// allows: the reader then makes its own image or refuses.
QImage BlackImageOfHeaderSize(const QImageReader& reader) {
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid || limit <= 0) {
        return {};
    }
    const qint64 bits =
        qint64(size.width()) * size.height() * QImage::toPixelFormat(format).bitsPerPixel();
    if (bits / 8 > limit) {
        return {};
    }
    QImage image(size, format);
    image.fill(0);
    return image;
}

}  // namespace

std::optional<QImage> LoadPictureFile(const QString& path) {
    // A directory, a FIFO or a device of that name is no picture; reading a FIFO would block.
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // A bitmap file that ends early still loads, but Qt leaves the rows it could not read as the
    // memory happened to hold. Read into an image that starts black, so the part the file lacks
    // is black, as the part beyond a smaller picture is on the board.
    QImage image = BlackImageOfHeaderSize(reader);
    if (!reader.read(&image)) {
        return std::nullopt;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<puzzle::TileGrid> ReadSavedGame(const QString& path) {
    // Opened without blocking and checked on the open file, so a FIFO or a device put there
    // can neither hang the start nor be read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    char bytes[puzzle::kSavedBoardBytes];
    std::size_t got = 0;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        while (got < sizeof bytes) {
            const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return puzzle::ParseSavedGame(std::string_view(bytes, got));
}

std::optional<QString> WriteSavedGame(const QString& path, const std::string& text) {
    // The save writes through a symbolic link to wherever it leads, which suits a link to a file.
    // A link to a device or a FIFO would have the device node replaced by the game (for root) or
    // the save fail for good: such a link gives way to the saved game itself.
    const QFileInfo entry(path);
    if (entry.isSymLink() && entry.exists() && !entry.isFile() && !entry.isDir()) {
        QFile::remove(path);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // The new file takes the permissions of the one it replaces; whatever those were, the next
    // start must be able to read the game back.
    file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The text goes into a buffer first. Qt's commit does not notice when emptying that buffer
    // fails, on a full disk for one, and would put the short file in place of the last good
    // game: the buffer is emptied here, where a failure shows.
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

}  // namespace home_files
