#include "platform/dispatch/VirtualTimeline.h"

namespace dispatch {

namespace {
std::mutex g_installMutex;
std::shared_ptr<VirtualTimeline> g_timeline;
} // namespace

Duration VirtualTimeline::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

VirtualTimeline::EventId VirtualTimeline::schedule(Duration at, std::function<void()> event)
{
    std::lock_guard lock(mutex_);
    return events_.add(at, std::move(event));
}

void VirtualTimeline::cancel(EventId id)
{
    std::lock_guard lock(mutex_);
    events_.cancel(id);
}

void VirtualTimeline::advanceBy(Duration by)
{
    std::unique_lock lock(mutex_);
    const Duration end = now_ + by;
    while (!events_.empty() && events_.firstDeadline() <= end) {
        if (events_.firstDeadline() > now_)
            now_ = events_.firstDeadline();
        auto event = events_.takeFirst();
        lock.unlock();
        event();
        lock.lock();
    }
    now_ = end;
}

void VirtualTimeline::runOn(const Queue& queue, const std::function<void()>& work)
{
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
