#include "platform/hal/pipewire/PipeWireServer.h"

#include "platform/hal/pipewire/GraphRules.h"
#include "platform/hal/pipewire/GraphWatcher.h"
#include "platform/hal/pipewire/HalObjects.h"
#include "platform/hal/pipewire/IOBlockProcessor.h"
#include "platform/hal/pipewire/PipeWireConnection.h"
#include "platform/hal/pipewire/PipeWireProperties.h"
#include "platform/hal/pipewire/PipeWireStream.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace hal {

using namespace pipewire;

namespace {

struct Proc {
    IOProcID id = nullptr;
    ObjectID device = 0;
    std::unique_ptr<IOBlockProcessor> processor;
    // While started.
    std::unique_ptr<PipeWireStream> stream;
};

struct Listener {
    ObjectID object = 0;
    PropertyAddress address;
    dispatch::Queue queue;
    PropertyListenerBlock block;
};

} // namespace

struct PipeWireServer::Impl {
    Options options;
    std::unique_ptr<PipeWireConnection> connection;

    // With the loop locked.
    ObjectTable table;
    std::vector<Proc> procs;
    std::uintptr_t nextProcToken = 1;

    // With `mutex` held (taken after the loop lock, never before it).
    mutable std::mutex mutex;
    HalObjects objects;
    std::vector<Listener> listeners;

    // Loop locked.
    void rebuild();
    void rebuild(const Graph& graph);
    OwnProcess own() const;
    std::vector<Proc>::iterator findProc(ObjectID device, IOProcID id);
    StreamRequest streamFor(const DeviceObject& device) const;

    // Mutex held.
    void notify(const std::vector<Change>& changes) const;
};

