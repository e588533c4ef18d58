#pragma once

#include "platform/hal/PropertyAddress.h"
#include "platform/hal/TapDescription.h"
#include "platform/hal/pipewire/Graph.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hal::pipewire {

/// A sink or source as the audio server shows it: one stream of all its channels.
struct DeviceObject {
    ObjectID id = 0;
    ObjectID stream = 0;
    std::uint32_t node = 0;
    std::string uid;
    std::string name;
    bool isOutput = false;
    std::uint32_t transport = 0;
    double sampleRate = 0;
    std::uint32_t bufferFrames = 0;
    std::uint32_t latencyFrames = 0;
    std::uint32_t channels = 0;
    /// The channel names of its ports in port order (FL, FR, ...), for streams that match them.
    std::vector<std::string> positions;
    bool running = false;

    friend bool operator==(const DeviceObject&, const DeviceObject&) = default;
};

/// A program with audio streams, one per pid.
struct ProcessObject {
    ObjectID id = 0;
    std::int32_t pid = -1;
    std::string bundleID;
    std::string name;
    std::string iconName;
    bool runningOutput = false;
    bool runningInput = false;
    /// The devices its playing streams are linked to.
    std::vector<ObjectID> devices;

    friend bool operator==(const ProcessObject&, const ProcessObject&) = default;
};

/// A process tap: its description and the private sink its streams are moved to.
struct TapObject {
    ObjectID id = 0;
    TapDescription description;
    std::string sinkName;
    double sampleRate = 48000;

    friend bool operator==(const TapObject&, const TapObject&) = default;
};

/// A private (or listed) aggregate: its input streams carry its taps (and its sources), its output
/// streams its sub-devices (stacked: one, played by every sub-device).
struct AggregateObject {
    struct Stream {
        ObjectID id = 0;
        std::uint32_t channels = 2;
        bool input = false;
        /// What it reads or plays: a tap's private sink (monitor), a source or a sink, by node name.
        std::string node;
        bool monitor = false;
        std::vector<std::string> positions;

        friend bool operator==(const Stream&, const Stream&) = default;
    };
    struct SubDevice {
        std::string uid;
        bool drift = false;
        std::uint32_t channels = 2;
        std::vector<std::string> positions;
        /// Its sink's node id (0: not in the graph).
        std::uint32_t node = 0;

        friend bool operator==(const SubDevice&, const SubDevice&) = default;
    };

    ObjectID id = 0;
    std::string uid;
    std::string name;
    bool isPrivate = true;
    bool stacked = false;
    std::string clockUID;
    double sampleRate = 48000;
    std::uint32_t bufferFrames = 0;
    /// Its clock device's.
    std::uint32_t outputLatencyFrames = 0;
    /// How much later than the clock device's own streams its I/O plays there, so that all its
    /// sub-devices are heard at once (a cycle while another sub-device drives the graph); written by
    /// its I/O on the data thread, read with the other properties.
    std::shared_ptr<std::atomic<std::uint32_t>> alignmentFrames
        = std::make_shared<std::atomic<std::uint32_t>>(0);
    std::vector<SubDevice> subDevices;
    std::vector<std::string> tapUUIDs;
    std::vector<Stream> streams;

    friend bool operator==(const AggregateObject&, const AggregateObject&) = default;
};

/// Everything the audio server answers, built from one graph.
struct HalObjects {
    std::vector<DeviceObject> devices;
    std::vector<ProcessObject> processes;
    std::vector<TapObject> taps;
    std::vector<AggregateObject> aggregates;
    ObjectID defaultOutput = 0;
    ObjectID defaultInput = 0;
    /// Whether the daemon answers (the system object's 'livn').
    bool answering = true;

    const DeviceObject* device(ObjectID id) const;
    const DeviceObject* deviceWithStream(ObjectID stream) const;
    const DeviceObject* deviceForNode(std::uint32_t node) const;
    const ProcessObject* process(ObjectID id) const;
    const TapObject* tap(ObjectID id) const;
    const AggregateObject* aggregate(ObjectID id) const;
    /// The aggregate one of whose streams has this id, and which stream.
    const AggregateObject* aggregateWithStream(ObjectID stream, const AggregateObject::Stream** found) const;
};

/// This very process: listed whether or not it has streams yet.
struct OwnProcess {
    std::int32_t pid = -1;
    std::string bundleID;
    std::string name;
    bool runningOutput = false;
    bool runningInput = false;
};

/// One property change to announce: which object, which address.
struct Change {
    ObjectID object = 0;
    PropertyAddress address;

    friend bool operator==(const Change&, const Change&) = default;
};

/// Gives the graph's objects ids of the audio server's own, which are never reused, so an id a
/// caller holds never comes to name another object. Not thread-safe: one owner.
class ObjectTable {
public:
    HalObjects build(const Graph& graph, const OwnProcess& own);
    /// Forgets every mapping (the daemon went away); ids keep counting.
    void clear();
    /// An id for an object the server makes itself (a tap, an aggregate or one of its streams).
    ObjectID newID() { return m_next++; }

private:
    void addDevices(const Graph& graph, HalObjects& out);
    void addProcesses(std::map<std::int32_t, ProcessObject> byPID, const OwnProcess& own, HalObjects& out);

    ObjectID m_next = 2;
    std::map<std::uint32_t, std::pair<ObjectID, ObjectID>> m_nodeIDs; // node → (device, stream)
    std::map<std::int32_t, ObjectID> m_processIDs; // pid → process
};

/// What a caller listening to the audio server must hear about between two builds. A device
/// change is also announced as a change of the device list, which is what inventories watch.
std::vector<Change> changesBetween(const HalObjects& before, const HalObjects& after);

} // namespace hal::pipewire
