#pragma once

#include <chrono>
#include <functional>
#include <string>

// The request of a later start to the copy that plays: bring your window up. It travels over a
// socket in Linux's abstract namespace, which belongs to this machine and needs no file; on a
// home folder shared by two machines it reaches nothing and signals no process.
//
// Anyone on the machine may see the socket's name and connect to it, so each side counts the
// other only when it runs as the same user: the playing copy answers and shows its window only
// for such a start, and a start counts only the answer of a listener of its own user.
namespace show_request {

enum class Outcome {
    Answered,     // the copy has brought its window up
    Unreachable,  // no copy of this user listens there, or it ended before it answered
    Unanswered,   // a copy took the request but gave no answer in time, or never took it
};

// Asks the copy that listens on `name` to show its window. Reaching it may take until
// `reachBy` (a stopped copy takes no connection); its answer then may take `answerLimit`.
Outcome Ask(const std::string& name, std::chrono::steady_clock::time_point reachBy,
            std::chrono::steady_clock::duration answerLimit);

// A socket listening on `name` for requests, ready for `AnswerWaiting`; -1 where none can be
// made (a socket of that name already listens).
int Listen(const std::string& name);

// Takes every request waiting on the listening socket without blocking: calls `show` once for
// each from this user's programs and answers it; closes the others unanswered.
void AnswerWaiting(int listener, const std::function<void()>& show);

}  // namespace show_request
