/*
 * Derives every tap decision from a graph snapshot alone: which streams to take, where they were
 * playing, which ports to join and what an earlier run left. Nothing is stored between calls, so
 * the same graph gives the same answer. Private sinks are recognised purely by their name prefix,
 * and the lookup of former outputs passes over them so that a tap's own sink is not taken for a
 * stream's real output.
 */
#include "platform/hal/pipewire/TapRules.h"

#include "platform/hal/pipewire/GraphRules.h"

#include <algorithm>
#include <cctype>

namespace hal::pipewire {

std::string privateSinkName(std::string_view tapUUID)
{
    std::string name(kPrivateSinkPrefix);
    // The cast matters because tolower is undefined for negative char values. "AB-12" gives
    // "olbrix-tap-ab-12".
    for (char c : tapUUID)
        name += char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool isPrivateSinkName(std::string_view nodeName)
{
    // The bare prefix with nothing behind it does not count as a private sink.
    return nodeName.size() > kPrivateSinkPrefix.size() && nodeName.starts_with(kPrivateSinkPrefix);
}

std::vector<std::uint32_t> streamsToTap(const Graph& graph, const TapSelection& selection)
{
    std::vector<std::uint32_t> taken;
    for (const auto& [id, node] : graph.nodes) {
        // A node whose info has not arrived is passed over for now; a later graph can still bring
        // it in.
        if (!node.hasInfo || roleOf(node.props) != NodeRole::playingStream)
            continue;
        Properties client;
        // Without a known client the properties stay empty, and identityOf has only the node's own
        // to go by.
        if (const auto clientID = positiveNumber(valueOf(node.props, "client.id"))) {
            if (const auto found = graph.clients.find(*clientID); found != graph.clients.end())
                client = found->second;
        }
        const std::int32_t pid = identityOf(node.props, client).pid;
        // A stream of unknown pid is left alone even in exclusive mode, where "not listed" would
        // otherwise take it.
        if (pid <= 0 || pid == selection.ownPid)
            continue;
        const bool listed
            = std::find(selection.pids.begin(), selection.pids.end(), pid) != selection.pids.end();
        // One comparison serves both modes. With pids {7}, the plain mode takes 7 and leaves 9;
        // exclusive mode leaves 7 and takes 9. An empty list takes nothing, or everything when
        // exclusive.
        if (listed != selection.exclusive)
            taken.push_back(id);
    }
    return taken;
}

std::string currentOutputOf(const Graph& graph, std::uint32_t node)
{
    for (const auto& [id, link] : graph.links) {
        if (link.outputNode != node)
            continue;
        const auto sink = graph.nodes.find(link.inputNode);
        if (sink == graph.nodes.end() || roleOf(sink->second.props) != NodeRole::outputDevice)
            continue;
        std::string name = valueOf(sink->second.props, "node.name");
        // Skipping private sinks lets a stream linked to both a tap and a real device report the
        // device.
        if (!name.empty() && !isPrivateSinkName(name))
            return name;
    }
    // Not linked yet: where it asked to go, when that sink is there.
    if (const auto stream = graph.nodes.find(node); stream != graph.nodes.end()) {
        std::string asked = valueOf(stream->second.props, "target.object");
        for (const auto& [id, other] : graph.nodes) {
            if (!asked.empty() && roleOf(other.props) == NodeRole::outputDevice
                && valueOf(other.props, "node.name") == asked && !isPrivateSinkName(asked))
                return asked;
        }
    }
    // May be empty when no default is known, so callers have to check before using it as a name.
    return graph.defaultSink;
}

std::uint32_t sinkNamed(const Graph& graph, const std::string& name)
{
    for (const auto& [id, node] : graph.nodes) {
        if (roleOf(node.props) == NodeRole::outputDevice && valueOf(node.props, "node.name") == name)
            return id;
    }
    // Id 0 is PipeWire's core object, so it cannot be mistaken for a sink.
    return 0;
}

namespace {

// A node's audio ports on one side, monitors apart.
std::vector<std::pair<std::uint32_t, const PortRecord*>> portsOf(
    const Graph& graph, std::uint32_t node, bool input, bool monitor)
{
    // The pointers lead into `graph`, so the result must not outlive it.
    std::vector<std::pair<std::uint32_t, const PortRecord*>> found;
    for (const auto& [id, port] : graph.ports) {
        if (port.node == node && port.input == input && port.monitor == monitor)
            found.emplace_back(id, &port);
    }
    return found;
}

// Each of `from` to the reader's port of its channel; none when one has no such port.
std::vector<PortLink> byChannel(const std::vector<std::pair<std::uint32_t, const PortRecord*>>& from,
    const std::vector<std::pair<std::uint32_t, const PortRecord*>>& reader)
{
    std::vector<PortLink> links;
    for (const auto& played : from) {
        const std::string& channel = played.second->channel;
        const auto match = std::find_if(reader.begin(), reader.end(),
            [&](const auto& input) { return input.second->channel == channel; });
        // All or nothing: FL and FR against a reader with FL alone give no links, not half of
        // them. An unnamed channel counts as unmatched, since two empty names would otherwise pair
        // up.
        if (match == reader.end() || channel.empty())
            return {};
        links.push_back({ played.first, match->first });
    }
    return links;
}

} // namespace

std::vector<PortLink> tapReaderLinks(const Graph& graph, const std::string& sinkName)
{
    const std::uint32_t sink = sinkNamed(graph, sinkName);
    if (sink == 0)
        return {};
    std::vector<std::uint32_t> streams;
    for (const auto& [id, link] : graph.links) {
        // A stereo stream has a link for each channel into the sink. Listed twice, it would yield
        // every reader link twice.
        if (link.inputNode == sink
            && std::find(streams.begin(), streams.end(), link.outputNode) == streams.end())
            streams.push_back(link.outputNode);
    }
    const auto monitor = portsOf(graph, sink, false, true);
    std::vector<PortLink> links;
    for (const auto& [id, node] : graph.nodes) {
        if (valueOf(node.props, kTapReaderKey) != sinkName)
            continue;
        const auto reader = portsOf(graph, id, true, false);
        if (reader.empty())
            continue;
        std::vector<PortLink> direct;
        bool whole = true;
        for (const std::uint32_t stream : streams) {
            // A stream whose ports are not listed yet plays nothing yet.
            const auto played = portsOf(graph, stream, false, false);
            const auto each = byChannel(played, reader);
            // byChannel also returns nothing for a stream without ports, so only an empty result
            // from real ports means that a channel is missing.
            whole = whole && (played.empty() || !each.empty());
            direct.insert(direct.end(), each.begin(), each.end());
        }
        // Either direct links or the monitor, never both for one reader: the monitor already
        // carries the streams' mix, and they would be heard twice. A single stream that does not
        // fit thus switches the reader to the monitor for all of them.
        const auto chosen = whole ? direct : byChannel(monitor, reader);
        links.insert(links.end(), chosen.begin(), chosen.end());
    }
    // keepReaderLinks searches this list with binary_search, so the order is part of the result.
    std::sort(links.begin(), links.end());
    return links;
}

std::vector<std::uint32_t> privateSinks(const Graph& graph)
{
    std::vector<std::uint32_t> found;
    for (const auto& [id, node] : graph.nodes) {
        if (roleOf(node.props) == NodeRole::outputDevice
            && isPrivateSinkName(valueOf(node.props, "node.name")))
            found.push_back(id);
    }
    return found;
}

std::vector<std::uint32_t> strandedTargets(const Graph& graph, const std::vector<std::string>& keep)
{
    std::vector<std::uint32_t> found;
    for (const auto& [node, target] : graph.targets) {
        // Goes by the metadata, not by the nodes, so a target is found even when the sink it names
        // no longer exists.
        if (isPrivateSinkName(target) && std::find(keep.begin(), keep.end(), target) == keep.end())
            found.push_back(node);
    }
    return found;
}

} // namespace hal::pipewire
