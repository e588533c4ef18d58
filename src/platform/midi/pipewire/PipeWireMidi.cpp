/*
 * Offers MIDI sources, destinations and input ports to clients on top of the PipeWire graph. Each
 * graph snapshot reaches graphChanged on the loop thread, which compares it with the known remote
 * ports, hands out refs and posts notifications to the clients' threads; received event lists go
 * from a node to its client's thread in the same way. Calls on an open instance lock the loop and
 * work on the shared State. Those that wait for the daemon let the loop run meanwhile, so they
 * must look entries up again. Nodes dropped by a lost connection are made anew with the next graph
 * that finds it connected.
 */
#include "platform/midi/pipewire/PipeWireMidi.h"

#include "platform/hal/pipewire/GraphWatcher.h"
#include "platform/hal/pipewire/PipeWireConnection.h"
#include "platform/midi/ReceiveThread.h"
#include "platform/midi/pipewire/MidiInputNode.h"
#include "platform/midi/pipewire/MidiPorts.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <pipewire/pipewire.h>
#include <set>

namespace midi::pipewire {

using hal::pipewire::Graph;
using hal::pipewire::LoopLock;
using hal::pipewire::PipeWireConnection;

namespace {

// Bounds one round trip. The longer kNodeTimeout spans several and is tested only between them, so
// a wait can overrun it by the trip in progress.
constexpr std::chrono::milliseconds kAnswerTimeout { 1000 };
// How long a new node may take until the daemon lists its port.
constexpr std::chrono::milliseconds kNodeTimeout { 3000 };

// One link this process made from a source to one of its input ports; it goes with the proxy.
struct Link {
    // Null once linkDestroyed has run; the destructor then leaves both the proxy and the hook
    // alone.
    pw_proxy* proxy = nullptr;
    spa_hook hook {};
    // Zero until linkError stores the daemon's negative errno; portConnectSource reads it after a
    // round trip.
    int error = 0;
    // The input port of its own the source was given (-1: none).
    int slot = -1;

    ~Link()
    {
        if (!proxy)
            return;
        // The hook comes off first, or destroying the proxy would call linkDestroyed on a Link
        // that is itself being destroyed.
        spa_hook_remove(&hook);
        pw_proxy_destroy(proxy);
    }
};

void linkError(void* data, int, int result, const char*)
{
    static_cast<Link*>(data)->error = result;
}

// The core went (and took its proxies).
void linkDestroyed(void* data)
{
    auto* link = static_cast<Link*>(data);
    spa_hook_remove(&link->hook);
    // Tells ~Link that there is nothing left to remove or destroy; without it both would be done
    // twice.
    link->proxy = nullptr;
}

const pw_proxy_events kLinkEvents = [] {
    pw_proxy_events events {};
    events.version = PW_VERSION_PROXY_EVENTS;
    events.destroy = linkDestroyed;
    events.error = linkError;
    return events;
}();

struct Client {
    std::string name;
    NotifyBlock notify;
    // Shared so that clientDispose and the destructor can hold it past the client's entry and stop
    // it with the loop unlocked.
    std::shared_ptr<detail::ReceiveThread> thread;
};

// A virtual destination or an input port: one node of ours.
struct Receiver {
    ClientRef owner = 0;
    std::string name;
    bool isPort = false;
    // Kept after the node is made, because makeNode copies it again for the node that replaces one
    // lost with the connection.
    ReceiveBlock receive;
    // Null from a loss until the node is made again, so it is tested before use. Declared before
    // the links, so that the links are destroyed before the node they lead to.
    std::unique_ptr<MidiInputNode> node;
    std::map<EndpointRef, std::unique_ptr<Link>> links;
};

// Another node's MIDI port.
struct Remote {
    MidiPort port;
    bool output = false;
};

} // namespace

struct PipeWireMidi::State {
    std::unique_ptr<PipeWireConnection> connection;

    // All below with the loop locked.
    ObjectRef lastRef = 0x1000;
    // Names the ports given to sources: never the same twice while the daemon may still list one.
    std::uint64_t lastPort = 0;
    std::map<ClientRef, Client> clients;
    std::map<ObjectRef, Receiver> receivers; // refs grow, so map order is creation order
    // Keyed by our own refs, because PipeWire can give the id of a port that has gone to a new
    // one, while a ref is not used again.
    std::map<EndpointRef, Remote> remotes;
    // Sources linked to one of our destinations: an input port linked to them too would hear
    // each of their messages twice.
    std::set<EndpointRef> feeding;
    // Set by lost and cleared by the first graphChanged that finds the connection up.
    bool remake = false;

