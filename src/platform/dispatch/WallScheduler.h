#pragma once

#include "platform/dispatch/EventQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace dispatch {

/// One thread that runs short events (posting a block to a queue) at wall-clock deadlines.
class WallScheduler {
public:
    using Clock = std::chrono::steady_clock;
    using EventId = std::uint64_t;

    static WallScheduler& shared();

    /// Any thread. `event` must be short: it runs on the scheduler's thread.
    EventId schedule(Clock::time_point at, std::function<void()> event);
    /// Any thread.
    void cancel(EventId id);

    ~WallScheduler();

private:
    WallScheduler();
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    EventQueue<Clock::time_point> m_events;
    std::thread m_thread;
};

} // namespace dispatch
