/*
 * Runs a callable in a forked child and returns its text through a pipe; exceptions come back as
 * "failed: " text, and a failed pipe, fork, write or nonzero exit gives nothing.
 */
#include "in_own_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

std::optional<std::string> InOwnProcess(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& failure) {
            result = std::string("failed: ") + failure.what();
        }
        // Writes may be partial; an EINTR retries with `done` unchanged, and any other failure
        // exits with 1.
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t n = ::write(channel[1], result.data() + done, result.size() - done);
            if (n <= 0 && errno != EINTR) {
                ::_exit(1);
            }
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char block[4096];
    // Reading to end of file before waitpid lets a large result drain, and that end of file comes
    // only because the parent closed its write end.
    for (ssize_t n; (n = ::read(channel[0], block, sizeof block)) != 0;) {
        if (n > 0) {
            result.append(block, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(channel[0]);
    int status = 0;
    // A failed fork also lands here, after reading an empty pipe.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return result;
}
