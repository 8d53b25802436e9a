#include "copy_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An empty regular file of this user's that the path still names: the lock file as a copy of
// the game makes it.
bool IsOwnLockFile(int file, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(file, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           SameFile(held, named) && S_ISREG(named.st_mode) && named.st_uid == ::geteuid() &&
           named.st_size == 0;
}

}  // namespace

CopyLock::CopyLock(const std::string& homeFolder)
    : homeFolder_(homeFolder), lockPath_(homeFolder + "/.Puzzleorder.lock") {}

CopyLock::~CopyLock() {
    // Removed while still locked, so that a later start never takes a lock on a file that is
    // about to go.
    if (fileLock_ >= 0 && IsOwnLockFile(fileLock_, lockPath_)) {
        ::unlink(lockPath_.c_str());
    }
    Release();
}

CopyLock::Result CopyLock::Take() {
    Release();
    switch (LockFile()) {
        case Lock::Busy:
            return Result::HeldByAnother;
        case Lock::Held:
            // Also held where it can be, so that a start that cannot use the lock file finds
            // this copy. Any user who may read the home folder can lock it too, so another's
            // lock there must not keep the player from the game.
            LockHomeFolder();
            return Result::Held;
        case Lock::Unavailable:
            break;
    }
    switch (LockHomeFolder()) {
        case Lock::Busy:
            return Result::HeldByAnother;
        case Lock::Held:
            return Result::Held;
        case Lock::Unavailable:
            break;
    }
    return Result::NothingLockable;
}

CopyLock::Lock CopyLock::LockHomeFolder() {
    homeLock_ = ::open(homeFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (homeLock_ < 0) {
        return Lock::Unavailable;
    }
    if (::flock(homeLock_, LOCK_EX | LOCK_NB) == 0) {
        return Lock::Held;
    }
    const bool busy = errno == EWOULDBLOCK;
    ::close(homeLock_);
    homeLock_ = -1;
    return busy ? Lock::Busy : Lock::Unavailable;
}

CopyLock::Lock CopyLock::LockFile() {
    // A copy that ends removes its lock file while it holds it: a lock taken on that removed
    // file guards nothing, so the file that the path names then is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Read-only, so that the file is never written; not through a link, which could lead
        // to a file elsewhere or make one there; not blocking on a FIFO of that name.
        const int file = ::open(lockPath_.c_str(),
                                O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (file < 0) {
            return Lock::Unavailable;  // a folder, a link, another's file, no free inode, …
        }
        struct stat opened {};
        if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != ::geteuid()) {
            ::close(file);
            return Lock::Unavailable;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(file);
            // Anything but "held elsewhere" is a file system that keeps no such locks.
            return busy ? Lock::Busy : Lock::Unavailable;
        }
        struct stat named {};
        if (::lstat(lockPath_.c_str(), &named) == 0 && SameFile(named, opened)) {
            fileLock_ = file;
            return Lock::Held;
        }
        ::close(file);
    }
    return Lock::Unavailable;
}

void CopyLock::Release() {
    if (fileLock_ >= 0) {
        ::close(fileLock_);
        fileLock_ = -1;
    }
    if (homeLock_ >= 0) {
        ::close(homeLock_);
        homeLock_ = -1;
    }
}
