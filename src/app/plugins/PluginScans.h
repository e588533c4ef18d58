#pragma once

#include <chrono>
#include <functional>

namespace olbrix {

// The one thread the installed plug-ins are read on. Never Qt's global pool: Qt's own painting
// waits on that pool, so a scan there froze the window. Scans queue behind one another; when the
// application is about to quit, the running one stops and the thread ends with the application.
// Main thread.
class PluginScans final {
public:
    PluginScans() = delete;

    // Runs `task` on the scan thread.
    static void run(std::function<void()> task);
    // Reads the installed plug-ins in the background now, so that the first list answers at once.
    static void warmUp();
    // Waits until no scan runs or is queued; false when `timeout` passed first (tests).
    static bool waitForDone(std::chrono::milliseconds timeout);
};

} // namespace olbrix
