/*
 * Implements the in-process MIDI service as a set of maps guarded by one mutex, with a receive
 * thread per client. Calls look up or change the maps under the lock; notifications and event
 * lists are turned into jobs and posted to the owning client's thread, where the blocks later run
 * without the lock. Disposing clients and draining follow the same split: threads are picked out
 * under the lock, then waited for after it is released. Injected faults are consulted by the
 * creating and connecting calls before they change anything.
 */
#include "platform/midi/MidiService.h"

#include <algorithm>

namespace midi::detail {

// A function-local static is built on first use, and the language makes that initialisation
// thread-safe, so the first callers may race.
MidiService& MidiService::shared()
{
    static MidiService service;
    return service;
}

// Needs m_mutex held. Clients, ports, destinations and sources draw from this one counter, so a
// ref found in one map is in no other. The increment comes first: starting at 0x1000, the first
// ref handed out is 0x1001.
ObjectRef MidiService::nextRef()
{
    return ++m_lastRef;
}

std::optional<Status> MidiService::faultFor(emulation::Call call) const
{
    const auto it = m_failedCalls.find(call);
    if (it == m_failedCalls.end())
        return std::nullopt;
    return it->second;
}

Status MidiService::validateProtocol(Protocol protocol) const
{
    return protocol == Protocol::midi1 || protocol == Protocol::midi2 ? kNoError : kStatusInvalidArgument;
}

Status MidiService::clientCreate(const std::string& name, NotifyBlock notify, ClientRef* outClient)
{
    // Tested before the faults, so a null out pointer gives kStatusInvalidArgument even while a
    // fault is set for this call.
    if (!outClient)
        return kStatusInvalidArgument;
    std::lock_guard lock(m_mutex);
    if (const auto fault = faultFor(emulation::Call::clientCreate))
        return *fault;
    const auto ref = nextRef();
    // An empty notify block is accepted; notifyAllLocked() passes over such a client. Its receive
    // thread is still created, because event lists need it.
    m_clients.emplace(ref, Client { name, std::move(notify), std::make_shared<ReceiveThread>() });
    *outClient = ref;
    return kNoError;
}

// Takes a client and everything it owns out of the maps, with m_mutex held by the caller. The
// returned thread is still running: the caller must stop it after unlocking. Null means the client
// is unknown.
std::shared_ptr<ReceiveThread> MidiService::removeClientLocked(ClientRef client)
{
    const auto it = m_clients.find(client);
    if (it == m_clients.end())
        return nullptr;
    // Moved out before the erase. Otherwise dropping the record could destroy the thread here and
    // join it with m_mutex held, while its running block may be waiting for that mutex.
    auto thread = std::move(it->second.thread);
    m_clients.erase(it);
    std::erase_if(m_ports, [&](const auto& entry) { return entry.second.owner == client; });
    // Refs are gathered first because erasing from the map inside the range-for would invalidate
    // its iterator.
    std::vector<EndpointRef> gone;
    for (const auto& [ref, destination] : m_destinations)
        if (destination.owner == client)
            gone.push_back(ref);
    // The client has already left m_clients, so only the remaining ones hear of this. If 0x1001
    // owned destination 0x1002, client 0x1003 is told objectRemoved for 0x1002, then setupChanged.
    for (const auto ref : gone) {
        m_destinations.erase(ref);
        notifyAllLocked(NotificationId::objectRemoved, ref);
    }
    return thread;
}

// Also works from one of the client's own blocks: stop() then detaches the thread instead of
// joining it, and the block runs to its end. Of two racing calls for one client, the first to get
// the lock finds it and the other returns kStatusInvalidClient.
Status MidiService::clientDispose(ClientRef client)
{
    std::shared_ptr<ReceiveThread> thread;
    {
        std::lock_guard lock(m_mutex);
        thread = removeClientLocked(client);
    }
    if (!thread)
        return kStatusInvalidClient;
    // Outside the lock: the running block may itself be calling into the service.
    thread->stop();
    return kNoError;
}

// Needs m_mutex held. The order decides which status wins: an injected fault hides an unknown
// client, and an unknown client hides a bad protocol.
std::optional<Status> MidiService::receiverRefusal(
    emulation::Call call, ClientRef client, Protocol protocol) const
{
    if (const auto fault = faultFor(call))
        return fault;
    if (!m_clients.contains(client))
        return kStatusInvalidClient;
    if (const auto status = validateProtocol(protocol); status != kNoError)
        return status;
    return std::nullopt;
}

Status MidiService::destinationCreate(ClientRef client, const std::string& name, Protocol protocol,
    ReceiveBlock receive, EndpointRef* outDestination)
{
    if (!outDestination || !receive)
        return kStatusInvalidArgument;
    std::lock_guard lock(m_mutex);
    if (const auto refused = receiverRefusal(emulation::Call::destinationCreate, client, protocol))
        return *refused;
    const auto ref = nextRef();
    m_destinations.emplace(ref, Destination { name, client, std::move(receive) });
    *outDestination = ref;
    // Posted after the destination is in the map, so a block that looks it up on hearing
    // objectAdded can find it. The creating client is still in m_clients and is notified too.
    notifyAllLocked(NotificationId::objectAdded, ref);
    return kNoError;
}

Status MidiService::inputPortCreate(
    ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive, PortRef* outPort)
{
    if (!outPort || !receive)
        return kStatusInvalidArgument;
    std::lock_guard lock(m_mutex);
    if (const auto refused = receiverRefusal(emulation::Call::inputPortCreate, client, protocol))
        return *refused;
    const auto ref = nextRef();
    m_ports.emplace(ref, Port { name, client, std::move(receive), {} });
    *outPort = ref;
    return kNoError;
}

Status MidiService::portConnectSource(PortRef port, EndpointRef source)
{
    std::lock_guard lock(m_mutex);
    // The checks run from general to specific: fault, port, kind of endpoint, existence, refusal.
    // A destination's ref gives kStatusWrongEndpointType, while a ref that is neither destination
    // nor source gives kStatusUnknownEndpoint.
    if (const auto fault = faultFor(emulation::Call::portConnectSource))
        return *fault;
    const auto it = m_ports.find(port);
    if (it == m_ports.end())
        return kStatusInvalidPort;
    if (m_destinations.contains(source))
        return kStatusWrongEndpointType;
    if (!m_sources.contains(source))
        return kStatusUnknownEndpoint;
    if (const auto refused = m_refusedSources.find(source); refused != m_refusedSources.end())
        return refused->second;
    // Sources form a set, so connecting the same pair twice succeeds but leaves one connection,
    // which a single disconnect removes.
    it->second.sources.insert(source);
    return kNoError;
}

Status MidiService::portDisconnectSource(PortRef port, EndpointRef source)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_ports.find(port);
    if (it == m_ports.end())
        return kStatusInvalidPort;
    // Erasing from the set yields 1 or 0. A source that doesn't exist therefore gives
    // kStatusNoConnection, the same as one that was never connected.
    return it->second.sources.erase(source) ? kNoError : kStatusNoConnection;
}

