// What a PipeWire daemon tells about its graph, as any client of it may set it: node, client,
// device, port and link properties, the "default" metadata's JSON values and stream targets, the
// "settings" clock values and the latencies nodes report, read by the rules the audio server
// builds its devices and processes with. Nothing may crash, trip a sanitizer or come back
// unreadable: a default written for a node name reads back as that name.
//
// Input: NUL-separated strings, three per fact: "<kind><id>", key, value. Kind 'n' node (ports:
// 'p', links: 'l', clients: 'c', devices: 'd'), 'm' the default metadata (id 0: the defaults,
// else a stream's target), 's' a settings value, 'i' a node's input latency and 'o' its output
// latency (the value's bytes as quanta, frames and nanoseconds). The graph is built twice, the
// second time without its nodes of odd id, as a daemon's changes come.
#include "platform/hal/pipewire/GraphRules.h"
#include "platform/hal/pipewire/HalObjects.h"
#include "platform/hal/pipewire/TapRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace hal::pipewire;

namespace {

std::vector<std::string> tokens(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> found;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            found.emplace_back(reinterpret_cast<const char*>(data + start), i - start);
            start = i + 1;
        }
    }
    return found;
}

ReportedLatency latencyOf(const std::string& bytes)
{
    ReportedLatency latency;
    char raw[16] = {};
    std::memcpy(raw, bytes.data(), std::min(bytes.size(), sizeof(raw)));
    std::memcpy(&latency.quanta, raw, 4);
    std::memcpy(&latency.frames, raw + 4, 4);
    std::memcpy(&latency.nanoseconds, raw + 8, 8);
    return latency;
}

void check(const HalObjects& objects, const Graph& graph)
{
    for (const auto& device : objects.devices) {
        if (device.uid.empty() || device.channels == 0 || device.channels != device.positions.size())
            std::abort();
        if (device.sampleRate != graph.clockRate)
            std::abort();
    }
    for (const auto& process : objects.processes) {
        if (process.id == 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto words = tokens(data, size);
    Graph graph;
    std::map<std::uint32_t, Properties> ports;
    std::map<std::uint32_t, Properties> links;
    std::map<std::string, std::uint32_t> settings;
    for (std::size_t i = 0; i + 2 < words.size(); i += 3) {
        const std::string& head = words[i];
        const std::string& key = words[i + 1];
        const std::string& value = words[i + 2];
        if (head.empty())
            continue;
        const std::uint32_t id
            = positiveNumber(std::string_view(head).substr(1)).value_or(std::uint32_t(head.size()));
        switch (head[0]) {
        case 'n': {
            NodeRecord& node = graph.nodes[id];
            node.props[key] = value;
            node.hasInfo = true;
            node.state = value.size() % 2 ? NodeState::running : NodeState::idle;
            break;
        }
        case 'i':
            graph.nodes[id].inputLatency = latencyOf(value);
            break;
        case 'o':
            graph.nodes[id].outputLatency = latencyOf(value);
            break;
        case 'p':
            ports[id][key] = value;
            break;
        case 'l':
            links[id][key] = value;
            break;
        case 'c':
            graph.clients[id][key] = value;
            break;
        case 'd':
            graph.devices[id][key] = value;
            break;
        case 'm':
            if (id != 0 && key == "target.object")
                graph.targets[id] = value;
            else if (key == "default.audio.sink")
                graph.defaultSink = defaultNodeName(value);
            else if (key == "default.audio.source")
                graph.defaultSource = defaultNodeName(value);
            break;
        case 's':
            settings[key] = positiveNumber(value).value_or(0);
            applyClockSettings(settings, graph);
            break;
        default:
            break;
        }
        // A default this program writes for a node of that name must read back as the name.
        if (defaultNodeName(defaultNodeValue(value)) != value)
            std::abort();
        [[maybe_unused]] const auto frames = fractionFrames(value, graph.clockRate);
    }
    for (const auto& [id, props] : ports)
        graph.ports[id] = portRecord(props);
    for (const auto& [id, props] : links)
        graph.links[id] = linkRecord(props);

    ObjectTable table;
    const OwnProcess own { 4242, "org.olbrix.olbrix", "OLBRIX", true, false };
    const HalObjects first = table.build(graph, own);
    check(first, graph);
    for (auto it = graph.nodes.begin(); it != graph.nodes.end();)
        it = it->first % 2 ? graph.nodes.erase(it) : std::next(it);
    const HalObjects second = table.build(graph, own);
    check(second, graph);
    [[maybe_unused]] const auto changes = changesBetween(first, second);
    for (const auto& [id, node] : graph.nodes) {
        [[maybe_unused]] const auto output = currentOutputOf(graph, id);
        [[maybe_unused]] const auto identity = identityOf(node.props, {});
    }
    [[maybe_unused]] const auto tapped = streamsToTap(graph, TapSelection { { 1, 2, 3 }, true, 4242 });
    [[maybe_unused]] const auto stranded = strandedTargets(graph, {});
    return 0;
}