    // Loop thread.
    void graphChanged(const Graph& graph);
    void lost();

    int makeNode(Receiver& receiver);
    // The receiver's input port named `name` as the daemon lists it.
    std::optional<std::uint32_t> ownPort(const Receiver& receiver, const std::string& name) const;
    // Waits (the loop running) until the receiver's port `name` is listed; false on time-out or loss.
    bool waitForPort(ObjectRef receiver, const std::string& name);
    // Takes the link from `source` away, and the port it had.
    void dropLink(Receiver& receiver, EndpointRef source);
    std::set<std::uint32_t> ownNodes() const;
    void notifyAll(const std::vector<Notification>& changes);
    // The steps of graphChanged: the sources and destinations gone, those new, and the sources
    // linked to one of our destinations.
    void dropGone(const std::vector<std::pair<MidiPort, bool>>& present, std::vector<Notification>& changes);
    void addNew(const std::vector<std::pair<MidiPort, bool>>& present, std::vector<Notification>& changes);
    std::set<EndpointRef> feedingSources(const Graph& graph) const;
    // What connecting `source` to `port` answers before any link is made; none: go on and link.
    std::optional<Status> answerBeforeLinking(PortRef port, EndpointRef source) const;
};

// Each client that gave a block hears the changes in order on its own thread, with setupChanged
// closing the batch. An empty list therefore still sends setupChanged, which graphChanged uses
// when only the feeding sources differ. The block and the list are copied into the posted task, so
// it needs nothing from State when it runs.
void PipeWireMidi::State::notifyAll(const std::vector<Notification>& changes)
{
    for (const auto& [ref, client] : clients) {
        if (!client.notify)
            continue;
        client.thread->post([notify = client.notify, changes] {
            for (const auto& change : changes)
                notify(change);
            notify(Notification { NotificationId::setupChanged, 0 });
        });
    }
}

std::set<std::uint32_t> PipeWireMidi::State::ownNodes() const
{
    std::set<std::uint32_t> own;
    for (const auto& [ref, receiver] : receivers)
        if (receiver.node)
            own.insert(receiver.node->nodeID());
    return own;
}

// addPort returns a slot, not the daemon's id for the port, so the id is looked up by node and
// name in the watcher's graph. None also when the receiver has no node or the connection no
// watcher.
std::optional<std::uint32_t> PipeWireMidi::State::ownPort(
    const Receiver& receiver, const std::string& name) const
{
    auto* watcher = connection->watcher();
    if (!receiver.node || !watcher)
        return std::nullopt;
    const auto node = receiver.node->nodeID();
    for (const auto& [id, port] : watcher->graph().ports)
        if (port.node == node && port.input && port.name == name)
            return id;
    return std::nullopt;
}

bool PipeWireMidi::State::waitForPort(ObjectRef receiver, const std::string& name)
{
    const auto deadline = std::chrono::steady_clock::now() + kNodeTimeout;
    while (true) {
        // Looked up anew on every lap, because the loop runs during the round trip and the
        // receiver or its node may be gone after it.
        const auto found = receivers.find(receiver);
        if (found == receivers.end() || !found->second.node)
            return false;
        if (ownPort(found->second, name))
            return true;
        if (std::chrono::steady_clock::now() >= deadline || !connection->roundTrip(kAnswerTimeout))
            return false;
    }
}

void PipeWireMidi::State::dropLink(Receiver& receiver, EndpointRef source)
{
    const auto found = receiver.links.find(source);
    if (found == receiver.links.end())
        return;
    // Copied out before the erase frees the Link that holds it. The link goes first, then the port
    // it ended at.
    const int slot = found->second->slot;
    receiver.links.erase(found);
    if (receiver.node)
        receiver.node->removePort(slot);
}

// Returns 0 or a negative errno, and on failure the receiver is left without a node. Serves both a
// new receiver and one whose node went with a lost connection.
int PipeWireMidi::State::makeNode(Receiver& receiver)
{
    const auto owner = clients.find(receiver.owner);
    if (owner == clients.end())
        return -EINVAL;
    // Weak, so that the node does not keep a disposed client's thread alive; a list that arrives
    // after that is dropped.
    std::weak_ptr<detail::ReceiveThread> thread = owner->second.thread;
    // Called on the loop thread, where it only queues the list. The client's block runs on the
    // client's thread, so a slow one does not hold up the loop.
    auto deliver = [thread, receive = receiver.receive](std::vector<std::byte> list) {
        if (const auto running = thread.lock())
            running->post([receive, list = std::move(list)] { receive(list); });
    };
    int result = 0;
    receiver.node = MidiInputNode::create(
        connection->core(), receiver.name, !receiver.isPort, std::move(deliver), &result);
    return receiver.node ? 0 : result;
}

void PipeWireMidi::State::lost()
{
    // The nodes and links go before the core does.
    for (auto& [ref, receiver] : receivers) {
        receiver.links.clear();
        receiver.node.reset();
    }
    // The receivers stay in the table with their names and blocks, so their new nodes come back
    // under the refs clients already hold.
    remake = true;
}

void PipeWireMidi::State::graphChanged(const Graph& graph)
{
    if (remake && connection && connection->connected()) {
        remake = false;
        for (auto& [ref, receiver] : receivers)
            makeNode(receiver);
    }
    const auto own = ownNodes();
    std::vector<std::pair<MidiPort, bool>> present;
    // Outputs come first, so among ports new in the same graph the sources get lower refs than the
    // destinations.
    for (const bool outputs : { true, false })
        for (auto& port : midiPortsOf(graph, outputs, own))
            present.emplace_back(std::move(port), outputs);
    std::vector<Notification> changes;
    // Removals before additions: if port 40 of node 30 gives way to port 40 of node 52, clients
    // hear that the old ref is removed and then that a new one is added.
    dropGone(present, changes);
    addNew(present, changes);
    // Only after both steps, since it answers with refs out of the updated remotes.
    auto nowFeeding = feedingSources(graph);
    const bool feedingChanged = nowFeeding != feeding;
    feeding = std::move(nowFeeding);
    // A change in feeding alone is worth a setupChanged: a source that portConnectSource refused
    // with -EEXIST may be free to connect now.
    if (!changes.empty() || feedingChanged)
        notifyAll(changes);
}

void PipeWireMidi::State::dropGone(
    const std::vector<std::pair<MidiPort, bool>>& present, std::vector<Notification>& changes)
{
    for (auto it = remotes.begin(); it != remotes.end();) {
        const auto& remote = it->second;
        // Port id, node id and direction together make the identity. The name is left out, so a
        // renamed port keeps its ref and its links.
        const bool stays = std::any_of(present.begin(), present.end(), [&](const auto& entry) {
            return entry.first.port == remote.port.port && entry.first.node == remote.port.node
                && entry.second == remote.output;
        });
        if (stays) {
            ++it;
            continue;
        }
        // The daemon took its links with it; the ports they went to go too.
        for (auto& [ref, receiver] : receivers)
            dropLink(receiver, it->first);
        changes.push_back({ NotificationId::objectRemoved, it->first });
        it = remotes.erase(it);
    }
}

void PipeWireMidi::State::addNew(
    const std::vector<std::pair<MidiPort, bool>>& present, std::vector<Notification>& changes)
{
    for (const auto& [port, output] : present) {
        const auto known = std::find_if(
            remotes.begin(), remotes.end(), [&port = port, &output = output](const auto& entry) {
                return entry.second.port.port == port.port && entry.second.port.node == port.node
                    && entry.second.output == output;
            });
        if (known != remotes.end()) {
            // A new name is taken over without a notification; objectName returns it from then on.
            known->second.port.name = port.name;
            continue;
        }
        // Clients, receivers and remotes draw from this one counter, the first ref being 0x1001,
        // so a ref belongs to one object across the three maps.
        const auto ref = ++lastRef;
        remotes.emplace(ref, Remote { port, output });
        changes.push_back({ NotificationId::objectAdded, ref });
    }
}

// Links are matched by node, not by port: if a node has outputs 40 and 41 and only 40 is linked to
// one of our destinations, both count as feeding. Links into our input ports do not count.
std::set<EndpointRef> PipeWireMidi::State::feedingSources(const Graph& graph) const
{
    std::set<std::uint32_t> destinationNodes;
    for (const auto& [ref, receiver] : receivers)
        if (!receiver.isPort && receiver.node)
            destinationNodes.insert(receiver.node->nodeID());
    std::set<EndpointRef> sources;
    for (const auto& [ref, remote] : remotes) {
        const bool linked = std::any_of(
            graph.links.begin(), graph.links.end(), [&remote = remote, &destinationNodes](const auto& entry) {
                return entry.second.outputNode == remote.port.node
                    && destinationNodes.contains(entry.second.inputNode);
            });
        if (remote.output && linked)
            sources.insert(ref);
    }
    return sources;
}

std::shared_ptr<PipeWireMidi> PipeWireMidi::connect(const Options& options, std::string* error)
{
    auto state = std::make_unique<State>();
    // The handlers keep this plain pointer. It stays good because only the unique_ptr moves, not
    // the State, and the destructor ends the connection while the State still exists.
    State* raw = state.get();
    PipeWireConnection::Handlers handlers;
    handlers.graphChanged = [raw](const Graph& graph) { raw->graphChanged(graph); };
    handlers.lost = [raw] { raw->lost(); };
    state->connection = PipeWireConnection::open(
        options.appName, options.appID, std::move(handlers), options.connectTimeout, error);
    if (!state->connection)
        return nullptr;
    return std::shared_ptr<PipeWireMidi>(new PipeWireMidi(std::move(state)));
}

PipeWireMidi::PipeWireMidi(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

PipeWireMidi::~PipeWireMidi()
{
    std::vector<std::shared_ptr<detail::ReceiveThread>> threads;
    {
        LoopLock lock(*m_state->connection);
        // Destroying the nodes and their links needs the loop locked and the connection still
        // there.
        m_state->receivers.clear();
        for (auto& [ref, client] : m_state->clients)
            threads.push_back(client.thread);
        m_state->clients.clear();
    }
    // Done by hand because the connection is State's first member and would be destroyed last,
    // after the maps its handlers use.
    m_state->connection.reset();
    for (const auto& thread : threads)
        thread->stop();
}

Status PipeWireMidi::clientCreate(const std::string& name, NotifyBlock notify, ClientRef* outClient)
{
    if (!outClient)
        return kStatusInvalidArgument;
    LoopLock lock(*m_state->connection);
    const auto ref = ++m_state->lastRef;
    m_state->clients.emplace(
        ref, Client { name, std::move(notify), std::make_shared<detail::ReceiveThread>() });
    *outClient = ref;
    return kNoError;
}

Status PipeWireMidi::clientDispose(ClientRef client)
{
    std::shared_ptr<detail::ReceiveThread> thread;
    {
        LoopLock lock(*m_state->connection);
        const auto found = m_state->clients.find(client);
        if (found == m_state->clients.end())
            return kStatusInvalidClient;
        thread = found->second.thread;
        // Erased before notifyAll, so the client that leaves is not told about its own
        // destinations.
        m_state->clients.erase(found);
        std::vector<Notification> gone;
        for (auto it = m_state->receivers.begin(); it != m_state->receivers.end();) {
            if (it->second.owner != client) {
                ++it;
                continue;
            }
            // Input ports are not listed as endpoints, so only destinations are announced as
            // removed.
            if (!it->second.isPort)
                gone.push_back({ NotificationId::objectRemoved, it->first });
            it = m_state->receivers.erase(it);
        }
        if (!gone.empty())
            m_state->notifyAll(gone);
    }
    // Outside the lock: the running block may itself be calling in.
    thread->stop();
    return kNoError;
}

Status PipeWireMidi::receiverCreate(ClientRef client, const std::string& name, Protocol protocol,
    ReceiveBlock receive, bool isPort, ObjectRef* outRef)
{
    if (!outRef || !receive)
        return kStatusInvalidArgument;
    LoopLock lock(*m_state->connection);
    if (!m_state->clients.contains(client))
        return kStatusInvalidClient;
    // What arrives is MIDI 1.0; it is not turned into MIDI 2.0 words.
    if (protocol != Protocol::midi1)
        return kStatusInvalidArgument;
    if (!m_state->connection->connected())
        return -ENOTCONN;
    Receiver receiver;
    receiver.owner = client;
    receiver.name = name;
    receiver.isPort = isPort;
    receiver.receive = std::move(receive);
    const auto ref = ++m_state->lastRef;
    // In the table while it waits, so that a loss meanwhile takes its node and the graph never
    // shows its port as another program's.
    auto& made = m_state->receivers.emplace(ref, std::move(receiver)).first->second;
    // The reference stays valid while other entries come and go, as std::map does not move its
    // elements.
    if (const int result = m_state->makeNode(made); result < 0) {
        m_state->receivers.erase(ref);
        return result;
    }
    // A destination is ready once the daemon lists its port: links to it can be made from then on.
    // An input port gets a port of its own per source as it connects one.
    const auto deadline = std::chrono::steady_clock::now() + kNodeTimeout;
    while (true) {
        const auto found = m_state->receivers.find(ref);
        // An input port has no ports yet, so its node having a global id is enough. A destination
        // must also have its fixed port in the watcher's graph.
        const bool ready = found != m_state->receivers.end() && found->second.node
            && (isPort ? found->second.node->nodeID() != SPA_ID_INVALID
                       : m_state->ownPort(found->second, MidiInputNode::kDestinationPort).has_value());
        if (ready)
            break;
        const bool answered
            = std::chrono::steady_clock::now() < deadline && m_state->connection->roundTrip(kAnswerTimeout);
        if (!answered || found == m_state->receivers.end()) {
            // Erasing the entry destroys the node as well, so a failed call leaves no receiver
            // behind. The status then tells a slow daemon from a lost one.
            m_state->receivers.erase(ref);
            return m_state->connection->connected() ? -ETIMEDOUT : -ENOTCONN;
        }
    }
    *outRef = ref;
    if (!isPort)
        m_state->notifyAll({ { NotificationId::objectAdded, ref } });
    return kNoError;
}

Status PipeWireMidi::destinationCreate(ClientRef client, const std::string& name, Protocol protocol,
    ReceiveBlock receive, EndpointRef* outDestination)
{
    return receiverCreate(client, name, protocol, std::move(receive), false, outDestination);
}

Status PipeWireMidi::inputPortCreate(
    ClientRef client, const std::string& name, Protocol protocol, ReceiveBlock receive, PortRef* outPort)
{
    return receiverCreate(client, name, protocol, std::move(receive), true, outPort);
}

// The order of the tests decides the answer. A source already connected gets kNoError before
// feeding is looked at, so connecting it again succeeds even if it has since been linked to one of
// our destinations.
std::optional<Status> PipeWireMidi::State::answerBeforeLinking(PortRef port, EndpointRef source) const
{
    const auto found = receivers.find(port);
    if (found == receivers.end() || !found->second.isPort)
        return kStatusInvalidPort;
    const auto& receiver = found->second;
    // Our own destinations live in receivers, not in remotes, so without this test they would be
    // answered as unknown instead of as the wrong type.
    if (receivers.contains(source))
        return kStatusWrongEndpointType;
    const auto remote = remotes.find(source);
    if (remote == remotes.end())
        return kStatusUnknownEndpoint;
    if (!remote->second.output)
        return kStatusWrongEndpointType;
    if (receiver.links.contains(source))
        return kNoError;
    if (feeding.contains(source))
        return -EEXIST;
    if (!connection->connected() || !receiver.node)
        return -ENOTCONN;
    return std::nullopt;
}

// Works in four steps: add an input port for the source, wait until the daemon lists it, link the
// two, and wait a round trip for a refusal. The link enters the receiver's table only at the end,
// so a failure before that has to take the new port back.
Status PipeWireMidi::portConnectSource(PortRef port, EndpointRef source)
{
    LoopLock lock(*m_state->connection);
    if (const auto answer = m_state->answerBeforeLinking(port, source))
        return *answer;
    const auto& receiver = m_state->receivers.at(port);

    // The source gets a port of its own, so that its bytes are read apart from every other's.
    const std::string portName = "input_" + std::to_string(++m_state->lastPort);
    // Slots are used again but names are not: once input_1 in slot 0 is dropped, the next source
    // gets slot 0 as input_2, and ownPort cannot mistake the old port, perhaps still listed, for
    // the new one.
    const int slot = receiver.node->addPort(portName);
    if (slot < 0)
        return slot;
    // The loop runs while we wait: everything is looked up again afterwards.
    const auto giveUp = [&](Status status) {
        // Without the receiver or its node there is no port left to take back, and only the status
        // is passed on.
        if (const auto still = m_state->receivers.find(port);
            still != m_state->receivers.end() && still->second.node)
            still->second.node->removePort(slot);
        return status;
    };
    if (!m_state->waitForPort(port, portName))
        return giveUp(m_state->connection->connected() ? -ETIMEDOUT : -ENOTCONN);
    const auto sourcePort = m_state->remotes.find(source);
    if (sourcePort == m_state->remotes.end())
        return giveUp(kStatusUnknownEndpoint);
    // Cannot throw here: waitForPort has just found the receiver with its node, and the loop has
    // not run since.
    const Receiver& target = m_state->receivers.at(port);
    const auto input = m_state->ownPort(target, portName);
    if (!input)
        return giveUp(-ENOTCONN);

    auto* proxy = m_state->connection->link(
        sourcePort->second.port.node, sourcePort->second.port.port, target.node->nodeID(), *input);
    if (!proxy)
        return giveUp(errno ? -errno : -ENOMEM);
    // On the heap from the start, because the listener keeps the addresses of the Link and its
    // hook, and these must not change when the link moves into the map. Declared after the lock,
    // so an early return destroys it with the loop still locked.
    auto link = std::make_unique<Link>();
    link->proxy = proxy;
    link->slot = slot;
    pw_proxy_add_listener(proxy, &link->hook, &kLinkEvents, link.get());
    // The daemon says no (a port gone meanwhile, formats that do not meet) before it answers.
    if (!m_state->connection->roundTrip(kAnswerTimeout))
        return giveUp(m_state->connection->connected() ? -ETIMEDOUT : -ENOTCONN);
    if (link->error < 0)
        return giveUp(link->error);
    // The round trip let the loop run again. With the node gone its port is gone too, so there is
    // nothing to give up but the link, which the return destroys.
    const auto still = m_state->receivers.find(port);
    if (still == m_state->receivers.end() || !still->second.node)
        return kStatusInvalidPort;
    if (!m_state->remotes.contains(source))
        return giveUp(kStatusUnknownEndpoint);
    // From here dropLink can undo the connection: erasing the entry ends the link, and the slot
    // stored in it names the port to remove.
    still->second.links.emplace(source, std::move(link));
    return kNoError;
}

// Finds only finished connections; for one that portConnectSource is still waiting on, the answer
// is kStatusNoConnection.
Status PipeWireMidi::portDisconnectSource(PortRef port, EndpointRef source)
{
    LoopLock lock(*m_state->connection);
    const auto found = m_state->receivers.find(port);
    if (found == m_state->receivers.end() || !found->second.isPort)
        return kStatusInvalidPort;
    if (!found->second.links.contains(source))
        return kStatusNoConnection;
    m_state->dropLink(found->second, source);
    return kNoError;
}

std::vector<EndpointRef> PipeWireMidi::sources()
{
    LoopLock lock(*m_state->connection);
    std::vector<EndpointRef> refs;
    for (const auto& [ref, remote] : m_state->remotes)
        if (remote.output)
            refs.push_back(ref);
    return refs;
}

// Our own destinations come first, then those of other nodes, each group in the order the refs
// were given.
std::vector<EndpointRef> PipeWireMidi::destinations()
{
    LoopLock lock(*m_state->connection);
    std::vector<EndpointRef> refs;
    for (const auto& [ref, receiver] : m_state->receivers)
        if (!receiver.isPort)
            refs.push_back(ref);
    for (const auto& [ref, remote] : m_state->remotes)
        if (!remote.output)
            refs.push_back(ref);
    return refs;
}

// A ref is in at most one of the three maps, so the order of the lookups does not matter. An
// unknown ref leaves outName as it was.
Status PipeWireMidi::objectName(ObjectRef object, std::string* outName)
{
    if (!outName)
        return kStatusInvalidArgument;
    LoopLock lock(*m_state->connection);
    if (const auto it = m_state->clients.find(object); it != m_state->clients.end())
        *outName = it->second.name;
    else if (const auto it = m_state->receivers.find(object); it != m_state->receivers.end())
        *outName = it->second.name;
    else if (const auto it = m_state->remotes.find(object); it != m_state->remotes.end())
        *outName = it->second.port.name;
    else
        return kStatusUnknownEndpoint;
    return kNoError;
}

} // namespace midi::pipewire
