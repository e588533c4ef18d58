#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace dispatch {

// Events ordered by deadline, then by the order they were added; cancellable by id. Not
// synchronised: its owner holds its own lock around every call.
template <typename Time> class EventQueue {
public:
    using EventId = std::uint64_t;

    EventId add(Time at, std::function<void()> event)
    {
        const EventId id = nextId_++;
        events_.emplace(std::make_pair(at, id), std::move(event));
        deadlines_.emplace(id, at);
        return id;
    }

    void cancel(EventId id)
    {
        const auto found = deadlines_.find(id);
        if (found == deadlines_.end())
            return;
        events_.erase(std::make_pair(found->second, id));
        deadlines_.erase(found);
    }

    bool empty() const { return events_.empty(); }
    // A copy, so it outlives the event being cancelled. Not on an empty queue.
    Time firstDeadline() const { return events_.begin()->first.first; }

    // Removes the earliest event and hands it over. Not on an empty queue.
    std::function<void()> takeFirst()
    {
        const auto first = events_.begin();
        auto event = std::move(first->second);
        deadlines_.erase(first->first.second);
        events_.erase(first);
        return event;
    }

private:
    EventId nextId_ = 1;
    std::map<std::pair<Time, EventId>, std::function<void()>> events_;
    std::map<EventId, Time> deadlines_;
};

} // namespace dispatch
