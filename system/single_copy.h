#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

// One copy of the game per home folder: two copies would each save their own game over the
// other's. The first start holds a lock on a file in the home folder; a later start with the same
// home asks that copy to bring its window to the front, and ends.
//
// The lock is the kernel's (flock): it goes with the process that holds it, so a copy that
// crashed never blocks the next start, and the path is used as the bytes it is. The request
// travels over a local socket whose name the lock file's identity gives, so it reaches only a
// copy on this machine that listens there; on a home shared by two machines it reaches nothing
// and signals no process.
class SingleCopy {
  public:
    enum class Start {
        OnlyCopy,         // this copy holds the lock: no other copy plays with this home
        Unguarded,        // no lock could be taken (no home, a folder that cannot be written)
        OtherCopyShown,   // another copy holds the lock and has brought its window up
        OtherCopySilent,  // another copy holds the lock and did not answer
    };

    explicit SingleCopy(const std::string& homeFolder);
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    Start Outcome() const { return outcome_; }
    // While the event loop runs, calls `show` on the UI thread for each later start.
    void OnShowRequest(std::function<void()> show);

  private:
    void Listen(const std::string& socketName);
    void AnswerRequests();

    Start outcome_ = Start::Unguarded;
    std::string lockPath_;
    int lockFile_ = -1;
    int listener_ = -1;
    std::function<void()> show_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
