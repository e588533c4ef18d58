/*
 * Serves devices, taps, aggregates and I/O procedures on top of the PipeWire graph. Each graph the
 * loop thread delivers passes through `rebuild`, which builds a new set of objects, publishes it
 * under the mutex, notifies listeners of the differences and then drops, relinks or reroutes what
 * runs. Property reads need the mutex alone and see the last published set; calls that change
 * something take the loop lock first and the mutex within it. Creating or destroying a tap or
 * aggregate, and starting or stopping a procedure, ends in another `rebuild`, so the change is
 * published the same way.
 */
#include "platform/hal/pipewire/PipeWireServer.h"

#include "platform/hal/PropertyListeners.h"
#include "platform/hal/pipewire/AggregateIO.h"
#include "platform/hal/pipewire/GraphRules.h"
#include "platform/hal/pipewire/GraphWatcher.h"
#include "platform/hal/pipewire/HalObjects.h"
#include "platform/hal/pipewire/PipeWireConnection.h"
#include "platform/hal/pipewire/PipeWireProperties.h"
#include "platform/hal/pipewire/PipeWireStream.h"
#include "platform/hal/pipewire/TapRouting.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <pipewire/loop.h>
#include <thread>
#include <unistd.h>

namespace hal {

using namespace pipewire;

namespace {

// Every stream of this process runs on one driver (but an aggregate's sub-devices with drift off):
// a tap read in one cycle is played in the same or the next one, never at the phase of two
// unrelated clocks.
constexpr const char* kOwnGroup = "olbrix";

// A registered I/O procedure. It is started exactly while it holds an AggregateIO, and resetting
// that pointer is what ends its streams; the entry itself stays and can be started again.
struct Proc {
    IOProcID id = nullptr;
    ObjectID device = 0;
    std::shared_ptr<const IOBlock> block;
    // While started: the streams of the device, or of the aggregate.
    std::unique_ptr<AggregateIO> aggregate;
    bool started() const { return aggregate != nullptr; }
};

// A device's procedure runs as an aggregate of that device alone, so it takes its turn in the cycle
// join (see CycleJoin): an output plays after the taps and inputs are read in each cycle, an input is
// one of those readers; the mix adds no cycle over a program's or a source's own sound.
AggregateObject alone(const DeviceObject& device)
{
    AggregateObject aggregate;
    aggregate.id = device.id;
    aggregate.uid = device.uid;
    aggregate.name = device.name;
    aggregate.clockUID = device.uid;
    aggregate.sampleRate = device.sampleRate;
    aggregate.bufferFrames = device.bufferFrames;
    // The device's one stream keeps its ID and is either an input or an output. Only an output
    // also gets a latency and a sub-device below; for an input both stay as they were constructed.
    AggregateObject::Stream stream;
    stream.id = device.stream;
    stream.channels = device.channels;
    stream.node = device.uid;
    stream.positions = device.positions;
    stream.input = !device.isOutput;
    aggregate.streams.push_back(stream);
    if (device.isOutput) {
        aggregate.outputLatencyFrames = device.latencyFrames;
        aggregate.subDevices.push_back({ device.uid, false, device.channels, device.positions, device.node });
    }
    return aggregate;
}

} // namespace

// State lives under two locks. `taps` and `aggregates` are the working lists, changed with the
// loop locked; `objects` holds the copies of them that property reads see, and `rebuild` carries
// one over to the other.
struct PipeWireServer::Impl {
    Options options;
    std::unique_ptr<PipeWireConnection> connection;

    // With the loop locked.
    ObjectTable table;
    std::vector<Proc> procs;
    // Starts at 1 so that no procedure gets a null ID, which `deviceStart` and `deviceStop` take
    // as no procedure at all.
    std::uintptr_t nextProcToken = 1;
    std::unique_ptr<TapRouting> routing;
    std::vector<TapObject> taps;
    std::vector<AggregateObject> aggregates;
    /// Made with the first aggregate started; it outlives every aggregate.
    std::shared_ptr<CycleJoin> join;
    // Kept so that `deviceStart`, which gets no graph handed in, can plan with the current
    // quantum.
    Graph lastGraph;
    // False from the daemon's loss until a graph of the daemon that answers again arrives.
    bool answering = true;
    // Set by a loss and cleared by the next graph. After a loss the first graph therefore sets
    // `answering` to false, and the second sets it back to true.
    bool lossPending = false;

    // With `mutex` held (taken after the loop lock, never before it).
    mutable std::mutex mutex;
    // The published set. It is replaced as a whole by `rebuild`; only a tap's description is
    // changed in place.
    HalObjects objects;
    PropertyListeners listeners;

