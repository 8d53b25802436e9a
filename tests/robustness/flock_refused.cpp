// Preloaded into the program, makes flock() fail with ENOLCK, as a file system that keeps no
// such locks does, on the kinds of file that QUENDAL_FLOCK_REFUSED names: "file", "folder", or
// both. Every other call goes to the C library.
#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int flock(int descriptor, int operation) {
    const char* refused = std::getenv("QUENDAL_FLOCK_REFUSED");
    struct stat status {};
    if (refused != nullptr && ::fstat(descriptor, &status) == 0 &&
        std::strstr(refused, S_ISDIR(status.st_mode) ? "folder" : "file") != nullptr) {
        errno = ENOLCK;
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto next = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    return next(descriptor, operation);
}
