/*
 * Turns one snapshot of the PipeWire graph into the devices and processes the audio server shows,
 * and works out which property changes lie between two such results. A build goes in a fixed
 * order: devices get their ids first, the defaults are then matched against them, and processes
 * come last because their device lists hold those ids. The table's id maps carry over from build
 * to build, so an object that stays in the graph keeps its id. The comparison relies on that: it
 * pairs old and new objects by id alone.
 */
#include "platform/hal/pipewire/HalObjects.h"

#include "platform/hal/pipewire/GraphRules.h"
#include "platform/hal/pipewire/TapRules.h"

#include <algorithm>
#include <optional>
#include <set>

namespace hal::pipewire {

namespace {

// Lets lookup return a reference even when nothing matches, so it has to outlive the call.
const Properties kNoProperties;

const Properties& lookup(
    const std::map<std::uint32_t, Properties>& all, const Properties& props, const char* key)
{
    // The key holds the id of another object as text. With no usable number, or an id the map does
    // not hold, the caller gets empty properties and needs no null check.
    const auto id = positiveNumber(valueOf(props, key));
    if (!id)
        return kNoProperties;
    const auto found = all.find(*id);
    return found == all.end() ? kNoProperties : found->second;
}

// The ports that carry a device's audio, in port order: a sink's playback inputs, a source's outputs.
std::vector<const PortRecord*> devicePorts(const Graph& graph, std::uint32_t node, bool isOutput)
{
    std::vector<const PortRecord*> ports;
    for (const auto& [id, port] : graph.ports) {
        if (port.node != node)
            continue;
        // The conditional binds last: a sink counts inputs that are not monitors, a source counts
        // each port that is not an input.
        if (isOutput ? port.input && !port.monitor : !port.input)
            ports.push_back(&port);
    }
    // The map runs in order of global id, which need not be the port order. Channel positions are
    // read off this vector, so it is sorted by index.
    std::sort(ports.begin(), ports.end(), [](auto* a, auto* b) { return a->index < b->index; });
    return ports;
}

std::string displayName(const Properties& node)
{
    // The first key with text wins: an empty description and a nick of "Desk" give "Desk",
    // whatever the node name is.
    for (const char* key : { "node.description", "node.nick", "node.name" }) {
        if (auto name = valueOf(node, key); !name.empty())
            return name;
    }
    return {};
}

template <typename T> const T* byID(const std::vector<T>& all, ObjectID id)
{
    // The pointer leads into the vector itself, so it holds only as long as that vector is neither
    // changed nor destroyed.
    const auto found = std::find_if(all.begin(), all.end(), [id](const T& o) { return o.id == id; });
    return found == all.end() ? nullptr : &*found;
}

} // namespace

const DeviceObject* HalObjects::device(ObjectID id) const
{
    return byID(devices, id);
}

const DeviceObject* HalObjects::deviceWithStream(ObjectID stream) const
{
    const auto found = std::find_if(
        devices.begin(), devices.end(), [stream](const DeviceObject& d) { return d.stream == stream; });
    return found == devices.end() ? nullptr : &*found;
}

const DeviceObject* HalObjects::deviceForNode(std::uint32_t node) const
{
    // Also used in the middle of a build, by addLinkedDevices, which is why devices must be
    // complete before processes are made.
    const auto found = std::find_if(
        devices.begin(), devices.end(), [node](const DeviceObject& d) { return d.node == node; });
    return found == devices.end() ? nullptr : &*found;
}

const ProcessObject* HalObjects::process(ObjectID id) const
{
    return byID(processes, id);
}

const TapObject* HalObjects::tap(ObjectID id) const
{
    return byID(taps, id);
}

const AggregateObject* HalObjects::aggregate(ObjectID id) const
{
    return byID(aggregates, id);
}

// The out parameter may be null and is written only on a hit, so after a null result the caller's
// pointer still has its old value.
const AggregateObject* HalObjects::aggregateWithStream(
    ObjectID stream, const AggregateObject::Stream** found) const
{
    for (const AggregateObject& aggregate : aggregates) {
        for (const auto& s : aggregate.streams) {
            if (s.id == stream) {
                if (found)
                    *found = &s;
                return &aggregate;
            }
        }
    }
    return nullptr;
}

void ObjectTable::clear()
{
    // m_next is left alone on purpose. If node 40 had ids 2 and 3, the same node number after a
    // reconnect gets two higher ones, and a stale 2 finds nothing.
    m_nodeIDs.clear();
    m_processIDs.clear();
}

namespace {

// A sink or source as a device, its ids not yet given; none for any other node, and for a device
// that cannot be opened yet.
std::optional<DeviceObject> deviceOf(const Graph& graph, std::uint32_t nodeID, const NodeRecord& node)
{
    const NodeRole role = roleOf(node.props);
    if (!node.hasInfo || (role != NodeRole::outputDevice && role != NodeRole::inputDevice))
        return std::nullopt;
    const bool isOutput = role == NodeRole::outputDevice;
    const auto ports = devicePorts(graph, nodeID, isOutput);
    const std::string uid = valueOf(node.props, "node.name");
    // Until its ports exist a device cannot be played to or read from, and until all of them
    // are listed it would be opened with too few channels. Taps' sinks are private.
    const std::uint32_t announced = isOutput ? node.inputPorts : node.outputPorts;
    // With 2 of 8 announced inputs listed, 2 < 8 leaves the sink out, and a later build with all 8
    // takes it in. A node without a name is left out too, since the name becomes the uid.
    if (ports.empty() || ports.size() < announced || uid.empty() || isPrivateSinkName(uid))
        return std::nullopt;
    DeviceObject device;
    device.node = nodeID;
    device.uid = uid;
    device.name = displayName(node.props);
    device.isOutput = isOutput;
    device.transport = transportOf(node.props, lookup(graph.devices, node.props, "device.id"));
    device.sampleRate = graph.clockRate;
    // A latency given by the node itself goes first; the graph's quantum stands in when there is
    // no usable one.
    device.bufferFrames
        = fractionFrames(valueOf(node.props, "node.latency"), graph.clockRate).value_or(graph.quantum);
    // A sink's way to the hardware lies downstream of its ports, a source's upstream.
    const auto& reported = isOutput ? node.outputLatency : node.inputLatency;
    // A node that has reported no latency yet counts as 0 frames, and a later report shows up as a
    // latency change.
    device.latencyFrames = reported ? latencyFrames(*reported, graph.quantum, graph.clockRate) : 0;
    device.channels = std::uint32_t(ports.size());
    for (const PortRecord* port : ports)
        device.positions.push_back(port->channel);
    device.running = node.state == NodeState::running;
    return device;
}

void findDefaults(const Graph& graph, HalObjects& out)
{
    // Devices are sorted by id here and 0 means none found, so if two share the default's name the
    // one with the lower id wins. A default that names no listed device leaves 0.
    for (const DeviceObject& device : out.devices) {
        if (device.isOutput && device.uid == graph.defaultSink && !out.defaultOutput)
            out.defaultOutput = device.id;
        if (!device.isOutput && device.uid == graph.defaultSource && !out.defaultInput)
            out.defaultInput = device.id;
    }
}

ProcessObject ownProcessObject(const OwnProcess& own)
{
    // The icon name stays empty here; processesByPID fills it from the first of this process's
    // streams that has one.
    ProcessObject self;
    self.pid = own.pid;
    self.bundleID = own.bundleID;
    self.name = own.name;
    self.runningOutput = own.runningOutput;
    self.runningInput = own.runningInput;
    return self;
}

// The output devices a playing stream is linked to.
void addLinkedDevices(const Graph& graph, std::uint32_t nodeID, const HalObjects& out, ProcessObject& process)
{
    // Links join ports, not nodes, so a stereo stream can add the same device twice. The repeats
    // are removed later, in addProcesses.
    for (const auto& [linkID, link] : graph.links) {
        if (link.outputNode != nodeID)
            continue;
        if (const DeviceObject* device = out.deviceForNode(link.inputNode); device && device->isOutput)
            process.devices.push_back(device->id);
    }
}

// What one playing or recording stream adds to its program's process.
void addStream(const Graph& graph, std::uint32_t nodeID, const NodeRecord& node, NodeRole role,
    const HalObjects& out, ProcessObject& process)
{
    // The flags are only ever switched on here, so one idle stream cannot hide another of the same
    // program that is running.
    const bool running = node.state == NodeState::running;
    if (role == NodeRole::playingStream) {
        process.runningOutput = process.runningOutput || running;
        addLinkedDevices(graph, nodeID, out, process);
    } else {
        process.runningInput = process.runningInput || running;
    }
}

// The programs with streams (and this very process), by pid, their ids not yet given.
std::map<std::int32_t, ProcessObject> processesByPID(
    const Graph& graph, const OwnProcess& own, const HalObjects& out)
{
    std::map<std::int32_t, ProcessObject> byPID;
    // Entered before the graph's streams, so that when one of them has this pid, try_emplace finds
    // the entry and the name and bundle id given by the caller stay.
    if (own.pid > 0)
        byPID[own.pid] = ownProcessObject(own);
    for (const auto& [nodeID, node] : graph.nodes) {
        const NodeRole role = roleOf(node.props);
        if (!node.hasInfo || (role != NodeRole::playingStream && role != NodeRole::recordingStream))
            continue;
        const ProcessIdentity identity
            = identityOf(node.props, lookup(graph.clients, node.props, "client.id"));
        // Streams are grouped by pid, so one whose pid is not known cannot be placed and is
        // skipped.
        if (identity.pid <= 0)
            continue;
        // The first stream in node order gives a new entry its name and bundle id. Later streams
        // of the same pid add only their running state, their devices and an icon if none was
        // found yet.
        auto [entry, added] = byPID.try_emplace(identity.pid);
        ProcessObject& process = entry->second;
        if (added) {
            process.pid = identity.pid;
            process.bundleID = identity.bundleID;
            process.name = identity.name;
        }
        if (process.iconName.empty())
            process.iconName = identity.iconName;
        addStream(graph, nodeID, node, role, out, process);
    }
    return byPID;
}

// Besides dropping repeats, the fixed order keeps two builds with the same links equal, so a mere
// reordering is not announced as a change of devices.
void sortUnique(std::vector<ObjectID>& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

} // namespace

// Taps, aggregates and the answering flag keep their defaults here, as the graph alone does not
// yield them.
HalObjects ObjectTable::build(const Graph& graph, const OwnProcess& own)
{
    HalObjects out;
    addDevices(graph, out);
    findDefaults(graph, out);
    addProcesses(processesByPID(graph, own, out), own, out);
    return out;
}

void ObjectTable::addDevices(const Graph& graph, HalObjects& out)
{
    std::set<std::uint32_t> liveNodes;
    for (const auto& [nodeID, node] : graph.nodes) {
        auto device = deviceOf(graph, nodeID, node);
        if (!device)
            continue;
        liveNodes.insert(nodeID);
        // Only a node without an entry takes new ids, first the device's and then its stream's. In
        // a fresh table the first device is 2 with stream 3, the next 4 with stream 5.
        auto [slot, added] = m_nodeIDs.try_emplace(nodeID);
        if (added) {
            slot->second.first = newID();
            slot->second.second = newID();
        }
        device->id = slot->second.first;
        device->stream = slot->second.second;
        out.devices.push_back(std::move(*device));
    }
    // A node that went away, or no longer passes deviceOf, loses its ids. If its number turns up
    // again it counts as a new device.
    std::erase_if(m_nodeIDs, [&](const auto& entry) { return !liveNodes.count(entry.first); });
    // Ids grow with time, so this lists devices in the order they were first seen rather than by
    // node number.
    std::sort(out.devices.begin(), out.devices.end(), [](auto& a, auto& b) { return a.id < b.id; });
}

void ObjectTable::addProcesses(
    std::map<std::int32_t, ProcessObject> byPID, const OwnProcess& own, HalObjects& out)
{
    // This process comes first, as it is the first the server knew.
    if (own.pid > 0 && !m_processIDs.count(own.pid))
        m_processIDs[own.pid] = newID();
    // A program whose last stream ended gives up its id here. This very process stays, because
    // processesByPID enters it whenever its pid is positive.
    std::erase_if(m_processIDs, [&](const auto& entry) { return !byPID.count(entry.first); });
    for (auto& [pid, process] : byPID) {
        auto [slot, added] = m_processIDs.try_emplace(pid);
        if (added)
            slot->second = newID();
        process.id = slot->second;
        sortUnique(process.devices);
        out.processes.push_back(std::move(process));
    }
    std::sort(out.processes.begin(), out.processes.end(), [](auto& a, auto& b) { return a.id < b.id; });
}

namespace {

// Collects changes in the order they are first added and drops repeats: three new devices still
// give a single change of the device list.
class ChangeList {
public:
    void add(ObjectID object, PropertySelector selector, PropertyScope scope = kScopeGlobal)
    {
        const Change change { object, { selector, scope, kElementMain } };
        if (std::find(m_changes.begin(), m_changes.end(), change) == m_changes.end())
            m_changes.push_back(change);
    }
    // Moves the list out, so it is the last call on an object of this class.
    std::vector<Change> take() { return std::move(m_changes); }

private:
    std::vector<Change> m_changes;
};

// Takes the old state as a and the new one as b, both with the same id. Properties that belong to
// a direction are announced in the scope of the new state.
void deviceChanges(const DeviceObject& a, const DeviceObject& b, ChangeList& changes)
{
    const ObjectID id = b.id;
    const PropertyScope scope = b.isOutput ? kScopeOutput : kScopeInput;
    if (a.name != b.name)
        changes.add(id, kSelectorName);
    if (a.transport != b.transport)
        changes.add(id, kSelectorTransportType);
    if (a.sampleRate != b.sampleRate)
        changes.add(id, kSelectorNominalSampleRate);
    // An output's safety offset is announced together with its buffer size; an input gets the
    // buffer size alone.
    if (a.bufferFrames != b.bufferFrames) {
        changes.add(id, kSelectorBufferFrameSize);
        if (b.isOutput)
            changes.add(id, kSelectorSafetyOffset, kScopeOutput);
    }
    if (a.latencyFrames != b.latencyFrames)
        changes.add(id, kSelectorLatency, scope);
    // A new order of the same channels counts as well: FL, FR turning into FR, FL is announced
    // though the count is still 2. The streams go out in both the device's scope and the global
    // one, so listeners on either hear of it.
    if (a.channels != b.channels || a.positions != b.positions) {
        changes.add(id, kSelectorStreamConfiguration, scope);
        changes.add(id, kSelectorStreams, scope);
        changes.add(id, kSelectorStreams);
    }
    if (a.running != b.running)
        changes.add(id, kSelectorIsRunningSomewhere);
}

void processChanges(const ProcessObject& a, const ProcessObject& b, ChangeList& changes)
{
    const ObjectID id = b.id;
    if (a.name != b.name)
        changes.add(id, kSelectorName);
    if (a.bundleID != b.bundleID)
        changes.add(id, kSelectorProcessBundleID);
    if (a.runningOutput != b.runningOutput)
        changes.add(id, kSelectorProcessIsRunningOutput);
    if (a.runningInput != b.runningInput)
        changes.add(id, kSelectorProcessIsRunningInput);
    // Compares the two directions taken together. A program that goes from only playing to only
    // recording changes both flags above, but was and is running, so this one is not announced.
    if ((a.runningOutput || a.runningInput) != (b.runningOutput || b.runningInput))
        changes.add(id, kSelectorProcessIsRunning);
    if (a.devices != b.devices)
        changes.add(id, kSelectorProcessDevices);
}

// What a device list shows of each device.
bool listShowsChange(const DeviceObject& a, const DeviceObject& b)
{
    // Buffer size, latency, channel names and the running state are left out, so a device that
    // starts or stops does not make list watchers read everything again.
    return a.name != b.name || a.transport != b.transport || a.sampleRate != b.sampleRate
        || a.channels != b.channels;
}

void deviceListChanges(const HalObjects& before, const HalObjects& after, ChangeList& changes)
{
    for (const DeviceObject& old : before.devices) {
        // The id is no longer found in the new state, yet it is still announced, so that holders
        // of the old device learn it is gone.
        if (!after.device(old.id)) {
            changes.add(old.id, kSelectorIsAlive);
            changes.add(kSystemObject, kSelectorDevices);
        }
    }
    for (const DeviceObject& now : after.devices) {
        const DeviceObject* old = before.device(now.id);
        if (!old) {
            changes.add(kSystemObject, kSelectorDevices);
        } else if (!(*old == now)) {
            deviceChanges(*old, now, changes);
            if (listShowsChange(*old, now))
                changes.add(kSystemObject, kSelectorDevices);
        }
    }
}

void systemChanges(const HalObjects& before, const HalObjects& after, ChangeList& changes)
{
    // Both selectors follow the one default sink, so they are announced as a pair.
    if (before.defaultOutput != after.defaultOutput) {
        changes.add(kSystemObject, kSelectorDefaultOutputDevice);
        changes.add(kSystemObject, kSelectorDefaultSystemOutputDevice);
    }
    if (before.defaultInput != after.defaultInput)
        changes.add(kSystemObject, kSelectorDefaultInputDevice);
    if (before.answering != after.answering)
        changes.add(kSystemObject, kSelectorIsAlive);
}

std::vector<ObjectID> tapIDs(const HalObjects& objects)
{
    std::vector<ObjectID> ids;
    for (const TapObject& tap : objects.taps)
        ids.push_back(tap.id);
    return ids;
}

// Private aggregates are skipped, so making or removing one is not announced as a change of the
// device list.
std::vector<ObjectID> listedAggregates(const HalObjects& objects)
{
    std::vector<ObjectID> ids;
    for (const AggregateObject& aggregate : objects.aggregates) {
        if (!aggregate.isPrivate)
            ids.push_back(aggregate.id);
    }
    return ids;
}

// Unlike with devices, a process that merely changed is announced on its own object only; the list
// changes just when one comes or goes.
void processListChanges(const HalObjects& before, const HalObjects& after, ChangeList& changes)
{
    for (const ProcessObject& old : before.processes) {
        if (!after.process(old.id))
            changes.add(kSystemObject, kSelectorProcessObjects);
    }
    for (const ProcessObject& now : after.processes) {
        const ProcessObject* old = before.process(now.id);
        if (!old)
            changes.add(kSystemObject, kSelectorProcessObjects);
        else if (!(*old == now))
            processChanges(*old, now, changes);
    }
}

} // namespace

std::vector<Change> changesBetween(const HalObjects& before, const HalObjects& after)
{
    ChangeList changes;
    deviceListChanges(before, after, changes);
    systemChanges(before, after, changes);
    // Only the ids and their order are compared, so a tap whose description or rate changed does
    // not count here.
    if (tapIDs(before) != tapIDs(after))
        changes.add(kSystemObject, kSelectorTaps);
    // Listed aggregates share the device list's selector; if a device already caused that change,
    // ChangeList keeps just one.
    if (listedAggregates(before) != listedAggregates(after))
        changes.add(kSystemObject, kSelectorDevices);
    processListChanges(before, after, changes);
    return changes.take();
}

} // namespace hal::pipewire
