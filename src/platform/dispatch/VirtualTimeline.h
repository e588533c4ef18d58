#pragma once

#include "platform/dispatch/EventQueue.h"
#include "platform/dispatch/Queue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace dispatch {

/// A clock that moves only when told. While one is installed, timer sources and `asyncAfter` of every
/// queue but the main one follow it instead of the wall clock, so a test that advances it sees every
/// timed block run in order and in step with whatever else is scheduled on it (the emulated audio
/// server schedules its device cycles here).
class VirtualTimeline {
public:
    using EventId = std::uint64_t;

    /// Any thread.
    Duration now() const;
    /// Any thread. `event` runs on the advancing thread once the timeline reaches `at`; events due at the
    /// same instant run in the order they were scheduled.
    EventId schedule(Duration at, std::function<void()> event);
    /// Any thread. An event already running finishes.
    void cancel(EventId id);
    /// One thread at a time (the test's). Runs every event due up to now + `by`, each at its own instant,
    /// including events scheduled meanwhile that fall inside the window.
    void advanceBy(Duration by);
    /// Runs `work` on `queue` and waits for it: what a virtual deadline does with a queue's block.
    static void runOn(const Queue& queue, const std::function<void()>& work);

private:
    mutable std::mutex m_mutex;
    Duration m_now { 0 };
    EventQueue<Duration> m_events;
};

/// Main thread (before anything is scheduled on it). Pass nullptr to return to the wall clock.
void installVirtualTimeline(std::shared_ptr<VirtualTimeline> timeline);
/// Any thread. The installed timeline, or nullptr when time is the wall clock.
std::shared_ptr<VirtualTimeline> virtualTimeline();

} // namespace dispatch
