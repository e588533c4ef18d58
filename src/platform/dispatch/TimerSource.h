#pragma once

#include "platform/dispatch/Queue.h"

#include <functional>
#include <memory>

namespace dispatch {

struct TimerShared;

/// A repeating timer whose handler runs on a queue. It follows the installed virtual timeline (every
/// queue but the main one) or the wall clock; ticks keep a fixed cadence (no drift from late handlers).
/// Main thread or the owner's thread; not for concurrent use.
class TimerSource {
public:
    TimerSource(Queue queue, Duration interval, std::function<void()> handler);
    /// Cancels.
    ~TimerSource();
    TimerSource(const TimerSource&) = delete;
    TimerSource& operator=(const TimerSource&) = delete;

    /// First tick after `firstDelay`, then every interval. Does nothing once started or cancelled.
    void start(Duration firstDelay = Duration::zero());
    /// Stops the timer: after this returns, at most a tick already under way still runs (callers whose
    /// handler must not outlive them hold themselves weakly in it). Safe from the handler itself.
    void cancel();
    bool isCancelled() const;

private:
    std::shared_ptr<TimerShared> m_shared;
};

} // namespace dispatch
