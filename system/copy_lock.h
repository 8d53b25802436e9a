#pragma once

#include <string>

// The locks that tell whether another copy of the game plays with a home folder.
//
// Two locks, never waited for. First the file `.Puzzleorder.lock` in the home folder, which only
// the player can open; where it cannot be used (a folder or a link in its place, no free inode,
// a file system without such locks) the home folder itself, which needs neither write access nor
// a free inode. Either held by another copy means that copy plays. A copy that holds the file
// also takes the folder's lock where it can, for a start that cannot use the file; since any
// user who may read the folder can lock it, a lock there held by someone else does not stop a
// copy that holds the file. The locks are the kernel's (flock): they go with the process that
// holds them, so a copy that crashed never blocks the next start.
//
// The lock file is opened without following a link and used only when it is a regular file of
// the user's own; it is removed at the end only when it is still the very file held and still
// empty, so a file, folder or link of the player's of that name is never touched.
class CopyLock {
  public:
    enum class Result {
        Held,             // no other copy plays with this home folder
        HeldByAnother,    // another copy holds one of the locks
        NothingLockable,  // neither the folder nor the file can be locked
    };

    explicit CopyLock(const std::string& homeFolder);
    ~CopyLock();
    CopyLock(const CopyLock&) = delete;
    CopyLock& operator=(const CopyLock&) = delete;

    // Tries to take the locks, giving up whatever an earlier try took.
    Result Take();

  private:
    enum class Lock { Held, Busy, Unavailable };
    Lock LockHomeFolder();
    Lock LockFile();
    void Release();

    std::string homeFolder_;
    std::string lockPath_;
    int homeLock_ = -1;
    int fileLock_ = -1;
};
