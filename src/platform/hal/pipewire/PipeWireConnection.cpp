/*
 * Keeps a connection to the PipeWire daemon on a loop thread of its own and passes graph changes
 * on to the handlers. Opening it makes the loop, context, event and timer, connects, and waits for
 * two round trips so that the graph is filled in. When the daemon is lost, an error callback
 * signals an event, whose handler drops the core and arms a timer that tries to connect until it
 * succeeds. Callers and the loop thread share the same state, so callers hold the loop lock while
 * they use it.
 */
#include "platform/hal/pipewire/PipeWireConnection.h"

#include "platform/hal/pipewire/GraphWatcher.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <pipewire/pipewire.h>

namespace hal::pipewire {

namespace {

// How often a lost daemon is looked for again.
constexpr std::int64_t kRetryNanoseconds = 500'000'000;

void initialiseOnce()
{
    // Several connections may be opened, even from different threads at once; the library is still
    // set up a single time.
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

} // namespace

struct PipeWireConnection::Impl {
    Handlers handlers;
    std::string appName;
    std::string appID;
    pw_thread_loop* threadLoop = nullptr;
    pw_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    spa_hook coreHook {};
    std::unique_ptr<GraphWatcher> watcher;
    spa_source* lostEvent = nullptr;
    spa_source* retryTimer = nullptr;
    // The number of the latest sync request, which tells its answer from those to earlier ones.
    int pendingSeq = -1;
    bool synced = false;
    // Turns false as soon as the loss is noticed, while core stays set until onLost has run.
    bool alive = false;

    // All below with the loop locked.
    bool connectCore(std::string* error);
    void dropCore();
    void armRetry(bool on);

    static void coreDone(void* data, std::uint32_t id, int seq)
    {
        auto* self = static_cast<Impl*>(data);
        // A late answer to a round trip that already timed out has another number and must not end
        // the present one.
        if (id == PW_ID_CORE && seq == self->pendingSeq) {
            self->synced = true;
            pw_thread_loop_signal(self->threadLoop, false);
        }
    }

    static void coreError(void* data, std::uint32_t id, int, int res, const char*)
    {
        auto* self = static_cast<Impl*>(data);
        // Errors on single objects arrive here too; only a broken pipe on the core itself means
        // the daemon is gone.
        if (id != PW_ID_CORE || res != -EPIPE)
            return;
        // The core cannot go inside its own event: the loss is handled on the next turn.
        self->alive = false;
        pw_loop_signal_event(self->loop, self->lostEvent);
        // Wakes a waiting roundTrip, which sees alive is false and gives up at once instead of
        // sitting out its timeout.
        pw_thread_loop_signal(self->threadLoop, false);
    }

    static void onLost(void* data, std::uint64_t)
    {
        auto* self = static_cast<Impl*>(data);
        if (!self->core)
            return;
        // The handler runs while the core and the watcher still exist, so it can let go of what it
        // built on them. The empty graph follows once they are gone.
        if (self->handlers.lost)
            self->handlers.lost();
        self->dropCore();
        if (self->handlers.graphChanged)
            self->handlers.graphChanged(Graph {});
        self->armRetry(true);
    }

