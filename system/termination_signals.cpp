#include "termination_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>

namespace {

// The signal handler may only write to a socket; the UI thread reads it through the event loop.
// Both ends are non-blocking: a burst of signals fills the socket, and a full socket only means
// that a wake-up is already waiting, so the handler drops the byte instead of waiting for room.
int signalSocket[2] = {-1, -1};

void WriteSignal(int number) {
    const int savedErrno = errno;  // the interrupted code may be about to read errno
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalSocket[0], &byte, 1);
    errno = savedErrno;
}

}  // namespace

void OnTerminationSignals(std::function<void()> onSignal) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0) {
        return;
    }
    // Owned by the application, so it goes with it at the end.
    auto* notifier =
        new QSocketNotifier(signalSocket[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [onSignal = std::move(onSignal), ended = false]() mutable {
                         // However many signals came, the program ends once.
                         std::array<char, 256> bytes;
                         while (::read(signalSocket[1], bytes.data(), bytes.size()) > 0) {
                         }
                         if (!ended) {
                             ended = true;
                             onSignal();
                         }
                     });
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : std::array{SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored at start stays ignored: nohup leaves SIGHUP so, and a shell SIGINT
        // for a job it runs in the background, so that these do not end the program.
        struct sigaction atStart {};
        if (::sigaction(number, nullptr, &atStart) == 0 && atStart.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(number, &action, nullptr);
    }
}
