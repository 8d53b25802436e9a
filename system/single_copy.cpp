#include "single_copy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a later start keeps trying to reach the copy that holds the lock: that copy may be
// loading its picture or be just about to end. A copy that accepted the request but gives no
// answer within the second limit is stuck.
constexpr auto kReachLimit = 5s;
constexpr auto kAnswerLimit = 10s;

// A name in Linux's abstract socket namespace: it belongs to this machine's network namespace,
// needs no file and disappears with the socket.
std::string SocketNameOf(const struct stat& lockFile) {
    return "quendal-puzzle/" + std::to_string(lockFile.st_dev) + "/" +
           std::to_string(lockFile.st_ino);
}

std::optional<sockaddr_un> AbstractAddress(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path + 1, name.data(), name.size());  // leading 0: abstract
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

enum class Request { Answered, Unreachable, Unanswered };

// Asks the copy that listens on `socketName` to bring its window up, and waits for its answer.
Request AskToShow(const std::string& socketName) {
    socklen_t length = 0;
    const auto address = AbstractAddress(socketName, length);
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!address || connection < 0) {
        if (connection >= 0) {
            ::close(connection);
        }
        return Request::Unreachable;
    }
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&*address), length) != 0) {
        ::close(connection);
        return Request::Unreachable;
    }
    pollfd answer{connection, POLLIN, 0};
    int ready;
    do {
        ready =
            ::poll(&answer, 1, static_cast<int>(std::chrono::milliseconds(kAnswerLimit).count()));
    } while (ready < 0 && errno == EINTR);
    char byte = 0;
    const bool answered = ready > 0 && ::read(connection, &byte, 1) == 1;
    ::close(connection);
    if (answered) {
        return Request::Answered;
    }
    // A connection closed without an answer: the copy ended meanwhile, and its lock with it.
    return ready > 0 ? Request::Unreachable : Request::Unanswered;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

SingleCopy::SingleCopy(const std::string& homeFolder) {
    if (homeFolder.empty()) {
        return;
    }
    lockPath_ = homeFolder + "/.Puzzleorder.lock";
    const auto reachBy = Clock::now() + kReachLimit;
    for (;;) {
        const int file = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (file < 0) {
            return;  // a home that cannot be written: play without the lock
        }
        struct stat opened {};
        if (::fstat(file, &opened) != 0) {
            ::close(file);
            return;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            // A copy that ended removed the file it held; a lock on that removed file guards
            // nothing, so try again on the file that the path names now.
            struct stat named {};
            if (::stat(lockPath_.c_str(), &named) == 0 && SameFile(named, opened)) {
                lockFile_ = file;
                outcome_ = Start::OnlyCopy;
                Listen(SocketNameOf(opened));
                return;
            }
            ::close(file);
            continue;
        }
        const int lockError = errno;
        ::close(file);
        if (lockError != EWOULDBLOCK) {
            return;  // a file system without locks: play without the lock
        }
        switch (AskToShow(SocketNameOf(opened))) {
            case Request::Answered:
                outcome_ = Start::OtherCopyShown;
                return;
            case Request::Unanswered:
                outcome_ = Start::OtherCopySilent;
                return;
            case Request::Unreachable:
                // The holder has not begun to listen yet, is ending, or runs on another
                // machine that shares this home.
                if (Clock::now() >= reachBy) {
                    outcome_ = Start::OtherCopySilent;
                    return;
                }
                std::this_thread::sleep_for(50ms);
                break;
        }
    }
}

SingleCopy::~SingleCopy() {
    if (listener_ >= 0) {
        notifier_.reset();
        ::close(listener_);
    }
    if (lockFile_ >= 0) {
        // Removed while still locked, so a later start never takes a lock on a file that is
        // about to go.
        ::unlink(lockPath_.c_str());
        ::close(lockFile_);
    }
}

void SingleCopy::Listen(const std::string& socketName) {
    socklen_t length = 0;
    const auto address = AbstractAddress(socketName, length);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (!address || listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&*address), length) != 0 ||
        ::listen(listener_, 8) != 0) {
        // Later starts then find no one to ask and end all the same.
        if (listener_ >= 0) {
            ::close(listener_);
        }
        listener_ = -1;
    }
}

void SingleCopy::OnShowRequest(std::function<void()> show) {
    if (listener_ < 0) {
        return;
    }
    show_ = std::move(show);
    notifier_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { AnswerRequests(); });
}

void SingleCopy::AnswerRequests() {
    for (;;) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // none left waiting
        }
        show_();
        // The asking start may have given up and gone: that must not end this copy.
        const char shown = 1;
        [[maybe_unused]] const ssize_t sent = ::send(connection, &shown, 1, MSG_NOSIGNAL);
        ::close(connection);
    }
}
