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
        const EventId id = m_nextId++;
        m_events.emplace(std::make_pair(at, id), std::move(event));
        m_deadlines.emplace(id, at);
        return id;
    }

    void cancel(EventId id)
    {
        const auto found = m_deadlines.find(id);
        if (found == m_deadlines.end())
            return;
        m_events.erase(std::make_pair(found->second, id));
        m_deadlines.erase(found);
    }

    bool empty() const { return m_events.empty(); }
    // A copy, so it outlives the event being cancelled. Not on an empty queue.
    Time firstDeadline() const { return m_events.begin()->first.first; }

    // Removes the earliest event and hands it over. Not on an empty queue.
    std::function<void()> takeFirst()
    {
        const auto first = m_events.begin();
        auto event = std::move(first->second);
        m_deadlines.erase(first->first.second);
        m_events.erase(first);
        return event;
    }

private:
    EventId m_nextId = 1;
    std::map<std::pair<Time, EventId>, std::function<void()>> m_events;
    std::map<EventId, Time> m_deadlines;
};

} // namespace dispatch
