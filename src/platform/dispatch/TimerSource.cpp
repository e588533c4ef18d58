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
        handler();
    }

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
                self->scheduleVirtual(at + self->interval);
            }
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
    : shared_(std::make_shared<TimerShared>())
{
    shared_->queue = std::move(queue);
    shared_->interval = interval > Duration::zero() ? interval : Duration(1);
    shared_->handler = std::move(handler);
}

TimerSource::~TimerSource()
{
    cancel();
}

void TimerSource::start(Duration firstDelay)
{
    std::lock_guard lock(shared_->mutex);
    if (shared_->started || shared_->cancelled)
        return;
    shared_->started = true;
    if (!shared_->queue.isMain())
        shared_->timeline = virtualTimeline();
    if (shared_->timeline)
        shared_->scheduleVirtual(shared_->timeline->now() + firstDelay);
    else
        shared_->scheduleWall(WallScheduler::Clock::now() + firstDelay);
}

void TimerSource::cancel()
{
    std::lock_guard lock(shared_->mutex);
    if (shared_->cancelled)
        return;
    shared_->cancelled = true;
    if (!shared_->started)
        return;
    if (shared_->timeline)
        shared_->timeline->cancel(shared_->pendingEvent);
    else
        WallScheduler::shared().cancel(shared_->pendingEvent);
}

bool TimerSource::isCancelled() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->cancelled;
}

} // namespace dispatch