std::vector<EndpointRef> MidiService::sources()
{
    std::lock_guard lock(m_mutex);
    std::vector<EndpointRef> refs;
    // The map is sorted by ref and refs only grow, which gives the order of appearance that
    // Backend promises.
    for (const auto& entry : m_sources)
        refs.push_back(entry.first);
    return refs;
}

std::vector<EndpointRef> MidiService::destinations()
{
    std::lock_guard lock(m_mutex);
    std::vector<EndpointRef> refs;
    for (const auto& entry : m_destinations)
        refs.push_back(entry.first);
    return refs;
}

Status MidiService::objectName(ObjectRef object, std::string* outName)
{
    if (!outName)
        return kStatusInvalidArgument;
    std::lock_guard lock(m_mutex);
    // The order of the lookups doesn't matter, since a ref is unique across the four maps. When
    // none has it, outName is left untouched.
    if (const auto it = m_clients.find(object); it != m_clients.end())
        *outName = it->second.name;
    else if (const auto it = m_destinations.find(object); it != m_destinations.end())
        *outName = it->second.name;
    else if (const auto it = m_ports.find(object); it != m_ports.end())
        *outName = it->second.name;
    else if (const auto it = m_sources.find(object); it != m_sources.end())
        *outName = it->second.name;
    else
        return kStatusUnknownEndpoint;
    return kNoError;
}

// Needs m_mutex held. It only queues, so a client's block can't run under the lock.
void MidiService::notifyAllLocked(NotificationId change, EndpointRef endpoint)
{
    for (const auto& [ref, client] : m_clients) {
        if (!client.notify)
            continue;
        // The block is copied into the job, which stays valid if the client record is erased
        // first. Both notifications share one job so that no other job of this client can run
        // between them.
        client.thread->post([notify = client.notify, change, endpoint] {
            notify(Notification { change, endpoint });
            notify(Notification { NotificationId::setupChanged, 0 });
        });
    }
}

EndpointRef MidiService::addSource(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    const auto ref = nextRef();
    m_sources.emplace(ref, Source { name });
    notifyAllLocked(NotificationId::objectAdded, ref);
    return ref;
}

