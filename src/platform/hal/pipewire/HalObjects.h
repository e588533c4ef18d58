#pragma once

#include "platform/hal/PropertyAddress.h"
#include "platform/hal/pipewire/Graph.h"

#include <cstdint>
#include <map>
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

/// Everything the audio server answers, built from one graph.
struct HalObjects {
    std::vector<DeviceObject> devices;
    std::vector<ProcessObject> processes;
    ObjectID defaultOutput = 0;
    ObjectID defaultInput = 0;

    const DeviceObject* device(ObjectID id) const;
    const DeviceObject* deviceWithStream(ObjectID stream) const;
    const DeviceObject* deviceForNode(std::uint32_t node) const;
    const ProcessObject* process(ObjectID id) const;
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

private:
    ObjectID newID() { return m_next++; }
    ObjectID m_next = 2;
    std::map<std::uint32_t, std::pair<ObjectID, ObjectID>> m_nodeIDs; // node → (device, stream)
    std::map<std::int32_t, ObjectID> m_processIDs; // pid → process
};

/// What a caller listening to the audio server must hear about between two builds. A device
/// change is also announced as a change of the device list, which is what inventories watch.
std::vector<Change> changesBetween(const HalObjects& before, const HalObjects& after);

} // namespace hal::pipewire
