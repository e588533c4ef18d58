/*
 * Runs posted jobs one after another on a thread of its own, fed by a queue under a mutex and a
 * condition variable. Stopping empties the queue and ends the loop.
 */
#include "platform/midi/ReceiveThread.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

namespace midi::detail {

// Held by both the object and the thread's lambda, because a detached thread still uses it after
// the ReceiveThread is gone.
struct ReceiveThread::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
};

ReceiveThread::ReceiveThread()
    : m_state(std::make_shared<State>())
{
    m_thread = std::thread([state = m_state] {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
                // Tested before the queue, so no further job starts once stopping is set.
                if (state->stopping)
                    return;
                job = std::move(state->jobs.front());
                state->jobs.pop_front();
            }
            // Runs with the mutex released, so a job may itself post or stop.
            job();
        }
    });
}

ReceiveThread::~ReceiveThread()
{
    stop();
}

void ReceiveThread::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping)
            return;
        m_state->jobs.push_back(std::move(job));
    }
    m_state->wake.notify_one();
}

void ReceiveThread::drain()
{
    // A job dropped by stop() releases the promise, which also ends the wait.
    auto reached = std::make_shared<std::promise<void>>();
    auto future = reached->get_future();
    post([reached] { reached->set_value(); });
    // Leaves the queued job as the sole holder of the promise. If that job is dropped, the promise
    // breaks and wait() returns; with this reference kept, it would wait forever.
    reached.reset();
    future.wait();
}

void ReceiveThread::stop()
{
    // Declared outside the locked block so that the dropped jobs are destroyed after the mutex is
    // released.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        dropped.swap(m_state->jobs);
    }
    m_state->wake.notify_one();
    // Already stopped, as when the destructor follows an explicit stop().
    if (!m_thread.joinable())
        return;
    // A thread can't join itself.
    if (isCurrent())
        m_thread.detach();
    else
        m_thread.join();
}

bool ReceiveThread::isCurrent() const
{
    return m_thread.get_id() == std::this_thread::get_id();
}

} // namespace midi::detail
