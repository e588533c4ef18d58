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
    const EventId id = nextId_++;
    events_.emplace(std::make_pair(at, id), std::move(event));
    deadlines_.emplace(id, at);
    return id;
}

void VirtualTimeline::cancel(EventId id)
{
    std::lock_guard lock(mutex_);
    const auto found = deadlines_.find(id);
    if (found == deadlines_.end())
        return;
    events_.erase(std::make_pair(found->second, id));
    deadlines_.erase(found);
}

void VirtualTimeline::advanceBy(Duration by)
{
    std::unique_lock lock(mutex_);
    const Duration end = now_ + by;
    while (!events_.empty() && events_.begin()->first.first <= end) {
        const auto first = events_.begin();
        if (first->first.first > now_)
            now_ = first->first.first;
        auto event = std::move(first->second);
        deadlines_.erase(first->first.second);
        events_.erase(first);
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