    static void onRetry(void* data, std::uint64_t)
    {
        auto* self = static_cast<Impl*>(data);
        // The timer repeats, so a failed try needs nothing more. After a success the graph arrives
        // through the watcher's callback, with no round trip here, since waiting would block the
        // thread that reads the answers.
        if (!self->core && self->connectCore(nullptr))
            self->armRetry(false);
    }
};

namespace {

pw_core_events coreEvents()
{
    pw_core_events events {};
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = PipeWireConnection::Impl::coreDone;
    events.error = PipeWireConnection::Impl::coreError;
    return events;
}

const pw_core_events kCoreEvents = coreEvents();

} // namespace

bool PipeWireConnection::Impl::connectCore(std::string* error)
{
    // pw_context_connect takes ownership of these properties, so they are not freed here, unlike
    // those in link.
    pw_properties* props = pw_properties_new(PW_KEY_APP_NAME, appName.c_str(), nullptr);
    if (!appID.empty())
        pw_properties_set(props, PW_KEY_APP_ID, appID.c_str());
    core = pw_context_connect(context, props, 0);
    if (!core) {
        if (error)
            *error = "no PipeWire daemon answers";
        return false;
    }
    alive = true;
    pw_core_add_listener(core, &coreHook, &kCoreEvents, this);
    watcher = std::make_unique<GraphWatcher>(core, loop, [this](const Graph& graph) {
        if (handlers.graphChanged)
            handlers.graphChanged(graph);
    });
    return true;
}

void PipeWireConnection::Impl::dropCore()
{
    // The watcher's registry belongs to the core, so it has to go before the core is disconnected.
    watcher.reset();
    spa_hook_remove(&coreHook);
    spa_zero(coreHook);
    // The core may be null already, as when the destructor runs after a loss or after a connect
    // that failed.
    if (core)
        pw_core_disconnect(core);
    core = nullptr;
    alive = false;
}

void PipeWireConnection::Impl::armRetry(bool on)
{
    // All zeros disarm the timer. When armed, it first fires after half a second and then every
    // half second.
    timespec value {};
    timespec interval {};
    if (on) {
        value.tv_nsec = kRetryNanoseconds;
        interval.tv_nsec = kRetryNanoseconds;
    }
    pw_loop_update_timer(loop, retryTimer, &value, &interval, false);
}

PipeWireConnection::PipeWireConnection(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

namespace {

std::unique_ptr<PipeWireConnection> refused(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return nullptr;
}

} // namespace

std::unique_ptr<PipeWireConnection> PipeWireConnection::open(std::string appName, std::string appID,
    Handlers handlers, std::chrono::milliseconds timeout, std::string* error)
{
    initialiseOnce();
    // Taken before any setup, so that the setup and both round trips share the one timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto impl = std::make_unique<Impl>();
    impl->handlers = std::move(handlers);
    impl->appName = std::move(appName);
    impl->appID = std::move(appID);
    impl->threadLoop = pw_thread_loop_new("pipewire", nullptr);
    if (!impl->threadLoop)
        return refused(error, "cannot make the PipeWire loop");
    impl->loop = pw_thread_loop_get_loop(impl->threadLoop);
    // The configuration audio programs use: it raises the data thread to real-time priority.
    impl->context
        = pw_context_new(impl->loop, pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    // From here on an early return runs the destructor, which copes with parts that were never
    // made.
    std::unique_ptr<PipeWireConnection> connection(new PipeWireConnection(std::move(impl)));
    Impl& s = *connection->m_impl;
    if (!s.context)
        return refused(error, "cannot make a PipeWire context");
    // Both sources are added before the thread starts, so no lock is needed yet.
    s.lostEvent = pw_loop_add_event(s.loop, Impl::onLost, &s);
    s.retryTimer = pw_loop_add_timer(s.loop, Impl::onRetry, &s);
    if (pw_thread_loop_start(s.threadLoop) < 0)
        return refused(error, "cannot start the PipeWire loop");
    // Declared after the connection, so on an early return the lock is released first and the
    // destructor can then stop the thread, which must not be done with the lock held.
    LoopLock lock(*connection);
    if (!s.connectCore(error))
        return nullptr;
    // The registry's objects first, then the info of those bound.
    for (int round = 0; round < 2; ++round) {
        // With a timeout of 1000 ms and 300 ms used so far, this round may take at most 700.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !connection->roundTrip(left))
            return refused(error, "the PipeWire daemon did not answer in time");
    }
    return connection;
}

PipeWireConnection::~PipeWireConnection()
{
    Impl& s = *m_impl;
    // Once the thread has stopped no callback can run, so the rest needs no lock. The loop goes
    // last, as the sources and the context live on it.
    if (s.threadLoop)
        pw_thread_loop_stop(s.threadLoop);
    s.dropCore();
    if (s.lostEvent)
        pw_loop_destroy_source(s.loop, s.lostEvent);
    if (s.retryTimer)
        pw_loop_destroy_source(s.loop, s.retryTimer);
    if (s.context)
        pw_context_destroy(s.context);
    if (s.threadLoop)
        pw_thread_loop_destroy(s.threadLoop);
}

void PipeWireConnection::lock()
{
    pw_thread_loop_lock(m_impl->threadLoop);
}

void PipeWireConnection::unlock()
{
    pw_thread_loop_unlock(m_impl->threadLoop);
}

bool PipeWireConnection::connected() const
{
    return m_impl->core && m_impl->alive;
}

pw_core* PipeWireConnection::core() const
{
    return m_impl->core;
}

pw_proxy* PipeWireConnection::link(std::uint32_t outputNode, std::uint32_t outputPort,
    std::uint32_t inputNode, std::uint32_t inputPort) const
{
    if (!m_impl->core)
        return nullptr;
    pw_properties* props = pw_properties_new(nullptr, nullptr);
    pw_properties_setf(props, PW_KEY_LINK_OUTPUT_NODE, "%u", outputNode);
    pw_properties_setf(props, PW_KEY_LINK_OUTPUT_PORT, "%u", outputPort);
    pw_properties_setf(props, PW_KEY_LINK_INPUT_NODE, "%u", inputNode);
    pw_properties_setf(props, PW_KEY_LINK_INPUT_PORT, "%u", inputPort);
    // Without lingering, the link ends with this client and is not left behind in the daemon.
    pw_properties_set(props, PW_KEY_OBJECT_LINGER, "false");
    auto* proxy = static_cast<pw_proxy*>(pw_core_create_object(
        m_impl->core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
    // Creating the object only reads the dictionary, so the properties are still owned here.
    pw_properties_free(props);
    return proxy;
}

pw_context* PipeWireConnection::context() const
{
    return m_impl->context;
}

pw_loop* PipeWireConnection::dataLoop() const
{
    return pw_data_loop_get_loop(pw_context_get_data_loop(m_impl->context));
}

// Null while no daemon is connected; a pointer taken earlier dies with the core, so fetch it again
// under the lock.
GraphWatcher* PipeWireConnection::watcher() const
{
    return m_impl->watcher.get();
}

// Call it with the loop locked and not from the loop thread: the wait gives up the lock so that
// the loop can handle the answer.
bool PipeWireConnection::roundTrip(std::chrono::milliseconds timeout)
{
    Impl& s = *m_impl;
    if (!connected())
        return false;
    s.synced = false;
    // The held lock keeps coreDone from running before the number is stored.
    s.pendingSeq = pw_core_sync(s.core, PW_ID_CORE, 0);
    timespec abstime {};
    // An absolute time, so being woken for another reason does not lengthen the wait.
    pw_thread_loop_get_time(s.threadLoop, &abstime, std::int64_t(timeout.count()) * 1'000'000);
    while (!s.synced && s.alive) {
        if (pw_thread_loop_timed_wait_full(s.threadLoop, &abstime) != 0)
            break;
    }
    return s.synced;
}

} // namespace hal::pipewire
