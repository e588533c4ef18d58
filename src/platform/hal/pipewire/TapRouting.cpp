/*
 * Gives each tap a null sink of its own and steers streams into it by writing their target
 * metadata. add makes the sink first; apply then compares each graph snapshot with what the tap's
 * record says was done and sends just the differences, so it can run on every change. Within a
 * pass the moves come first, because the loopbacks are derived from the outputs recorded while
 * moving, and links straight to the readers follow. m_taps holds all of this as bare handles:
 * remove undoes it step by step through the connection, while lost forgets it without touching the
 * handles.
 */
#include "platform/hal/pipewire/TapRouting.h"

#include "platform/hal/pipewire/GraphRules.h"
#include "platform/hal/pipewire/GraphWatcher.h"
#include "platform/hal/pipewire/PipeWireConnection.h"

#include <algorithm>
#include <chrono>
#include <pipewire/impl-module.h>
#include <pipewire/pipewire.h>
#include <set>

namespace hal::pipewire {

namespace {

constexpr const char* kTargetKey = "target.object";

// The value of a property inside a module's argument text.
std::string quoted(const std::string& text)
{
    // Backslashes are escaped as well as quotes, since one at the end would otherwise swallow the
    // closing quote: a"b becomes "a\"b" with its outer quotes.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

bool hasSink(const Graph& graph, const std::string& name)
{
    return sinkNamed(graph, name) != 0;
}

} // namespace

TapRouting::TapRouting(PipeWireConnection& connection, std::int32_t ownPid)
    : m_connection(connection)
    , m_ownPid(ownPid)
{
}

TapRouting::~TapRouting()
{
    // Removal still sends requests through m_connection, so the connection has to outlive this
    // object.
    removeAll();
}

bool TapRouting::add(ObjectID id, const TapDescription& description, std::vector<std::int32_t> pids)
{
    pw_core* core = m_connection.core();
    if (!core)
        return false;
    // Built as a local and put in m_taps only at the end: a failed add leaves no record, and apply
    // never meets a tap whose sink is not confirmed.
    Tap tap;
    tap.description = description;
    tap.selection = { std::move(pids), description.isExclusive, m_ownPid };
    tap.sinkName = privateSinkName(description.uuid);
    const std::string label = description.name.empty() ? std::string("Tap") : description.name;
    // Never suspended: Debian 12's session manager suspends a sink idle for 5 s and crashes when the
    // sink is gone by then, which a tap's sink, made and removed with the mix, often is.
    pw_properties* props = pw_properties_new("factory.name", "support.null-audio-sink", "media.class",
        "Audio/Sink", "audio.position", "[ FL FR ]", "object.linger", "false", "node.virtual", "true",
        "monitor.channel-volumes", "false", "session.suspend-timeout-seconds", "0", nullptr);
    pw_properties_set(props, "node.name", tap.sinkName.c_str());
    pw_properties_set(props, "node.description", label.c_str());
    // Made by the daemon. Made in this process and exported, it spared a wake-up a cycle, but now
    // and then this process's data thread crashed in a converter at an engage (PipeWire 0.3.65).
    tap.sink = static_cast<pw_proxy*>(
        pw_core_create_object(core, "adapter", PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &props->dict, 0));
    // The create call only borrows the dictionary, so the properties are freed here whether or not
    // it gave a proxy.
    pw_properties_free(props);
    if (!tap.sink)
        return false;
    // The sink exists (and is watched) before anything is moved to it.
    if (!m_connection.roundTrip(std::chrono::milliseconds(2000))) {
        // Tap holds a bare pointer and has no destructor to release it, so this path must do it by
        // hand.
        pw_proxy_destroy(tap.sink);
        return false;
    }
    m_taps.emplace(id, std::move(tap));
    return true;
}

void TapRouting::remove(ObjectID id)
{
    const auto found = m_taps.find(id);
    if (found == m_taps.end())
        return;
    Tap& tap = found->second;
    // What hangs on the sink goes first, then the streams get their old targets back, and the sink
    // itself goes last, so that no stream is still aimed at it when it disappears.
    dropReaderLinks(tap);
    dropLoopbacks(tap);
    for (const auto& [node, moved] : tap.moved)
        moveBack(node, moved);
    if (tap.sink)
        pw_proxy_destroy(tap.sink);
    // Ends the life of `tap` as well, which refers into this entry.
    m_taps.erase(found);
    // Gives the daemon up to a second to work through the requests. A timeout changes nothing
    // here: the tap is already forgotten.
    m_connection.roundTrip(std::chrono::milliseconds(1000));
}

void TapRouting::removeAll()
{
    // remove erases the entry, which would invalidate a running iterator, so each round starts
    // again from the first tap left.
    while (!m_taps.empty())
        remove(m_taps.begin()->first);
}

void TapRouting::update(ObjectID id, const TapDescription& description, std::vector<std::int32_t> pids)
{
    const auto found = m_taps.find(id);
    if (found == m_taps.end())
        return;
    // The sink name is left as it was, so the sink and the moves already made stay valid; only the
    // choice of streams and the muting change.
    found->second.description = description;
    found->second.selection = { std::move(pids), description.isExclusive, m_ownPid };
    // Without a watcher the new selection just waits in the record for the next apply.
    if (const GraphWatcher* watcher = m_connection.watcher())
        apply(watcher->graph());
}

void TapRouting::addReader(ObjectID id, int delta)
{
    const auto found = m_taps.find(id);
    if (found == m_taps.end())
        return;
    // Never below zero: a surplus -1 at 0 readers stays 0, so the next +1 still counts as a first
    // reader.
    found->second.readers = std::max(0, found->second.readers + delta);
    // Loopbacks are the one thing that depends on the reader count, so no full apply is needed.
    if (const GraphWatcher* watcher = m_connection.watcher())
        keepLoopbacks(found->second, watcher->graph());
}

void TapRouting::apply(const Graph& graph)
{
    GraphWatcher* watcher = m_connection.watcher();
    if (!watcher)
        return;
    for (auto& [id, tap] : m_taps) {
        // A sink this snapshot does not show yet cannot take streams; a later graph brings the tap
        // back here.
        if (!hasSink(graph, tap.sinkName))
            continue;
        const auto wanted = streamsToTap(graph, tap.selection);
        // Streams that ended, or that this tap no longer takes.
        for (auto it = tap.moved.begin(); it != tap.moved.end();) {
            // The node is gone, so there is no metadata to restore, only the record to drop.
            if (!graph.nodes.count(it->first)) {
                it = tap.moved.erase(it);
            } else if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
                moveBack(it->first, it->second);
                it = tap.moved.erase(it);
            } else {
                ++it;
            }
        }
        for (std::uint32_t node : wanted) {
            // The former output can be read only before the move. Afterwards the links lead to the
            // private sink, and currentOutputOf would fall back to the asked-for or default sink.
            if (tap.moved.count(node))
                continue;
            Moved moved;
            moved.formerOutput = currentOutputOf(graph, node);
            // A target naming a private sink is not kept, since moving back to it would send the
            // stream into another tap's sink or one that is gone. With formerTarget empty,
            // moveBack clears the key instead.
            if (const auto target = graph.targets.find(node);
                target != graph.targets.end() && !isPrivateSinkName(target->second))
                moved.formerTarget = target->second;
            // Recorded only when the metadata could be set; otherwise the stream still counts as
            // not moved and the next apply tries again.
            if (watcher->setNodeMetadata(node, kTargetKey, tap.sinkName.c_str()))
                tap.moved.emplace(node, std::move(moved));
        }
        keepLoopbacks(tap, graph);
        // Works from the links in the snapshot, so a stream moved just above gets its direct links
        // on a later graph, once it is linked to the sink.
        keepReaderLinks(tap, graph);
    }
}

void TapRouting::removeLeftovers(const Graph& graph)
{
    GraphWatcher* watcher = m_connection.watcher();
    if (!watcher)
        return;
    // Sinks of live taps are spared in both steps below, so this can also run while taps exist.
    std::vector<std::string> ours;
    for (const auto& [id, tap] : m_taps)
        ours.push_back(tap.sinkName);
    for (std::uint32_t node : privateSinks(graph)) {
        const std::string name = valueOf(graph.nodes.at(node).props, "node.name");
        // Removed by global id, because this object holds no proxy for a sink it did not make.
        if (std::find(ours.begin(), ours.end(), name) == ours.end())
            watcher->destroyGlobal(node);
    }
    for (std::uint32_t node : strandedTargets(graph, ours))
        watcher->setNodeMetadata(node, kTargetKey, nullptr);
}

void TapRouting::lost()
{
    // The handles are dropped, not destroyed, since they are no longer valid. With m_taps empty,
    // the destructor finds nothing to remove either.
    for (auto& [id, tap] : m_taps) {
        tap.sink = nullptr;
        tap.moved.clear();
        tap.loopbacks.clear();
        tap.readerLinks.clear();
    }
    m_taps.clear();
}

std::vector<std::uint32_t> TapRouting::movedStreams(ObjectID id) const
{
    std::vector<std::uint32_t> nodes;
    if (const auto found = m_taps.find(id); found != m_taps.end()) {
        for (const auto& [node, moved] : found->second.moved)
            nodes.push_back(node);
    }
    return nodes;
}

// Writes the metadata only. Dropping the entry from `moved` is left to the callers, which are
// iterating over that map.
void TapRouting::moveBack(std::uint32_t node, const Moved& moved)
{
    GraphWatcher* watcher = m_connection.watcher();
    if (!watcher)
        return;
    // What the session manager had before; without it, the stream's own choice or the default.
    watcher->setNodeMetadata(node, kTargetKey, moved.formerTarget ? moved.formerTarget->c_str() : nullptr);
}

// With mutedWhenTapped the answer flips with the count: 0 readers keeps the loopback, 1 or more
// silences the former output. Any value not listed counts as muted.
bool TapRouting::loopbackWanted(const Tap& tap) const
{
    switch (tap.description.muteBehavior) {
    case TapMuteBehavior::unmuted:
        return true;
    case TapMuteBehavior::mutedWhenTapped:
        return tap.readers == 0;
    default:
        return false;
    }
}

void TapRouting::keepLoopbacks(Tap& tap, const Graph& graph)
{
    // A set, so two streams that came from the same output share one loopback and the mix is not
    // played there twice. It stays empty when no loopback is wanted, and the loop below then
    // unloads them all.
    std::set<std::string> outputs;
    if (loopbackWanted(tap)) {
        for (const auto& [node, moved] : tap.moved) {
            // An output that has left the graph drops out here, which unloads its loopback; it is
            // loaded again if the sink returns while the stream is still moved.
            if (!moved.formerOutput.empty() && hasSink(graph, moved.formerOutput))
                outputs.insert(moved.formerOutput);
        }
    }
    for (auto it = tap.loopbacks.begin(); it != tap.loopbacks.end();) {
        if (!outputs.count(it->first)) {
            pw_impl_module_destroy(it->second);
            it = tap.loopbacks.erase(it);
        } else {
            ++it;
        }
    }
    pw_context* context = m_connection.context();
    for (const std::string& output : outputs) {
        if (tap.loopbacks.count(output) || !context)
            continue;
        // The counter only goes up, so a loopback loaded again for the same output does not reuse
        // the node names of the one before.
        const std::string name = "olbrix-loop-" + std::to_string(++m_loopbackCount);
        // The capture side reads what is played into the tap's sink (stream.capture.sink), and the
        // playback side feeds the former output. node.dont-reconnect keeps either end from being
        // attached to some other node when its target goes.
        const std::string args = "{ node.description = " + quoted("Tap loopback")
            + " audio.position = [ FL FR ] capture.props = { node.name = " + quoted(name + "-in")
            + " target.object = " + quoted(tap.sinkName)
            + " stream.capture.sink = true node.dont-reconnect = true } playback.props = { node.name = "
            + quoted(name + "-out") + " target.object = " + quoted(output)
            + " node.dont-reconnect = true } }";
        // A failed load leaves no entry, so the next call tries again.
        if (pw_impl_module* module
            = pw_context_load_module(context, "libpipewire-module-loopback", args.c_str(), nullptr))
            tap.loopbacks.emplace(output, module);
    }
}

void TapRouting::dropLoopbacks(Tap& tap)
{
    for (auto& [output, module] : tap.loopbacks)
        pw_impl_module_destroy(module);
    tap.loopbacks.clear();
}

void TapRouting::keepReaderLinks(Tap& tap, const Graph& graph)
{
    const auto wanted = tapReaderLinks(graph, tap.sinkName);
    for (auto it = tap.readerLinks.begin(); it != tap.readerLinks.end();) {
        // The binary search relies on tapReaderLinks returning its links sorted by the same
        // operator<.
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            pw_proxy_destroy(it->second);
            it = tap.readerLinks.erase(it);
        } else {
            ++it;
        }
    }
    for (const PortLink& link : wanted) {
        if (tap.readerLinks.count(link))
            continue;
        // at() cannot miss: tapReaderLinks took both port ids from this same graph. A link that
        // could not be made is not recorded and is tried again on the next graph.
        if (pw_proxy* proxy = m_connection.link(
                graph.ports.at(link.output).node, link.output, graph.ports.at(link.input).node, link.input))
            tap.readerLinks.emplace(link, proxy);
    }
}

void TapRouting::dropReaderLinks(Tap& tap)
{
    for (auto& [link, proxy] : tap.readerLinks)
        pw_proxy_destroy(proxy);
    tap.readerLinks.clear();
}

} // namespace hal::pipewire
