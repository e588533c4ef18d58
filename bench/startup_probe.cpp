// Starts a program and times it to its first window mapped and painted, watched from outside
// through the X server: the first Damage report on a top-level window that is mapped is the
// first frame the program drew into it. Then it ends the program (SIGKILL, so every program
// ends alike) and prints one line:
//
//   first-paint-ms=<ms> cpu-ms=<its threads' time on a processor by then> rss-kib=<resident then>
//   hwm-kib=<peak resident>
//
// On a busy machine the wall time waits for processors too; the processor time does not.
// With --settle SECONDS it lets the program run that long after the first paint before it reads
// the memory, so work that start-up left for later is counted too.
//
//   startup_probe [--settle SECONDS] [--timeout SECONDS] -- PROGRAM [ARGUMENT ...]
//
// Needs DISPLAY; works with or without a window manager (a reparenting one included: every window
// the program creates at the top is watched from its creation on).

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    double settleSeconds = 0;
    double timeoutSeconds = 30;
    char** program = nullptr;
};

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0; // a window may be gone, or input-only, by the time we ask about it
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--" && i + 1 < argc) {
            options.program = argv + i + 1;
            return true;
        }
        if ((arg == "--settle" || arg == "--timeout") && i + 1 < argc) {
            (arg == "--settle" ? options.settleSeconds : options.timeoutSeconds) = std::atof(argv[++i]);
            continue;
        }
        return false;
    }
    return false;
}

long statusKiB(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    }
    return -1;
}

// Nanoseconds every thread of `pid` has run so far (the scheduler's own count, finer than a tick).
double cpuMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    double nanoseconds = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double running = 0;
        if (schedstat >> running)
            nanoseconds += running;
    }
    closedir(dir);
    return nanoseconds / 1e6;
}

// Waits for the first damage on a mapped top-level window of the program; false on time-out or
// when the program ended first.
bool waitForFirstPaint(Display* display, int damageEvent, pid_t child, Clock::time_point deadline)
{
    std::set<Window> mapped;
    const int fd = ConnectionNumber(display);
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
                const Window window = event.xcreatewindow.window;
                XSelectInput(display, window, StructureNotifyMask);
                XDamageCreate(display, window, XDamageReportNonEmpty);
            } else if (event.type == MapNotify && !event.xmap.override_redirect) {
                mapped.insert(event.xmap.window);
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                if (mapped.count(damage.drawable))
                    return true;
            }
        }
        if (waitpid(child, nullptr, WNOHANG) == child)
            return false;
        pollfd readable { fd, POLLIN, 0 };
        poll(&readable, 1, 20);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(
            stderr, "usage: %s [--settle SECONDS] [--timeout SECONDS] -- PROGRAM [ARGUMENT ...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        return 2;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "startup_probe: the X server has no Damage extension\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(options.program[0], options.program);
        std::fprintf(stderr, "startup_probe: cannot run %s: %s\n", options.program[0], std::strerror(errno));
        _exit(127);
    }
    const auto deadline = start
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeoutSeconds));
    const bool painted = waitForFirstPaint(display, damageEvent, child, deadline);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpu = painted ? cpuMilliseconds(child) : -1;
    if (painted && options.settleSeconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(options.settleSeconds));
    const long rss = statusKiB(child, "VmRSS");
    const long hwm = statusKiB(child, "VmHWM");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (!painted) {
        std::fprintf(stderr, "startup_probe: no window was painted\n");
        return 1;
    }
    std::printf("first-paint-ms=%.1f cpu-ms=%.1f rss-kib=%ld hwm-kib=%ld\n", ms, cpu, rss, hwm);
    return 0;
}
