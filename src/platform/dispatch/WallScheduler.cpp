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
        id = events_.add(at, std::move(event));
    }
    wake_.notify_all();
    return id;
}

void WallScheduler::cancel(EventId id)
{
    std::lock_guard lock(mutex_);
    events_.cancel(id);
}

void WallScheduler::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (events_.empty()) {
            wake_.wait(lock);
            continue;
        }
        // A copy: cancel() may erase the event while this thread waits.
        const auto due = events_.firstDeadline();
        if (due > Clock::now()) {
            wake_.wait_until(lock, due);
            continue;
        }
        auto event = events_.takeFirst();
        lock.unlock();
        event();
        lock.lock();
    }
}

} // namespace dispatch
