#include "platform/dispatch/Queue.h"

#include "platform/dispatch/MainHandOff.h"
#include "platform/dispatch/VirtualTimeline.h"
#include "platform/dispatch/WallScheduler.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace dispatch {

namespace {

// What the worker thread shares with the queue; the worker holds it strongly so that a queue whose
// last handle goes away inside one of its own blocks still winds down cleanly.
struct WorkerState {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool stopping = false;
};

thread_local const void* t_current = nullptr;

void workerLoop(std::shared_ptr<WorkerState> state, const void* identity)
{
    t_current = identity;
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->work.empty(); });
        if (state->work.empty())
            break;
        auto block = std::move(state->work.front());
        state->work.pop_front();
        lock.unlock();
        block();
        block = nullptr;
        lock.lock();
    }
    t_current = nullptr;
}

bool postToMain(std::function<void()> work)
{
    if (handToMain(std::move(work)))
        return true;
    std::fputs("dispatch: main queue used without a QCoreApplication; block dropped\n", stderr);
    return false;
}

bool onMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

struct QueueCore {
    std::string label;
    bool main = false;
    std::shared_ptr<WorkerState> state = std::make_shared<WorkerState>();
    std::once_flag started;
    std::thread thread;

    void start()
    {
        std::call_once(started, [this] { thread = std::thread(workerLoop, state, this); });
    }

    // Blocks submitted before the last handle went away still run.
    ~QueueCore()
    {
        {
            std::lock_guard lock(state->mutex);
            state->stopping = true;
        }
        state->wake.notify_all();
        if (!thread.joinable())
            return;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
};

Queue::Queue(std::string label)
    : m_core(std::make_shared<QueueCore>())
{
    m_core->label = std::move(label);
}

Queue::Queue(std::shared_ptr<QueueCore> core)
    : m_core(std::move(core))
{
}

Queue Queue::main()
{
    // Never destroyed: a worker thread may still post its answer while the process exits.
    static const auto* core = [] {
        auto* c = new std::shared_ptr<QueueCore>(std::make_shared<QueueCore>());
        (*c)->label = "main";
        (*c)->main = true;
        return c;
    }();
    return Queue(*core);
}

const std::string& Queue::label() const
{
    static const std::string none;
    return m_core ? m_core->label : none;
}

bool Queue::isMain() const
{
    return m_core && m_core->main;
}

bool Queue::isCurrent() const
{
    if (!m_core)
        return false;
    if (m_core->main)
        return onMainThread();
    return t_current == m_core.get();
}

void Queue::async(std::function<void()> work) const
{
    if (!m_core || !work)
        return;
    if (m_core->main) {
        postToMain(std::move(work));
        return;
    }
    m_core->start();
    // The block may drop this very handle (and the queue) before we are done here.
    const std::shared_ptr<WorkerState> state = m_core->state;
    {
        std::lock_guard lock(state->mutex);
        state->work.push_back(std::move(work));
    }
    state->wake.notify_one();
}

void Queue::sync(const std::function<void()>& work) const
{
    if (!m_core || !work)
        return;
    if (isCurrent()) {
        work();
        return;
    }
    // Waited for with our own lock (also for the main queue), so that what the block did is
    // visibly done before this returns.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    auto run = [&] {
        work();
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    };
    if (m_core->main) {
        if (!postToMain(run))
            return;
    } else {
        async(run);
    }
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

void Queue::asyncAfter(Duration delay, std::function<void()> work) const
{
    if (!m_core || !work)
        return;
    if (!m_core->main) {
        if (auto timeline = virtualTimeline()) {
            Queue self = *this;
            timeline->schedule(timeline->now() + delay,
                [self, work = std::move(work)] { VirtualTimeline::runOn(self, work); });
            return;
        }
    }
    // The scheduler holds the queue only weakly: a queue dropped before its deadline drops the block.
    std::weak_ptr<QueueCore> weak = m_core;
    WallScheduler::shared().schedule(WallScheduler::Clock::now() + delay, [weak, work = std::move(work)] {
        if (auto core = weak.lock())
            Queue(core).async(work);
    });
}

} // namespace dispatch
