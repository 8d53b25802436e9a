// Starts a program on the X display and reports how long it took, from the exec, until its window
// was mapped and until the window's centre pixel showed something other than what lay there
// before, that is until the first paint reached the screen. Then, after a short settling time, it
// reports the program's peak resident memory and kills it.
//
//   startup_probe [--settle-ms N] [--timeout-ms N] PROGRAM [ARGUMENT...]
//
// Prints one line: painted milliseconds, mapped milliseconds, peak resident KiB, and the
// milliseconds that the program's threads had spent on a processor when the paint was seen. Exit
// status 1 when the window did not appear and paint within the timeout.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process id that the window's owner wrote on it, if any.
std::optional<long> WindowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            pid = *reinterpret_cast<long*>(data);
        }
        XFree(data);
    }
    return pid;
}

unsigned long PixelAt(Display* display, Window root, int x, int y) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return ~0UL;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

// The time that all threads of the process have spent on a processor so far.
double CpuMilliseconds(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    double nanoseconds = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onCpu = 0;
        if (schedstat >> onCpu) {
            nanoseconds += onCpu;
        }
    }
    return nanoseconds / 1e6;
}

long PeakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

bool Exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char* argv[]) {
    int settleMs = 300;
    int timeoutMs = 10000;
    int first = 1;
    for (; first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0; first += 2) {
        if (std::strcmp(argv[first], "--settle-ms") == 0) {
            settleMs = std::atoi(argv[first + 1]);
        } else if (std::strcmp(argv[first], "--timeout-ms") == 0) {
            timeoutMs = std::atoi(argv[first + 1]);
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: startup_probe [--settle-ms N] [--timeout-ms N] PROGRAM...\n");
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    // What the screen shows before the program starts, to tell its first paint from it.
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    XImage* before = XGetImage(display, root, 0, 0, static_cast<unsigned>(screenWidth),
                               static_cast<unsigned>(screenHeight), AllPlanes, ZPixmap);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        std::perror("startup_probe: exec");
        _exit(127);
    }

    std::optional<double> mappedMs;
    int centreX = 0;
    int centreY = 0;
    while (!mappedMs) {
        if (Exited(pid)) {
            std::fprintf(stderr, "startup_probe: %s ended without a window\n", argv[first]);
            return 1;
        }
        if (MillisecondsSince(start) > timeoutMs) {
            std::fprintf(stderr, "startup_probe: no window of %s appeared\n", argv[first]);
            Kill(pid);
            return 1;
        }
        if (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 5);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify || WindowPid(display, event.xmap.window, pidAtom) != pid) {
            continue;
        }
        mappedMs = MillisecondsSince(start);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, event.xmap.window, &attributes);
        Window child = None;
        XTranslateCoordinates(display, event.xmap.window, root, attributes.width / 2,
                              attributes.height / 2, &centreX, &centreY, &child);
    }

    const unsigned long background = XGetPixel(before, centreX, centreY);
    std::optional<double> paintedMs;
    double cpuMs = 0;
    while (!paintedMs) {
        if (PixelAt(display, root, centreX, centreY) != background) {
            paintedMs = MillisecondsSince(start);
            cpuMs = CpuMilliseconds(pid);
        } else if (Exited(pid)) {
            std::fprintf(stderr, "startup_probe: %s ended before it painted\n", argv[first]);
            return 1;
        } else if (MillisecondsSince(start) > timeoutMs) {
            std::fprintf(stderr, "startup_probe: the window of %s was never painted\n",
                         argv[first]);
            Kill(pid);
            return 1;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long peakKiB = PeakResidentKiB(pid);
    Kill(pid);
    XDestroyImage(before);
    XCloseDisplay(display);
    std::printf("%.2f %.2f %ld %.2f\n", *paintedMs, *mappedMs, peakKiB, cpuMs);
    return 0;
}
