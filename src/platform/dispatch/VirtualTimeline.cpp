/*
 * Keeps a clock that advanceBy() moves by hand, running due events in deadline order on the
 * calling thread, and holds the installed timeline behind a separate mutex.
 */
#include "platform/dispatch/VirtualTimeline.h"

namespace dispatch {

namespace {
std::mutex g_installMutex;
std::shared_ptr<VirtualTimeline> g_timeline;
} // namespace

Duration VirtualTimeline::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

VirtualTimeline::EventId VirtualTimeline::schedule(Duration at, std::function<void()> event)
{
    std::lock_guard lock(m_mutex);
    return m_events.add(at, std::move(event));
}

void VirtualTimeline::cancel(EventId id)
{
    std::lock_guard lock(m_mutex);
    m_events.cancel(id);
}

void VirtualTimeline::advanceBy(Duration by)
{
    std::unique_lock lock(m_mutex);
    const Duration end = m_now + by;
    // Events added meanwhile count too: advancing from 0 to 25 ms, a 10 ms timer first due at 0
    // ticks at 0, 10 and 20, and 30 stays pending.
    while (!m_events.empty() && m_events.firstDeadline() <= end) {
        // An overdue event runs without turning the clock back.
        if (m_events.firstDeadline() > m_now)
            m_now = m_events.firstDeadline();
        auto event = m_events.takeFirst();
        // Events may call now(), schedule() or cancel(), which take this mutex.
        lock.unlock();
        event();
        lock.lock();
    }
    m_now = end;
}

void VirtualTimeline::runOn(const Queue& queue, const std::function<void()>& work)
{
    // Waiting keeps the clock at the event's time until its work is done.
    queue.sync(work);
}

void installVirtualTimeline(std::shared_ptr<VirtualTimeline> timeline)
{
    std::lock_guard lock(g_installMutex);
    g_timeline = std::move(timeline);
}

std::shared_ptr<VirtualTimeline> virtualTimeline()
{
    std::lock_guard lock(g_installMutex);
    return g_timeline;
}

} // namespace dispatch
