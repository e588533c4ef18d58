#include "platform/dispatch/WallScheduler.h"

namespace dispatch {

WallScheduler& WallScheduler::shared()
{
    static WallScheduler scheduler;
    return scheduler;
}

WallScheduler::WallScheduler()
    : thread_([this] { run(); })
{
}

WallScheduler::~WallScheduler()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

WallScheduler::EventId WallScheduler::schedule(Clock::time_point at, std::function<void()> event)
{
    EventId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        events_.emplace(std::make_pair(at, id), std::move(event));
        deadlines_.emplace(id, at);
    }
    wake_.notify_all();
    return id;
}

void WallScheduler::cancel(EventId id)
{
    std::lock_guard lock(mutex_);
    const auto found = deadlines_.find(id);
    if (found == deadlines_.end())
        return;
    events_.erase(std::make_pair(found->second, id));
    deadlines_.erase(found);
}

void WallScheduler::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (events_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto first = events_.begin();
        if (first->first.first > Clock::now()) {
            // A copy: cancel() may erase the node while this thread waits.
            const auto due = first->first.first;
            wake_.wait_until(lock, due);
            continue;
        }
        auto event = std::move(first->second);
        deadlines_.erase(first->first.second);
        events_.erase(first);
        lock.unlock();
        event();
        lock.lock();
    }
}

} // namespace dispatch
