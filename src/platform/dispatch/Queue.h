#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace dispatch {

using Duration = std::chrono::nanoseconds;

struct QueueCore;

/// A serial queue: work submitted to it runs one block at a time, in order, on a thread of its own
/// (or, for the main queue, in the Qt event loop of the main thread). A `Queue` is a cheap handle;
/// copies name the same queue, and the queue lives while a handle or a pending block refers to it.
class Queue {
public:
    Queue() = default;
    /// A new serial queue; its thread starts with the first block.
    explicit Queue(std::string label);

    /// The main queue: the Qt event loop of the thread that owns the QCoreApplication.
    static Queue main();

    const std::string& label() const;
    bool isMain() const;
    /// True when called from a block running on this queue (for the main queue: on the main thread).
    bool isCurrent() const;

    /// Any thread. Runs `work` later, after every block submitted before it.
    void async(std::function<void()> work) const;
    /// Any thread. Runs `work` on the queue and waits for it; runs it at once when already on the queue
    /// (where waiting would deadlock).
    void sync(const std::function<void()>& work) const;
    /// Any thread. Runs `work` on the queue once `delay` has passed on the queue's clock: wall time, or
    /// the installed virtual timeline for every queue but the main one.
    void asyncAfter(Duration delay, std::function<void()> work) const;

    explicit operator bool() const { return m_core != nullptr; }
    bool operator==(const Queue& other) const { return m_core == other.m_core; }

private:
    explicit Queue(std::shared_ptr<QueueCore> core);
    std::shared_ptr<QueueCore> m_core;
};

} // namespace dispatch
