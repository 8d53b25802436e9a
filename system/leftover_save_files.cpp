#include "leftover_save_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace {

bool IsLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsTemporarySaveName(std::string_view name) {
    constexpr std::string_view prefix = "Puzzleorder.";
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) {
        return false;
    }
    name.remove_prefix(prefix.size());
    return std::all_of(name.begin(), name.end(), IsLetterOrDigit);
}

}  // namespace

void RemoveLeftoverSaveFiles(const std::string& homeFolder) {
    if (homeFolder.empty()) {
        return;
    }
    DIR* folder = ::opendir(homeFolder.c_str());
    if (folder == nullptr) {
        return;
    }
    const int folderFile = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsTemporarySaveName(entry->d_name)) {
            continue;
        }
        // A link, a folder or anything else of that name is not what a save leaves.
        struct stat status {};
        if (::fstatat(folderFile, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            ::unlinkat(folderFile, entry->d_name, 0);
        }
    }
    ::closedir(folder);
}
