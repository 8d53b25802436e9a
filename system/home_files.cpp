#include "home_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "link_resolution.h"
#include "puzzle/saved_game.h"
#include "temporary_save_name.h"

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

namespace {

// Without a home folder the file is nowhere: "/" + name would be a file in the root folder.
std::string InHomeFolder(const char* name) {
    const std::string home = HomeFolder();
    return home.empty() ? home : home + '/' + name;
}

}  // namespace

std::string CustomPicturePath() {
    return InHomeFolder("Puzzle.bmp");
}
std::string SavedGamePath() {
    return InHomeFolder("Puzzleorder");
}

std::unique_ptr<QFile> OpenRegularFile(const std::string& path) {
    // Opened without blocking and checked on the open file, so a FIFO or a device put there can
    // neither hang the start nor be read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    auto file = std::make_unique<QFile>();
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

std::optional<puzzle::TileGrid> ReadSavedGame(const std::string& path) {
    const std::unique_ptr<QFile> file = OpenRegularFile(path);
    if (!file) {
        return std::nullopt;
    }
    char bytes[puzzle::kSavedBoardBytes];
    const qint64 got = file->read(bytes, sizeof bytes);
    return puzzle::ParseSavedGame(
        std::string_view(bytes, static_cast<std::size_t>(std::max<qint64>(got, 0))));
}

namespace {

std::string Reason(int error) {
    return std::strerror(error);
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

// A new file next to `target`, with a name that marks it as the program's own temporary file
// and that no other file has; -1 with errno set when none can be made.
int CreateNeighbour(const std::string& target, mode_t mode, std::string& name) {
    // The names need not be hard to guess, only unlikely to be taken: the file is made only
    // where no file of that name exists. A source that cannot fail suits a save made at exit.
    std::minstd_rand source(static_cast<std::uint_fast32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporary_save_name::For(target, source);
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
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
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
    if (path.empty()) {
        return "no home folder";
    }
    // A link is followed to the file it leads to, which suits a game kept elsewhere.
    std::string final;
    if (auto refusal = ResolveLinks(path, final)) {
        return refusal;
    }
    // Only a regular file is the game's own: whatever else stands there is kept.
    struct stat existing {};
    const bool exists = ::lstat(final.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return "a folder of that name is in the way";
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        return "something that is no regular file is in the way";
    }
    // A file its owner has made read-only keeps its game.
    if (exists && ::access(final.c_str(), W_OK) != 0) {
        return errno == EACCES ? "the existing file is not writable" : Reason(errno);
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
