#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

#include "copy_lock.h"

// One copy of the game per home folder: two copies would each save their own game over the
// other's. The first start holds the locks of the home folder (see CopyLock); a later start with
// the same home asks that copy to bring its window back, and ends. The request's socket is
// named after the home folder's identity, which every start with that home derives alike,
// whichever of the locks it could take.
class SingleCopy {
  public:
    enum class Start {
        OnlyCopy,         // this copy holds the lock: no other copy plays with this home
        Unguarded,        // nothing could be locked (no home folder, no locks on its disk)
        OtherCopyShown,   // another copy holds the lock and has brought its window up
        OtherCopySilent,  // another copy holds the lock and did not answer in time
    };

    explicit SingleCopy(const std::string& homeFolder);
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    Start Outcome() const { return outcome_; }
    // While the event loop runs, calls `show` on the UI thread for each later start.
    void OnShowRequest(std::function<void()> show);

  private:
    Start outcome_ = Start::Unguarded;
    CopyLock lock_;
    int listener_ = -1;
    std::function<void()> show_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