Status MidiService::removeSource(EndpointRef source)
{
    std::lock_guard lock(m_mutex);
    if (!m_sources.erase(source))
        return kStatusUnknownEndpoint;
    // Connections go together with the source, so connectionCount() never counts a missing one.
    // Event lists already queued from it are still delivered.
    for (auto& entry : m_ports)
        entry.second.sources.erase(source);
    m_refusedSources.erase(source);
    notifyAllLocked(NotificationId::objectRemoved, source);
    return kNoError;
}

// Needs m_mutex held. The bytes are copied into the job because the caller's span may be gone by
// the time the receive thread runs it; the block is copied so that it outlives its port or
// destination.
void MidiService::deliverLocked(
    ClientRef owner, const ReceiveBlock& receive, std::span<const std::byte> eventList)
{
    const auto client = m_clients.find(owner);
    if (client == m_clients.end())
        return;
    client->second.thread->post(
        [receive, bytes = std::vector<std::byte>(eventList.begin(), eventList.end())] {
            receive(std::span<const std::byte>(bytes));
        });
}

Status MidiService::sendFromSource(EndpointRef source, std::span<const std::byte> eventList)
{
    if (eventList.empty())
        return kStatusInvalidArgument;
    std::lock_guard lock(m_mutex);
    if (!m_sources.contains(source))
        return kStatusUnknownEndpoint;
    // Succeeds even when no port is connected. Each connected port gets its own job, so a client
    // with two ports on this source receives the list twice, in the order the ports were created.
    for (const auto& entry : m_ports)
        if (entry.second.sources.contains(source))
            deliverLocked(entry.second.owner, entry.second.receive, eventList);
    return kNoError;
}

Status MidiService::sendToDestination(EndpointRef destination, std::span<const std::byte> eventList)
{
    if (eventList.empty())
        return kStatusInvalidArgument;
    std::lock_guard lock(m_mutex);
    const auto it = m_destinations.find(destination);
    // The ref of a source exists but can't be sent to, so it is told apart from an unknown one.
    if (it == m_destinations.end())
        return m_sources.contains(destination) ? kStatusWrongEndpointType : kStatusUnknownEndpoint;
    deliverLocked(it->second.owner, it->second.receive, eventList);
    return kNoError;
}

EndpointRef MidiService::findDestination(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    // Names need not be unique. The walk goes from the lowest ref up, so the oldest destination of
    // that name is returned.
    for (const auto& [ref, destination] : m_destinations)
        if (destination.name == name)
            return ref;
    return 0;
}

void MidiService::failCall(emulation::Call call, Status status)
{
    std::lock_guard lock(m_mutex);
    m_failedCalls[call] = status;
}

void MidiService::refuseConnection(EndpointRef source, Status status)
{
    std::lock_guard lock(m_mutex);
    // Stored without checking that the source exists. Only later connects consult it; connections
    // already made stay and keep delivering.
    m_refusedSources[source] = status;
}

void MidiService::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_failedCalls.clear();
    m_refusedSources.clear();
}

void MidiService::drain()
{
    // Shared pointers keep each thread object alive if its client is disposed during the wait.
    // Waiting happens outside the lock because a queued block may call into the service and need
    // m_mutex.
    std::vector<std::shared_ptr<ReceiveThread>> threads;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_clients)
            threads.push_back(entry.second.thread);
    }
    for (const auto& thread : threads)
        thread->drain();
}

std::size_t MidiService::clientCount()
{
    std::lock_guard lock(m_mutex);
    return m_clients.size();
}

std::size_t MidiService::portCount()
{
    std::lock_guard lock(m_mutex);
    return m_ports.size();
}

std::size_t MidiService::connectionCount()
{
    std::lock_guard lock(m_mutex);
    std::size_t count = 0;
    // Counts port and source pairs: two ports on the same source make 2.
    for (const auto& entry : m_ports)
        count += entry.second.sources.size();
    return count;
}

void MidiService::reset()
{
    std::vector<std::shared_ptr<ReceiveThread>> threads;
    {
        std::lock_guard lock(m_mutex);
        // The ref is passed by value, so it survives the erase of the record it was read from.
        // Clients still in the map are sent objectRemoved for destinations removed before their
        // turn.
        while (!m_clients.empty())
            threads.push_back(removeClientLocked(m_clients.begin()->first));
        // No client is left to be told, so sources go without notifications. m_lastRef isn't
        // rewound, which keeps refs from before the reset from naming new objects.
        m_sources.clear();
        m_failedCalls.clear();
        m_refusedSources.clear();
    }
    // Stopped outside the lock, for the same reason as in clientDispose(); jobs still queued are
    // dropped.
    for (const auto& thread : threads)
        thread->stop();
}

} // namespace midi::detail
