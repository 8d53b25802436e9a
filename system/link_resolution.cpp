#include "link_resolution.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int kMostLinks = 40;

// Puts the parts of `path` on the stack `pending`, the first part on top.
void PushParts(std::string_view path, std::vector<std::string>& pending) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = std::min(path.find('/'), path.size());
        if (const std::string_view part = path.substr(0, slash); !part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        path.remove_prefix(std::min(slash + 1, path.size()));
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// The folder above `folder`, which holds no link, so that its name alone tells. The root folder
// is "" and a relative path starts at ".".
std::string Parent(const std::string& folder) {
    if (folder.empty()) {
        return folder;  // the root folder is its own parent
    }
    if (folder == "." || folder.ends_with("/..")) {
        return folder + "/..";
    }
    return folder.substr(0, folder.rfind('/'));
}

// The kernel's protected_symlinks rule.
bool MayFollow(const struct stat& link, const std::string& folder) {
    struct stat holder {};
    if (::stat(folder.empty() ? "/" : folder.c_str(), &holder) != 0) {
        return false;
    }
    const bool shared = (holder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == holder.st_uid;
}

}  // namespace

std::optional<std::string> ResolveLinks(const std::string& path, std::string& resolved) {
    std::string done = path.starts_with('/') ? "" : ".";
    std::vector<std::string> pending;
    PushParts(path, pending);
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == "..") {
            done = Parent(done);
            continue;
        }
        std::string next = done + '/' + part;
        struct stat entry {};
        if (::lstat(next.c_str(), &entry) != 0) {
            // Nothing there yet: the rest is taken as it stands, and whatever uses the path
            // meets the same absence.
            for (auto rest = pending.rbegin(); rest != pending.rend(); ++rest) {
                next += '/' + *rest;
            }
            done = std::move(next);
            break;
        }
        if (!S_ISLNK(entry.st_mode)) {
            done = std::move(next);
            continue;
        }
        if (++links > kMostLinks) {
            return std::strerror(ELOOP);
        }
        if (!MayFollow(entry, done)) {
            return "a link that another user made in a shared folder is not followed";
        }
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            return std::strerror(length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG);
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.starts_with('/')) {
            done.clear();
        }
        PushParts(target, pending);
    }
    resolved = done.empty() ? "/" : done;
    return std::nullopt;
}
