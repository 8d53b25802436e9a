#include "single_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "show_request.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a later start keeps trying to reach the copy that holds the lock: that copy may be
// loading its picture or be just about to end. A copy that took the request but gives no
// answer within the second limit is stuck.
constexpr auto kReachLimit = 5s;
constexpr auto kAnswerLimit = 10s;

// The socket's name: the home folder's identity, the same for every path that leads there.
std::optional<std::string> SocketNameOf(const std::string& homeFolder) {
    struct stat folder {};
    if (homeFolder.empty() || ::stat(homeFolder.c_str(), &folder) != 0) {
        return std::nullopt;
    }
    return "quendal-puzzle/" + std::to_string(folder.st_dev) + "/" + std::to_string(folder.st_ino);
}

}  // namespace

SingleCopy::SingleCopy(const std::string& homeFolder) : lock_(homeFolder) {
    const auto socketName = SocketNameOf(homeFolder);
    if (!socketName) {
        return;
    }
    const auto reachBy = Clock::now() + kReachLimit;
    for (;;) {
        switch (lock_.Take()) {
            case CopyLock::Result::NothingLockable:
                return;
            case CopyLock::Result::Held:
                outcome_ = Start::OnlyCopy;
                // Where no socket can be made, later starts find no one to ask and end all
                // the same.
                listener_ = show_request::Listen(*socketName);
                return;
            case CopyLock::Result::HeldByAnother:
                break;
        }
        switch (show_request::Ask(*socketName, reachBy, kAnswerLimit)) {
            case show_request::Outcome::Answered:
                outcome_ = Start::OtherCopyShown;
                return;
            case show_request::Outcome::Unanswered:
                outcome_ = Start::OtherCopySilent;
                return;
            case show_request::Outcome::Unreachable:
                // The holder has not begun to listen yet, is ending, runs on another machine
                // that shares this home, or is another user's program.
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
    // The socket goes before the lock, so that a later start that finds the lock free never
    // reaches this ending copy.
    if (listener_ >= 0) {
        notifier_.reset();
        ::close(listener_);
    }
}

void SingleCopy::OnShowRequest(std::function<void()> show) {
    if (listener_ < 0) {
        return;
    }
    show_ = std::move(show);
    notifier_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { show_request::AnswerWaiting(listener_, show_); });
}
