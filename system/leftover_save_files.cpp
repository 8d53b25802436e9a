#include "leftover_save_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temporary_save_name.h"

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
        if (!temporary_save_name::IsOneOf(entry->d_name, "Puzzleorder")) {
            continue;
        }
        // A link, a folder, anything else of that name, or another user's file is not what a
        // save of this program's left.
        struct stat status {};
        if (::fstatat(folderFile, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
            ::unlinkat(folderFile, entry->d_name, 0);
        }
    }
    ::closedir(folder);
}
