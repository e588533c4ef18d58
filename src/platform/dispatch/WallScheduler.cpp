/*
 * A single thread sleeps until the earliest deadline in the event queue and runs what is due, one
 * event at a time, while callers add and cancel under the same mutex.
 */
#include "platform/dispatch/WallScheduler.h"

namespace dispatch {

WallScheduler& WallScheduler::shared()
{
    static WallScheduler scheduler;
    return scheduler;
}

WallScheduler::WallScheduler()
    : m_thread([this] { run(); })
{
}

WallScheduler::~WallScheduler()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

WallScheduler::EventId WallScheduler::schedule(Clock::time_point at, std::function<void()> event)
{
    EventId id;
    {
        std::lock_guard lock(m_mutex);
        id = m_events.add(at, std::move(event));
    }
    // The thread may be asleep until a later deadline; waking it makes it read the first deadline
    // again.
    m_wake.notify_all();
    return id;
}

void WallScheduler::cancel(EventId id)
{
    std::lock_guard lock(m_mutex);
    m_events.cancel(id);
}

void WallScheduler::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_events.empty()) {
            m_wake.wait(lock);
            continue;
        }
        // A copy: cancel() may erase the event while this thread waits.
        const auto due = m_events.firstDeadline();
        if (due > Clock::now()) {
            m_wake.wait_until(lock, due);
            continue;
        }
        auto event = m_events.takeFirst();
        // Unlocked while the event runs, so the event can itself schedule or cancel without
        // deadlock.
        lock.unlock();
        event();
        lock.lock();
    }
}

} // namespace dispatch
