/*
 * Repeats a handler on a queue with one event pending at a time. start() picks the virtual
 * timeline or the wall scheduler; an event that finds the timer still running schedules its
 * successor, then passes the tick to the queue, where fire() checks for cancellation again. One
 * mutex guards the flags and the pending id.
 */
#include "platform/dispatch/TimerSource.h"

#include "platform/dispatch/VirtualTimeline.h"
#include "platform/dispatch/WallScheduler.h"

#include <mutex>

namespace dispatch {

struct TimerShared : std::enable_shared_from_this<TimerShared> {
    Queue queue;
    Duration interval;
    std::function<void()> handler;
    std::mutex mutex;
    bool started = false;
    bool cancelled = false;
    std::shared_ptr<VirtualTimeline> timeline;
    std::uint64_t pendingEvent = 0;

    // A tick runs the handler unless the timer was cancelled meanwhile.
    void fire()
    {
        {
            std::lock_guard lock(mutex);
            if (cancelled)
                return;
        }
        // Runs unlocked, so the handler may itself call cancel(), which takes the mutex.
        handler();
    }

    // The caller holds the mutex, so cancel() finds the id of the newest event.
    void scheduleVirtual(Duration at)
    {
        std::weak_ptr<TimerShared> weak = weak_from_this();
        pendingEvent = timeline->schedule(at, [weak, at] {
            auto self = weak.lock();
            if (!self)
                return;
            {
                std::lock_guard lock(self->mutex);
                if (self->cancelled)
                    return;
                // Counted from the deadline, not from now: with a 10 ms interval, a tick due at
                // 100 ms is followed by 110 and 120, however long the handler takes.
                self->scheduleVirtual(at + self->interval);
            }
            // The lock is released first, because runOn() waits for fire(), which takes the same
            // mutex.
            VirtualTimeline::runOn(self->queue, [self] { self->fire(); });
        });
    }

    void scheduleWall(WallScheduler::Clock::time_point at)
    {
        std::weak_ptr<TimerShared> weak = weak_from_this();
        pendingEvent = WallScheduler::shared().schedule(at, [weak, at] {
            auto self = weak.lock();
            if (!self)
                return;
            std::lock_guard lock(self->mutex);
            if (self->cancelled)
                return;
            self->scheduleWall(at + self->interval);
            self->queue.async([weak] {
                if (auto again = weak.lock())
                    again->fire();
            });
        });
    }
};

TimerSource::TimerSource(Queue queue, Duration interval, std::function<void()> handler)
    : m_shared(std::make_shared<TimerShared>())
{
    m_shared->queue = std::move(queue);
    // A zero interval would reschedule at the same instant and keep advanceBy() looping; 1 ns
    // still moves forward.
    m_shared->interval = interval > Duration::zero() ? interval : Duration(1);
    m_shared->handler = std::move(handler);
}

TimerSource::~TimerSource()
{
    cancel();
}

void TimerSource::start(Duration firstDelay)
{
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->started || m_shared->cancelled)
        return;
    m_shared->started = true;
    // Chosen once, so a timeline installed later does not affect a started timer.
    if (!m_shared->queue.isMain())
        m_shared->timeline = virtualTimeline();
    if (m_shared->timeline)
        m_shared->scheduleVirtual(m_shared->timeline->now() + firstDelay);
    else
        m_shared->scheduleWall(WallScheduler::Clock::now() + firstDelay);
}

void TimerSource::cancel()
{
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->cancelled)
        return;
    m_shared->cancelled = true;
    if (!m_shared->started)
        return;
    if (m_shared->timeline)
        m_shared->timeline->cancel(m_shared->pendingEvent);
    else
        WallScheduler::shared().cancel(m_shared->pendingEvent);
}

bool TimerSource::isCancelled() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->cancelled;
}

} // namespace dispatch
