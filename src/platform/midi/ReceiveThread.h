#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace midi::detail {

// One client's thread: runs its jobs in order, one at a time.
class ReceiveThread {
public:
    ReceiveThread();
    ~ReceiveThread();
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    // Any thread. Ignored once stopped.
    void post(std::function<void()> job);

    // Any thread but this one: returns once every job posted before the call has run.
    void drain();

    // Drops what is queued; from another thread it waits for the running job, from this
    // thread the running job finishes after stop() returns.
    void stop();

    bool isCurrent() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace midi::detail