OwnProcess PipeWireServer::Impl::own() const
{
    OwnProcess self;
    self.pid = std::int32_t(::getpid());
    self.bundleID = options.ownBundleID;
    self.name = options.ownName;
    std::lock_guard lock(mutex);
    for (const Proc& proc : procs) {
        if (!proc.stream)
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
    const GraphWatcher* watcher = connection ? connection->watcher() : nullptr;
    rebuild(watcher ? watcher->graph() : Graph {});
}

void PipeWireServer::Impl::rebuild(const Graph& graph)
{
    HalObjects built = table.build(graph, own());
    {
        std::lock_guard lock(mutex);
        const auto changes = changesBetween(objects, built);
        objects = std::move(built);
        notify(changes);
    }
    // A procedure whose device went goes with it, as when a device is unplugged.
    bool dropped = false;
    for (auto it = procs.begin(); it != procs.end();) {
        bool gone;
        {
            std::lock_guard lock(mutex);
            gone = !objects.device(it->device);
        }
        if (gone) {
            dropped = dropped || it->stream;
            it = procs.erase(it);
        } else {
            ++it;
        }
    }
    if (dropped)
        rebuild(graph);
}

std::vector<Proc>::iterator PipeWireServer::Impl::findProc(ObjectID device, IOProcID id)
{
    return std::find_if(
        procs.begin(), procs.end(), [&](const Proc& p) { return p.device == device && p.id == id; });
}

StreamRequest PipeWireServer::Impl::streamFor(const DeviceObject& device) const
{
    StreamRequest request;
    request.nodeName = options.ownName;
    request.mediaName = device.name;
    request.target = device.uid;
    request.capture = !device.isOutput;
    request.channels = device.channels;
    request.positions = device.positions;
    request.rate = device.sampleRate;
    request.latencyFrames = device.bufferFrames;
    return request;
}

void PipeWireServer::Impl::notify(const std::vector<Change>& changes) const
{
    for (const Change& change : changes) {
        for (const Listener& listener : listeners) {
            if (listener.object != change.object || listener.address != change.address)
                continue;
            listener.queue.async(
                [block = listener.block, address = change.address] { (*block)(1, &address); });
        }
    }
}

PipeWireServer::PipeWireServer(std::shared_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

std::shared_ptr<PipeWireServer> PipeWireServer::connect(Options options, std::string* error)
{
    auto impl = std::make_shared<Impl>();
    impl->options = std::move(options);
    Impl* s = impl.get();
    PipeWireConnection::Handlers handlers;
    handlers.graphChanged = [s](const Graph& graph) { s->rebuild(graph); };
    // The streams go before the core they live on.
    handlers.lost = [s] {
        for (Proc& proc : s->procs)
            proc.stream.reset();
    };
    impl->connection = PipeWireConnection::open(impl->options.ownName, impl->options.ownBundleID,
        std::move(handlers), impl->options.connectTimeout, error);
    if (!impl->connection)
        return nullptr;
    {
        LoopLock lock(*impl->connection);
        impl->rebuild();
    }
    return std::shared_ptr<PipeWireServer>(new PipeWireServer(std::move(impl)));
}

PipeWireServer::~PipeWireServer()
{
    if (m_impl->connection) {
        LoopLock lock(*m_impl->connection);
        m_impl->procs.clear();
    }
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
    std::lock_guard lock(m_impl->mutex);
    PropertyData data;
    return describe(m_impl->objects, object, address, 0, nullptr, &data) == kNoError;
}

OSStatus PipeWireServer::isPropertySettable(ObjectID object, const PropertyAddress& address, bool* settable)
{
    if (!settable)
        return kIllegalOperationError;
    std::lock_guard lock(m_impl->mutex);
    PropertyData data;
    if (const OSStatus status = describe(m_impl->objects, object, address, 0, nullptr, &data);
        status != kNoError)
        return status;
    *settable = isSettable(object, address);
    return kNoError;
}

OSStatus PipeWireServer::getPropertyDataSize(ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, std::uint32_t* size)
{
    if (!size)
        return kIllegalOperationError;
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
    std::string uid;
    {
        std::lock_guard lock(m_impl->mutex);
        PropertyData current;
        if (const OSStatus status
            = describe(m_impl->objects, object, address, qualifierSize, qualifier, &current);
            status != kNoError)
            return status;
        if (!isSettable(object, address))
            return kUnsupportedOperationError;
        if (size != sizeof(ObjectID) || !data)
            return kBadPropertySizeError;
        ObjectID id;
        std::memcpy(&id, data, sizeof id);
        const DeviceObject* device = m_impl->objects.device(id);
        const bool wantOutput = address.selector == kSelectorDefaultOutputDevice;
        if (!device || device->isOutput != wantOutput)
            return kIllegalOperationError;
        uid = device->uid;
    }
    // The session manager takes the choice and announces the new default, which is then published.
    GraphWatcher* watcher = m_impl->connection->watcher();
    const char* key = address.selector == kSelectorDefaultOutputDevice ? "default.configured.audio.sink"
                                                                       : "default.configured.audio.source";
    if (!watcher || !watcher->setDefault(key, defaultNodeValue(uid)))
        return kUnsupportedOperationError;
    return kNoError;
}

OSStatus PipeWireServer::addPropertyListener(
    ObjectID object, const PropertyAddress& address, dispatch::Queue queue, PropertyListenerBlock listener)
{
    if (!listener || !*listener || !queue)
        return kIllegalOperationError;
    std::lock_guard lock(m_impl->mutex);
    PropertyData data;
    if (describe(m_impl->objects, object, address, 0, nullptr, &data) == kBadObjectError)
        return kBadObjectError;
    m_impl->listeners.push_back({ object, address, std::move(queue), std::move(listener) });
    return kNoError;
}

OSStatus PipeWireServer::removePropertyListener(
    ObjectID object, const PropertyAddress& address, dispatch::Queue queue, PropertyListenerBlock listener)
{
    std::lock_guard lock(m_impl->mutex);
    auto& all = m_impl->listeners;
    const auto found = std::find_if(all.begin(), all.end(), [&](const Listener& l) {
        return l.object == object && l.address == address && l.queue == queue && l.block == listener;
    });
    if (found == all.end())
        return kIllegalOperationError;
    all.erase(found);
    return kNoError;
}

// ---- taps and aggregates: not over PipeWire yet

OSStatus PipeWireServer::createProcessTap(const TapDescription&, ObjectID*)
{
    return kUnsupportedOperationError;
}

OSStatus PipeWireServer::destroyProcessTap(ObjectID)
{
    return kUnsupportedOperationError;
}

OSStatus PipeWireServer::createAggregateDevice(const Dictionary&, ObjectID*)
{
    return kUnsupportedOperationError;
}

OSStatus PipeWireServer::destroyAggregateDevice(ObjectID)
{
    return kUnsupportedOperationError;
}

// ---- I/O procedures

OSStatus PipeWireServer::createIOProcIDWithBlock(
    IOProcID* procID, ObjectID device, dispatch::Queue queue, IOBlock block)
{
    LoopLock loop(*m_impl->connection);
    bool capture;
    {
        std::lock_guard lock(m_impl->mutex);
        const DeviceObject* found = m_impl->objects.device(device);
        if (!found)
            return kBadDeviceError;
        capture = !found->isOutput;
    }
    // The block runs on PipeWire's data thread, not on a queue.
    if (!procID || !block || !queue)
        return kIllegalOperationError;
    Proc proc;
    proc.id = reinterpret_cast<IOProcID>(m_impl->nextProcToken++);
    proc.device = device;
    proc.processor
        = std::make_unique<IOBlockProcessor>(std::make_shared<const IOBlock>(std::move(block)), capture);
    *procID = proc.id;
    m_impl->procs.push_back(std::move(proc));
    return kNoError;
}

OSStatus PipeWireServer::destroyIOProcID(ObjectID device, IOProcID procID)
{
    LoopLock loop(*m_impl->connection);
    {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->objects.device(device))
            return kBadDeviceError;
    }
    const auto found = m_impl->findProc(device, procID);
    if (found == m_impl->procs.end())
        return kIllegalOperationError;
    const bool wasStarted = bool(found->stream);
    m_impl->procs.erase(found);
    if (wasStarted)
        m_impl->rebuild();
    return kNoError;
}

OSStatus PipeWireServer::deviceStart(ObjectID device, IOProcID procID)
{
    LoopLock loop(*m_impl->connection);
    StreamRequest request;
    {
        std::lock_guard lock(m_impl->mutex);
        const DeviceObject* found = m_impl->objects.device(device);
        if (!found)
            return kBadDeviceError;
        request = m_impl->streamFor(*found);
    }
    if (!procID)
        return kNoError;
    const auto found = m_impl->findProc(device, procID);
    if (found == m_impl->procs.end())
        return kIllegalOperationError;
    if (found->stream)
        return kNoError;
    pw_core* core = m_impl->connection->core();
    if (!core)
        return kBadDeviceError;
    found->stream
        = PipeWireStream::connect(core, m_impl->connection->dataLoop(), request, *found->processor, nullptr);
    if (!found->stream)
        return kUnspecifiedError;
    m_impl->rebuild();
    return kNoError;
}

OSStatus PipeWireServer::deviceStop(ObjectID device, IOProcID procID)
{
    LoopLock loop(*m_impl->connection);
    {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->objects.device(device))
            return kBadDeviceError;
    }
    if (!procID)
        return kNoError;
    const auto found = m_impl->findProc(device, procID);
    if (found == m_impl->procs.end())
        return kIllegalOperationError;
    if (!found->stream)
        return kNoError;
    found->stream.reset();
    m_impl->rebuild();
    return kNoError;
}

} // namespace hal