    // Loop locked.
    void rebuild();
    void rebuild(const Graph& graph);
    OwnProcess own() const;
    std::vector<Proc>::iterator findProc(ObjectID device, IOProcID id);
    void refreshAggregate(AggregateObject& aggregate, const HalObjects& built, const Graph& graph) const;
    std::vector<std::int32_t> pidsOf(const std::vector<ObjectID>& processes) const;
    void readersChanged(const AggregateObject& aggregate, int delta);
    void stop(Proc& proc);
    bool knows(ObjectID device) const;
    // Takes the mutex: the clock, streams, sub-devices and taps `description` gives `aggregate`.
    OSStatus planAggregateObject(const Dictionary& description, AggregateObject& aggregate) const;
    // Loop locked and mutex held.
    OSStatus setTapDescription(ObjectID tap, std::uint32_t size, const void* data);

    // Mutex held.
    void notify(const std::vector<Change>& changes) const;
};

// Works out whether this process plays or records, for its own entry among the processes. It reads
// the set published so far, since `rebuild` calls it before the new one is in place. It takes the
// mutex itself, so the caller must not hold it.
OwnProcess PipeWireServer::Impl::own() const
{
    OwnProcess self;
    self.pid = std::int32_t(::getpid());
    self.bundleID = options.ownBundleID;
    self.name = options.ownName;
    std::lock_guard lock(mutex);
    for (const Proc& proc : procs) {
        // An aggregate can run both ways at once: with a tap's input stream and a sink's output
        // stream both flags become true. A plain device below sets just one.
        if (proc.aggregate && !objects.device(proc.device)) {
            if (const AggregateObject* aggregate = objects.aggregate(proc.device)) {
                for (const auto& stream : aggregate->streams) {
                    self.runningOutput = self.runningOutput || !stream.input;
                    self.runningInput = self.runningInput || stream.input;
                }
            }
            continue;
        }
        if (!proc.started())
            continue;
        const DeviceObject* device = objects.device(proc.device);
        if (!device)
            continue;
        self.runningOutput = self.runningOutput || device->isOutput;
        self.runningInput = self.runningInput || !device->isOutput;
    }
    return self;
}

void PipeWireServer::Impl::rebuild()
{
    // Without a watcher, as while disconnected, the same path runs with an empty graph.
    const GraphWatcher* watcher = connection ? connection->watcher() : nullptr;
    rebuild(watcher ? watcher->graph() : Graph {});
}

// Makes `graph` the current state. The steps depend on their order: aggregates are refreshed from
// the newly built devices, and procedures are checked against the set just published. Takes the
// mutex in places, so it must be called with the loop locked but the mutex free.
void PipeWireServer::Impl::rebuild(const Graph& graph)
{
    lastGraph = graph;
    HalObjects built = table.build(graph, own());
    built.answering = answering;
    // Both the working tap and its published copy follow the graph's rate; a new tap gets its rate
    // here too.
    for (TapObject& tap : taps) {
        tap.sampleRate = graph.clockRate;
        built.taps.push_back(tap);
    }
    for (AggregateObject& aggregate : aggregates) {
        refreshAggregate(aggregate, built, graph);
        built.aggregates.push_back(aggregate);
    }
    {
        // Comparing and replacing happen under one hold of the mutex, so no reader sees a state in
        // between. The new set is in place before listeners are told, so a value read because of a
        // notification is already the new one.
        std::lock_guard lock(mutex);
        const auto changes = changesBetween(objects, built);
        objects = std::move(built);
        notify(changes);
    }
    // A procedure whose device went goes with it, as when a device is unplugged.
    bool dropped = false;
    for (auto it = procs.begin(); it != procs.end();) {
        bool gone;
        gone = !knows(it->device);
        if (gone) {
            dropped = dropped || it->started();
            stop(*it);
            it = procs.erase(it);
        } else {
            ++it;
        }
    }
    // `own` ran above while the lost device was still published, so the set just published still
    // counts the dropped procedure as running. A second pass corrects that, and it does not go on
    // from there: the dropped entries are erased and the graph is the same.
    if (dropped)
        rebuild(graph);
    // Procedures on a single device are included, as they run as aggregates too.
    for (Proc& proc : procs) {
        if (proc.aggregate)
            proc.aggregate->followLinks(graph);
    }
    // Null while `connect` is still opening the connection, when a first graph may already arrive.
    if (routing)
        routing->apply(graph);
}

// Takes the mutex, which is not recursive: never call it with the mutex held.
bool PipeWireServer::Impl::knows(ObjectID device) const
{
    std::lock_guard lock(mutex);
    return objects.device(device) || objects.aggregate(device);
}

// Brings an aggregate up to date with the graph. Devices are looked up in `built`, as the
// published set is still the previous one. The latency is that of the clock device, or 0 when that
// device is not there.
void PipeWireServer::Impl::refreshAggregate(
    AggregateObject& aggregate, const HalObjects& built, const Graph& graph) const
{
    aggregate.sampleRate = graph.clockRate;
    aggregate.bufferFrames = graph.quantum;
    std::uint32_t latency = 0;
    for (const DeviceObject& device : built.devices) {
        if (device.uid == aggregate.clockUID)
            latency = device.latencyFrames;
    }
    aggregate.outputLatencyFrames = latency;
    // Sinks are matched by UID because their node can change. A sink that goes leaves node 0; if
    // it comes back as node 71, the next rebuild enters 71.
    for (auto& sub : aggregate.subDevices) {
        sub.node = 0;
        for (const DeviceObject& device : built.devices) {
            if (device.uid == sub.uid && device.isOutput)
                sub.node = device.node;
        }
    }
    for (auto& stream : aggregate.streams) {
        // A tap's stream reads the monitor of a private sink, and its positions were fixed when
        // the aggregate was made.
        if (stream.monitor)
            continue;
        // A stream keeps the channel count it was created with. If a device of 2 channels comes
        // back with 6, its positions are not taken over, as they would no longer fit the stream.
        for (const DeviceObject& device : built.devices) {
            if (device.uid == stream.node && stream.channels == device.channels)
                stream.positions = device.positions;
        }
    }
}

// Gives a tap a new description. All checks come before the first change, so a refused call leaves
// the tap as it was.
OSStatus PipeWireServer::Impl::setTapDescription(ObjectID id, std::uint32_t size, const void* data)
{
    if (size != kPointerValueSize || !data)
        return kBadPropertySizeError;
    // The property's value is a pointer to the description, not the description itself. It is
    // copied out bytewise, so `data` needs no particular alignment.
    const TapDescription* description;
    std::memcpy(&description, data, kPointerValueSize);
    if (!description)
        return kIllegalOperationError;
    const auto tap = std::find_if(taps.begin(), taps.end(), [id](const TapObject& t) { return t.id == id; });
    if (tap == taps.end())
        return kBadObjectError;
    // An unknown process is skipped in an exclusive description and is an error in any other. With
    // processes 40 and 41, of which 41 is gone, the exclusive one goes on with the pid of 40 alone
    // and the other ends in kBadObjectError.
    std::vector<std::int32_t> pids;
    for (ObjectID process : description->processes) {
        if (const ProcessObject* found = objects.process(process))
            pids.push_back(found->pid);
        else if (!description->isExclusive)
            return kBadObjectError;
    }
    // Aggregates name the tap by its UUID, which stays the one it was created with.
    const std::string uuid = tap->description.uuid;
    // Working tap and published copy are both changed by hand: a `rebuild` here would wait for the
    // mutex the caller already holds. The next one copies the same description again.
    tap->description = *description;
    tap->description.uuid = uuid;
    for (TapObject& shown : objects.taps) {
        if (shown.id == id)
            shown.description = tap->description;
    }
    notify({ { id, { kSelectorTapDescription, kScopeGlobal, kElementMain } } });
    if (routing)
        routing->update(id, tap->description, std::move(pids));
    return kNoError;
}

std::vector<std::int32_t> PipeWireServer::Impl::pidsOf(const std::vector<ObjectID>& processes) const
{
    std::vector<std::int32_t> pids;
    std::lock_guard lock(mutex);
    for (ObjectID id : processes) {
        if (const ProcessObject* process = objects.process(id))
            pids.push_back(process->pid);
    }
    return pids;
}

// Adds `delta` to the reader count of each tap the aggregate names: +1 when a procedure starts on
// it, -1 when one stops. The two must stay paired. A UUID whose tap has been destroyed matches
// nothing and is passed over.
void PipeWireServer::Impl::readersChanged(const AggregateObject& aggregate, int delta)
{
    if (!routing)
        return;
    for (const std::string& uuid : aggregate.tapUUIDs) {
        for (const TapObject& tap : taps) {
            if (tap.description.uuid == uuid)
                routing->addReader(tap.id, delta);
        }
    }
}

// Ends a procedure's I/O but leaves its entry in `procs`. Calling it on one that is not started
// does nothing, so readers are not counted down twice.
void PipeWireServer::Impl::stop(Proc& proc)
{
    if (proc.aggregate) {
        proc.aggregate.reset();
        // The streams are gone before the taps lose their reader. A plain device matches no
        // aggregate here, just as `deviceStart` counted no reader for it.
        const auto found = std::find_if(aggregates.begin(), aggregates.end(),
            [&](const AggregateObject& a) { return a.id == proc.device; });
        if (found != aggregates.end())
            readersChanged(*found, -1);
    }
}

std::vector<Proc>::iterator PipeWireServer::Impl::findProc(ObjectID device, IOProcID id)
{
    return std::find_if(
        procs.begin(), procs.end(), [&](const Proc& p) { return p.device == device && p.id == id; });
}

void PipeWireServer::Impl::notify(const std::vector<Change>& changes) const
{
    for (const Change& change : changes)
        listeners.notify(change.object, change.address);
}

PipeWireServer::PipeWireServer(std::shared_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

std::shared_ptr<PipeWireServer> PipeWireServer::connect(Options options, std::string* error)
{
    auto impl = std::make_shared<Impl>();
    impl->options = std::move(options);
    // The handlers hold a plain pointer: a shared one would form a ring, as the Impl owns the
    // connection that owns the handlers. They can run before `open` returns, so they must not
    // count on `connection` or `routing` being set.
    Impl* s = impl.get();
    PipeWireConnection::Handlers handlers;
    handlers.graphChanged = [s](const Graph& graph) {
        // The empty graph that follows a loss comes from no daemon; every later one from a daemon
        // that answers.
        s->answering = !s->lossPending;
        s->lossPending = false;
        s->rebuild(graph);
    };
    // The streams go before the core they live on.
    handlers.lost = [s] {
        s->lossPending = true;
        // Only the streams end here, without `stop` and its reader counts. The entries remain
        // until the next rebuild no longer finds their devices.
        for (Proc& proc : s->procs) {
            proc.aggregate.reset();
        }
        if (s->routing)
            s->routing->lost();
        // Taps and aggregates do not survive a loss; clients have to create them again. The
        // published copies stay visible until the next graph arrives.
        s->taps.clear();
        s->aggregates.clear();
    };
    impl->connection = PipeWireConnection::open(impl->options.ownName, impl->options.ownBundleID,
        std::move(handlers), impl->options.connectTimeout, error);
    if (!impl->connection)
        return nullptr;
    {
        // The loop thread is already running and may deliver a graph at any moment, so the rest of
        // the set-up holds the loop.
        LoopLock lock(*impl->connection);
        impl->routing = std::make_unique<TapRouting>(*impl->connection, std::int32_t(::getpid()));
        // What a run that ended without cleaning up left: its private sinks, streams pointed at them.
        if (const GraphWatcher* watcher = impl->connection->watcher())
            impl->routing->removeLeftovers(watcher->graph());
        impl->rebuild();
    }
    return std::shared_ptr<PipeWireServer>(new PipeWireServer(std::move(impl)));
}

PipeWireServer::~PipeWireServer()
{
    // Procedures go before the routing, because `stop` still reports to it that their taps lost a
    // reader.
    if (m_impl->connection) {
        LoopLock lock(*m_impl->connection);
        for (Proc& proc : m_impl->procs)
            m_impl->stop(proc);
        m_impl->procs.clear();
        // Nothing stays moved once this process is done with the daemon.
        m_impl->routing.reset();
    }
    // Comes after the block above, since a LoopLock unlocks through the connection and must not
    // outlive it. This ends the loop thread, and with it the handlers' use of the Impl.
    m_impl->connection.reset();
}

bool PipeWireServer::isConnected() const
{
    LoopLock lock(*m_impl->connection);
    return m_impl->connection->connected();
}

// ---- properties

bool PipeWireServer::hasProperty(ObjectID object, const PropertyAddress& address)
{
    // A property counts as present when it can be described without a qualifier; the value is
    // built and thrown away.
    std::lock_guard lock(m_impl->mutex);
    PropertyData data;
    return describe(m_impl->objects, object, address, 0, nullptr, &data) == kNoError;
}

OSStatus PipeWireServer::isPropertySettable(ObjectID object, const PropertyAddress& address, bool* settable)
{
    // An unknown object or property is reported as an error, with `settable` left untouched; false
    // means that the property exists but is fixed.
    if (!settable)
        return kIllegalOperationError;
    std::lock_guard lock(m_impl->mutex);
    PropertyData data;
    if (const OSStatus status = describe(m_impl->objects, object, address, 0, nullptr, &data);
        status != kNoError)
        return status;
    *settable = isSettable(m_impl->objects, object, address);
    return kNoError;
}

OSStatus PipeWireServer::getPropertyDataSize(ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, std::uint32_t* size)
{
    if (!size)
        return kIllegalOperationError;
    // The size is that of the value at this moment. The mutex is free again before a caller can
    // ask for the data, so a list may have grown or shrunk by then.
    std::lock_guard lock(m_impl->mutex);
    PropertyData data;
    if (const OSStatus status = describe(m_impl->objects, object, address, qualifierSize, qualifier, &data);
        status != kNoError)
        return status;
    *size = data.size();
    return kNoError;
}

OSStatus PipeWireServer::getPropertyData(ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, std::uint32_t* size, void* out)
{
    if (!size || !out)
        return kIllegalOperationError;
    // The value is built under the mutex but copied to the caller's memory after it is released.
    PropertyData data;
    {
        std::lock_guard lock(m_impl->mutex);
        if (const OSStatus status
            = describe(m_impl->objects, object, address, qualifierSize, qualifier, &data);
            status != kNoError)
            return status;
    }
    return data.copyOut(size, out);
}

OSStatus PipeWireServer::setPropertyData(ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, std::uint32_t size, const void* data)
{
    LoopLock loop(*m_impl->connection);
    // Carries the choice out of the locked block, so that the pointer into the published devices
    // is not used once the mutex is free.
    std::string uid;
    {
        std::lock_guard lock(m_impl->mutex);
        PropertyData current;
        if (const OSStatus status
            = describe(m_impl->objects, object, address, qualifierSize, qualifier, &current);
            status != kNoError)
            return status;
        if (!isSettable(m_impl->objects, object, address))
            return kUnsupportedOperationError;
        // A tap's value is a pointer, so it takes its own path; everything settable below takes an
        // ObjectID.
        if (m_impl->objects.tap(object))
            return m_impl->setTapDescription(object, size, data);
        if (size != sizeof(ObjectID) || !data)
            return kBadPropertySizeError;
        ObjectID id;
        std::memcpy(&id, data, sizeof id);
        const DeviceObject* device = m_impl->objects.device(id);
        // The selector is either the default output or the default input, as nothing else is
        // settable here. The device must face the same way: a microphone's ID for the default
        // output gives false against true and is refused. An aggregate's ID is refused as well,
        // since only plain devices are looked up.
        const bool wantOutput = address.selector == kSelectorDefaultOutputDevice;
        if (!device || device->isOutput != wantOutput)
            return kIllegalOperationError;
        uid = device->uid;
    }
    // The session manager takes the choice and announces the new default, which is then published.
    GraphWatcher* watcher = m_impl->connection->watcher();
    const char* key = address.selector == kSelectorDefaultOutputDevice ? "default.configured.audio.sink"
                                                                       : "default.configured.audio.source";
    // Success means that the request was handed on, not that the default has already changed.
    if (!watcher || !watcher->setDefault(key, defaultNodeValue(uid)))
        return kUnsupportedOperationError;
    return kNoError;
}

OSStatus PipeWireServer::addPropertyListener(
    ObjectID object, const PropertyAddress& address, dispatch::Queue queue, PropertyListenerBlock listener)
{
    std::lock_guard lock(m_impl->mutex);
    // This check runs with the mutex already held, so it must not lock. Only a missing object
    // counts against the listener; one for a property the object does not have passes.
    return m_impl->listeners.add(object, address, std::move(queue), std::move(listener), [&] {
        PropertyData data;
        return describe(m_impl->objects, object, address, 0, nullptr, &data) != kBadObjectError;
    });
}

OSStatus PipeWireServer::removePropertyListener(
    ObjectID object, const PropertyAddress& address, dispatch::Queue queue, PropertyListenerBlock listener)
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->listeners.remove(object, address, queue, listener);
}

// ---- taps and aggregates

OSStatus PipeWireServer::createProcessTap(const TapDescription& description, ObjectID* tap)
{
    if (!tap)
        return kIllegalOperationError;
    LoopLock loop(*m_impl->connection);
    Impl& s = *m_impl;
    if (!s.routing || !s.connection->connected())
        return kNotRunningError;
    TapObject made;
    made.description = description;
    // Aggregates find a tap by its UUID and its private sink is named after it, so each tap needs
    // one.
    if (made.description.uuid.empty())
        made.description.uuid = newUUIDString();
    std::vector<std::int32_t> pids;
    {
        std::lock_guard lock(s.mutex);
        for (ObjectID process : description.processes) {
            if (const ProcessObject* found = s.objects.process(process))
                pids.push_back(found->pid);
            else if (!description.isExclusive)
                return kBadObjectError;
        }
    }
    // A second tap with the same UUID would get the same sink name, and aggregates could not tell
    // the two apart.
    for (const TapObject& other : s.taps) {
        if (other.description.uuid == made.description.uuid)
            return kIllegalOperationError;
    }
    made.id = s.table.newID();
    made.sinkName = privateSinkName(made.description.uuid);
    // The route is made before the tap is listed, so a failure publishes nothing and merely uses
    // up an ID.
    if (!s.routing->add(made.id, made.description, std::move(pids)))
        return kUnspecifiedError;
    s.taps.push_back(made);
    s.rebuild();
    *tap = made.id;
    return kNoError;
}

// Aggregates that name the tap keep its UUID and their input stream; only the route and the tap
// itself go.
OSStatus PipeWireServer::destroyProcessTap(ObjectID tap)
{
    LoopLock loop(*m_impl->connection);
    Impl& s = *m_impl;
    const auto found
        = std::find_if(s.taps.begin(), s.taps.end(), [tap](const TapObject& t) { return t.id == tap; });
    if (found == s.taps.end())
        return kBadObjectError;
    if (s.routing)
        s.routing->remove(tap);
    s.taps.erase(found);
    s.rebuild();
    return kNoError;
}

namespace {

// What an aggregate description's sub-devices and taps make of an aggregate: its input streams (a
// source's, a tap's private sink's monitor) and the sinks it plays to.
struct AggregateParts {
    std::vector<AggregateObject::Stream> inputs;
    // Point into the published devices, so they are valid only while the mutex is held.
    std::vector<const DeviceObject*> outputs;
};

bool uidTaken(
    const HalObjects& objects, const std::vector<AggregateObject>& aggregates, const std::string& uid)
{
    const auto same = [&](const auto& other) { return other.uid == uid; };
    return std::any_of(objects.devices.begin(), objects.devices.end(), same)
        || std::any_of(aggregates.begin(), aggregates.end(), same);
}

// Turns the listed sub-devices into streams and sinks, in the order given. One unknown UID refuses
// the whole description.
OSStatus addSubDevices(const HalObjects& objects, const Dictionary& description, AggregateObject& aggregate,
    AggregateParts& parts)
{
    for (const Dictionary& entry : entriesOf(description, aggregate_key::subDevices)) {
        const std::string uid = textOf(entry, aggregate_key::uid);
        const auto found = std::find_if(objects.devices.begin(), objects.devices.end(),
            [&](const DeviceObject& d) { return d.uid == uid; });
        if (found == objects.devices.end())
            return kBadDeviceError;
        // A sink is both a sub-device and a candidate for an output stream. A source becomes an
        // input stream only, so its drift flag is not read. The stream's ID stays 0 until the plan
        // is accepted.
        if (found->isOutput) {
            parts.outputs.push_back(&*found);
            aggregate.subDevices.push_back({ uid, flagOf(entry, aggregate_key::driftCompensation),
                found->channels, found->positions, found->node });
        } else {
            parts.inputs.push_back({ 0, found->channels, true, uid, false, found->positions });
        }
    }
    return kNoError;
}

OSStatus addTaps(const std::vector<TapObject>& taps, const Dictionary& description,
    AggregateObject& aggregate, AggregateParts& parts)
{
    for (const Dictionary& entry : entriesOf(description, aggregate_key::taps)) {
        const std::string uuid = textOf(entry, aggregate_key::uid);
        const auto found = std::find_if(
            taps.begin(), taps.end(), [&](const TapObject& t) { return t.description.uuid == uuid; });
        if (found == taps.end())
            return kBadObjectError;
        // Remembered so that starting and stopping the aggregate can count this tap's readers.
        aggregate.tapUUIDs.push_back(uuid);
        const bool mono = found->description.isMono;
        // The stream's node is the tap's private sink, read through its monitor: one channel for a
        // mono tap, otherwise a left and a right one.
        parts.inputs.push_back({ 0, mono ? 1u : 2u, true, found->sinkName, true,
            mono ? std::vector<std::string> { "MONO" } : std::vector<std::string> { "FL", "FR" } });
    }
    return kNoError;
}

// The sink named the main one, else the first; none without sinks.
const DeviceObject* clockOf(const std::vector<const DeviceObject*>& outputs, const std::string& main)
{
    const DeviceObject* clock = nullptr;
    for (const DeviceObject* output : outputs) {
        if (output->uid == main)
            clock = output;
    }
    if (!clock && !outputs.empty())
        clock = outputs.front();
    return clock;
}

// Inputs first; then one output stream per sink, or stacked the clock device's alone.
void addStreams(AggregateObject& aggregate, AggregateParts parts, const DeviceObject* clock)
{
    aggregate.streams = std::move(parts.inputs);
    const auto playTo = [&](const DeviceObject& output) {
        aggregate.streams.push_back({ 0, output.channels, false, output.uid, false, output.positions });
    };
    // With sinks A and B and B as the clock, a stacked aggregate shows one output stream, B's;
    // otherwise it shows A's and B's. Both sinks remain sub-devices either way. Without a clock
    // there are no sinks, so the loop below adds nothing.
    if (aggregate.stacked && clock) {
        playTo(*clock);
        return;
    }
    for (const DeviceObject* output : parts.outputs)
        playTo(*output);
}

} // namespace

// Expects `aggregate` to have its UID and `stacked` set already. On failure it may be left half
// filled, so the caller has to discard it. Inputs end up with sources first and taps after them.
OSStatus PipeWireServer::Impl::planAggregateObject(
    const Dictionary& description, AggregateObject& aggregate) const
{
    std::lock_guard lock(mutex);
    if (uidTaken(objects, aggregates, aggregate.uid))
        return kIllegalOperationError;
    AggregateParts parts;
    if (const OSStatus status = addSubDevices(objects, description, aggregate, parts); status != kNoError)
        return status;
    if (const OSStatus status = addTaps(taps, description, aggregate, parts); status != kNoError)
        return status;
    const DeviceObject* clock = clockOf(parts.outputs, textOf(description, aggregate_key::mainSubDevice));
    aggregate.clockUID = clock ? clock->uid : std::string();
    addStreams(aggregate, std::move(parts), clock);
    return kNoError;
}

OSStatus PipeWireServer::createAggregateDevice(const Dictionary& description, ObjectID* device)
{
    namespace key = aggregate_key;
    if (!device)
        return kIllegalOperationError;
    LoopLock loop(*m_impl->connection);
    Impl& s = *m_impl;
    AggregateObject aggregate;
    aggregate.uid = textOf(description, key::uid);
    aggregate.name = textOf(description, key::name);
    if (aggregate.name.empty())
        aggregate.name = "Aggregate";
    aggregate.isPrivate = flagOf(description, key::isPrivate);
    aggregate.stacked = flagOf(description, key::isStacked);
    if (aggregate.uid.empty())
        return kIllegalOperationError;
    if (const OSStatus status = s.planAggregateObject(description, aggregate); status != kNoError)
        return status;
    // IDs are handed out only once the plan has succeeded, so a refused description uses none.
    aggregate.id = s.table.newID();
    for (auto& stream : aggregate.streams)
        stream.id = s.table.newID();
    // The aggregate is moved from here on, so its ID is read back from the list. Its rate, buffer
    // size and latency are filled in by the rebuild.
    s.aggregates.push_back(std::move(aggregate));
    *device = s.aggregates.back().id;
    s.rebuild();
    return kNoError;
}

OSStatus PipeWireServer::destroyAggregateDevice(ObjectID device)
{
    LoopLock loop(*m_impl->connection);
    Impl& s = *m_impl;
    const auto found = std::find_if(s.aggregates.begin(), s.aggregates.end(),
        [device](const AggregateObject& a) { return a.id == device; });
    if (found == s.aggregates.end())
        return kBadDeviceError;
    // Its procedures go with it.
    for (auto it = s.procs.begin(); it != s.procs.end();) {
        if (it->device == device) {
            s.stop(*it);
            it = s.procs.erase(it);
        } else {
            ++it;
        }
    }
    // Erased only now, because `stop` looks the aggregate up in this list to take its readers off
    // the taps.
    s.aggregates.erase(found);
    s.rebuild();
    return kNoError;
}

void PipeWireServer::holdDataThread(std::chrono::microseconds duration)
{
    LoopLock loop(*m_impl->connection);
    // Runs on the data thread, so sleeping here stalls the audio processed there for the whole
    // duration.
    const auto hold = [](spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* data) -> int {
        std::this_thread::sleep_for(*static_cast<std::chrono::microseconds*>(data));
        return 0;
    };
    // The call blocks until the function has run, which keeps the pointer to the parameter valid.
    // The caller waits just as long, with the loop locked.
    pw_loop_invoke(m_impl->connection->dataLoop(), hold, 0, nullptr, 0, true, &duration);
}

// ---- I/O procedures

OSStatus PipeWireServer::createIOProcIDWithBlock(
    IOProcID* procID, ObjectID device, dispatch::Queue queue, IOBlock block)
{
    LoopLock loop(*m_impl->connection);
    if (!m_impl->knows(device))
        return kBadDeviceError;
    // The block runs on PipeWire's data thread, not on a queue.
    if (!procID || !block || !queue)
        return kIllegalOperationError;
    Proc proc;
    // The ID is just a counter in the shape of a pointer and is compared, not followed. It is not
    // reused after a procedure is destroyed.
    proc.id = reinterpret_cast<IOProcID>(m_impl->nextProcToken++);
    proc.device = device;
    // Shared, so that running I/O is handed the block itself and does not depend on where the
    // entry lies in `procs`.
    proc.block = std::make_shared<const IOBlock>(std::move(block));
    *procID = proc.id;
    m_impl->procs.push_back(std::move(proc));
    return kNoError;
}

OSStatus PipeWireServer::destroyIOProcID(ObjectID device, IOProcID procID)
{
    LoopLock loop(*m_impl->connection);
    if (!m_impl->knows(device))
        return kBadDeviceError;
    const auto found = m_impl->findProc(device, procID);
    if (found == m_impl->procs.end())
        return kIllegalOperationError;
    // Noted beforehand, as `stop` clears what `started` looks at. A procedure that never ran
    // changes nothing that is published, so it needs no rebuild.
    const bool wasStarted = found->started();
    m_impl->stop(*found);
    m_impl->procs.erase(found);
    if (wasStarted)
        m_impl->rebuild();
    return kNoError;
}

OSStatus PipeWireServer::deviceStart(ObjectID device, IOProcID procID)
{
    LoopLock loop(*m_impl->connection);
    Impl& s = *m_impl;
    // A copy, because the published one may be read only under the mutex. A plain device is
    // wrapped into an aggregate of its own, and `own` remembers that.
    AggregateObject aggregate;
    bool own = false;
    {
        std::lock_guard lock(s.mutex);
        const DeviceObject* found = s.objects.device(device);
        if (const AggregateObject* made = s.objects.aggregate(device))
            aggregate = *made;
        else if (!found)
            return kBadDeviceError;
        else {
            own = true;
            aggregate = alone(*found);
        }
    }
    // A null procedure succeeds for a known device without starting anything.
    if (!procID)
        return kNoError;
    const auto found = s.findProc(device, procID);
    if (found == s.procs.end())
        return kIllegalOperationError;
    if (found->started())
        return kNoError;
    pw_core* core = s.connection->core();
    if (!core)
        return kBadDeviceError;
    StreamNaming naming;
    naming.nodeName = s.options.ownName;
    naming.group = kOwnGroup;
    if (own) {
        // When the device goes, `rebuild` drops the stream at once. Removed by the session manager
        // instead, from the daemon's side while we tear it down, it left the streams made next (a
        // device back, a tap taken again) playing or reading silence now and then, on a loaded
        // machine.
        naming.removedWithTarget = false;
        naming.latencyFrames = aggregate.bufferFrames;
    }
    // One join is shared by all procedures started later, whether on a device or an aggregate.
    if (!s.join)
        s.join = std::make_shared<CycleJoin>(s.connection->dataLoop());
    const AggregatePlan plan = planAggregate(aggregate, naming, s.lastGraph.quantum, true);
    // An aggregate's I/O gets the same alignment value that is added to its latency when the
    // property is read. A plain device has none to report.
    found->aggregate = AggregateIO::start(core, s.connection->dataLoop(), plan, found->block,
        own ? nullptr : aggregate.alignmentFrames, s.join);
    if (!found->aggregate)
        return kUnspecifiedError;
    // Counted only after a successful start, to match the count `stop` takes back.
    if (!own)
        s.readersChanged(aggregate, +1);
    // Publishes that this process now runs, and hands the current graph to the new streams.
    s.rebuild();
    return kNoError;
}

// Stopping a procedure that is not running succeeds too. Its registration stays until it is
// destroyed or its device goes.
OSStatus PipeWireServer::deviceStop(ObjectID device, IOProcID procID)
{
    LoopLock loop(*m_impl->connection);
    if (!m_impl->knows(device))
        return kBadDeviceError;
    if (!procID)
        return kNoError;
    const auto found = m_impl->findProc(device, procID);
    if (found == m_impl->procs.end())
        return kIllegalOperationError;
    if (!found->started())
        return kNoError;
    m_impl->stop(*found);
    m_impl->rebuild();
    return kNoError;
}

} // namespace hal
