#include "home_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <cerrno>

#include "puzzle/saved_game.h"

namespace home_files {

QString CustomPicturePath() {
    return QDir::homePath() + QStringLiteral("/Puzzle.bmp");
}
QString SavedGamePath() {
    return QDir::homePath() + QStringLiteral("/Puzzleorder");
}

std::optional<QImage> LoadPictureFile(const QString& path) {
    // A directory, a FIFO or a device of that name is no picture; reading a FIFO would block.
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size())) {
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
