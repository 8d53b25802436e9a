#include "show_request.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <thread>

namespace show_request {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Address {
    sockaddr_un address{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

std::optional<Address> AbstractAddress(const std::string& name) {
    Address result;
    result.address.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof result.address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(result.address.sun_path + 1, name.data(), name.size());  // leading 0: abstract
    result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return result;
}

// Whether the other end of a connected socket runs as this program's user: for a connecting
// end, as it connected; for a listening end, as it began to listen.
bool PeerIsSameUser(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

int MillisecondsUntil(Clock::time_point end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Waits for `events` on the socket until `end`: false when the time ran out.
bool WaitFor(int socket, short events, Clock::time_point end) {
    for (;;) {
        pollfd wanted{socket, events, 0};
        const int ready = ::poll(&wanted, 1, MillisecondsUntil(end));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

enum class Connection { Made, NoListener, Stuck };

// A local socket connects at once or not at all: a full queue of a copy that takes no
// connections gives EAGAIN instead of waiting in connect(). Try again until the time is up.
Connection Connect(int socket, const Address& address, Clock::time_point reachBy) {
    for (;;) {
        if (::connect(socket, address.get(), address.length) == 0) {
            return Connection::Made;
        }
        if (errno != EAGAIN && errno != EINTR) {
            return Connection::NoListener;
        }
        if (Clock::now() >= reachBy) {
            return Connection::Stuck;
        }
        std::this_thread::sleep_for(20ms);
    }
}

Outcome AskOver(int socket, const Address& address, Clock::time_point reachBy,
                Clock::duration answerLimit) {
    switch (Connect(socket, address, reachBy)) {
        case Connection::NoListener:
            return Outcome::Unreachable;
        case Connection::Stuck:
            return Outcome::Unanswered;
        case Connection::Made:
            break;
    }
    if (!PeerIsSameUser(socket)) {
        return Outcome::Unreachable;  // someone else's socket of that name
    }
    if (!WaitFor(socket, POLLIN, Clock::now() + answerLimit)) {
        return Outcome::Unanswered;
    }
    char byte = 0;
    // A connection closed without an answer: the copy ended meanwhile, and its lock with it.
    return ::read(socket, &byte, 1) == 1 ? Outcome::Answered : Outcome::Unreachable;
}

}  // namespace

Outcome Ask(const std::string& name, Clock::time_point reachBy, Clock::duration answerLimit) {
    const auto address = AbstractAddress(name);
    if (!address) {
        return Outcome::Unreachable;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        return Outcome::Unreachable;
    }
    const Outcome outcome = AskOver(socket, *address, reachBy, answerLimit);
    ::close(socket);
    return outcome;
}

int Listen(const std::string& name) {
    const auto address = AbstractAddress(name);
    if (!address) {
        return -1;
    }
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        return -1;
    }
    if (::bind(listener, address->get(), address->length) != 0 || ::listen(listener, 8) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

void AnswerWaiting(int listener, const std::function<void()>& show) {
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // none left waiting
        }
        if (PeerIsSameUser(connection)) {
            show();
            // The asking start may have given up and gone: that must not end this copy.
            const char shown = 1;
            [[maybe_unused]] const ssize_t sent = ::send(connection, &shown, 1, MSG_NOSIGNAL);
        }
        ::close(connection);
    }
}

}  // namespace show_request
