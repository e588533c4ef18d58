/*
 * Keeps a Graph in step with the PipeWire daemon and hands it to a handler after changes. bind()
 * records the globals of interest as they are announced and, where more detail is wanted, binds a
 * proxy whose events reach WatcherEvents with a Bound as their data. Those callbacks update
 * m_graph and call changed(), which signals a loop event; flush() then passes the graph on.
 * forget() drops the records and the proxy when a global goes. setDefault(), setNodeMetadata() and
 * destroyGlobal() only send requests; m_graph follows when the daemon's events come back.
 */
#include "platform/hal/pipewire/GraphWatcher.h"

#include "platform/hal/pipewire/GraphRules.h"

#include <cstring>
#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/param/latency-utils.h>

namespace hal::pipewire {

namespace {

enum class Kind { node, client, device, metadata };

// Copies the strings, so the result stays valid after the callback that supplied the dictionary
// returns. A null dictionary gives an empty map.
Properties toProperties(const spa_dict* dict)
{
    Properties props;
    if (!dict)
        return props;
    const spa_dict_item* item;
    spa_dict_for_each(item, dict)
    {
        // A std::string cannot be built from a null pointer, so incomplete items are skipped.
        if (item->key && item->value)
            props[item->key] = item->value;
    }
    return props;
}

NodeState toState(pw_node_state state)
{
    switch (state) {
    case PW_NODE_STATE_ERROR:
        return NodeState::error;
    case PW_NODE_STATE_CREATING:
        return NodeState::creating;
    case PW_NODE_STATE_SUSPENDED:
        return NodeState::suspended;
    case PW_NODE_STATE_IDLE:
        return NodeState::idle;
    case PW_NODE_STATE_RUNNING:
        return NodeState::running;
    }
    // Reached by a state value outside the listed ones, such as one added by a later daemon.
    return NodeState::unknown;
}

void removeHook(spa_hook& hook)
{
    // Removing twice would unlink twice: a removed hook is zeroed.
    spa_hook_remove(&hook);
    spa_zero(hook);
}

} // namespace

/// One object this process bound to follow its info: a node, client, device or metadata.
struct GraphWatcher::Bound {
    GraphWatcher* owner = nullptr;
    std::uint32_t id = 0;
    Kind kind = Kind::node;
    std::string metadataName;
    pw_proxy* proxy = nullptr;
    spa_hook objectHook {};
    spa_hook proxyHook {};

    ~Bound()
    {
        // The hooks go first: pw_proxy_destroy() emits a destroy event, and a hook still attached
        // would run proxyDestroy() on an object already being torn down. Hooks that were never
        // attached are still zeroed, as when bind() gives up early.
        removeHook(objectHook);
        removeHook(proxyHook);
        if (proxy)
            pw_proxy_destroy(proxy);
    }
};

struct GraphWatcher::RegistryHook {
    spa_hook hook {};
    ~RegistryHook() { removeHook(hook); }
};

// The C callbacks, all on the loop thread.
struct WatcherEvents {
    static void global(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t version,
        const spa_dict* props)
    {
        static_cast<GraphWatcher*>(data)->bind(id, type, version, toProperties(props));
    }

    static void globalRemove(void* data, std::uint32_t id) { static_cast<GraphWatcher*>(data)->forget(id); }

    static void nodeInfo(void* data, const pw_node_info* info)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        NodeRecord& node = bound->owner->m_graph.nodes[bound->id];
        // The daemon marks what an info event changed. Without this bit the properties are not
        // news, and the ones already stored are kept.
        if (info->change_mask & PW_NODE_CHANGE_MASK_PROPS)
            node.props = toProperties(info->props);
        node.state = toState(info->state);
        node.inputPorts = info->n_input_ports;
        node.outputPorts = info->n_output_ports;
        node.hasInfo = true;
        bound->owner->changed();
    }

    static void nodeParam(
        void* data, int, std::uint32_t id, std::uint32_t, std::uint32_t, const spa_pod* param)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        spa_latency_info info;
        // Params of other kinds and pods that do not parse leave the last known latency in place.
        if (id != SPA_PARAM_Latency || !param || spa_latency_parse(param, &info) < 0)
            return;
        NodeRecord& node = bound->owner->m_graph.nodes[bound->id];
        // The minimum of each range is kept, in the three units that latencyFrames() later adds
        // together.
        const ReportedLatency latency { info.min_quantum, info.min_rate, info.min_ns };
        (info.direction == SPA_DIRECTION_INPUT ? node.inputLatency : node.outputLatency) = latency;
        bound->owner->changed();
    }

    static void clientInfo(void* data, const pw_client_info* info)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        if (info->change_mask & PW_CLIENT_CHANGE_MASK_PROPS) {
            bound->owner->m_graph.clients[bound->id] = toProperties(info->props);
            bound->owner->changed();
        }
    }

    static void deviceInfo(void* data, const pw_device_info* info)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        if (info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS) {
            bound->owner->m_graph.devices[bound->id] = toProperties(info->props);
            bound->owner->changed();
        }
    }

    // A null key means that all properties of the subject were cleared, and a null value that this
    // one key was removed. Subject PW_ID_CORE carries graph-wide entries; any other subject is the
    // id of the object the entry is about.
    static int metadataProperty(
        void* data, std::uint32_t subject, const char* key, const char*, const char* value)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        GraphWatcher& owner = *bound->owner;
        if (subject != PW_ID_CORE) {
            if (bound->metadataName != "default")
                return 0;
            const std::string name = key ? key : "";
            // A cleared subject loses its target as well, so a null key takes the erase path
            // below.
            if (!key || name == "target.object") {
                if (value && key)
                    owner.m_graph.targets[subject] = value;
                else
                    owner.m_graph.targets.erase(subject);
                owner.changed();
            }
            return 0;
        }
        if (bound->metadataName == "settings") {
            owner.settingsChanged(key ? key : "", value);
            return 0;
        }
        const std::string name = key ? key : "";
        // A removed default becomes an empty name, which Graph reads as "none". With a null key
        // both defaults are emptied.
        const std::string node = value ? defaultNodeName(value) : std::string();
        if (!key || name == "default.audio.sink")
            owner.m_graph.defaultSink = node;
        if (!key || name == "default.audio.source")
            owner.m_graph.defaultSource = node;
        owner.changed();
        return 0;
    }

    static void proxyRemoved(void* data)
    {
        // The daemon dropped the object before its global went; the global removal follows.
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        // Destroying the proxy emits its destroy event, so proxyDestroy() runs within this call
        // and clears the pointer. The Bound itself stays in m_bound until forget() erases it.
        pw_proxy_destroy(bound->proxy);
    }

    static void proxyDestroy(void* data)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        removeHook(bound->objectHook);
        removeHook(bound->proxyHook);
        // The null pointer keeps ~Bound() from destroying the proxy a second time, and makes
        // setDefault() and setNodeMetadata() return false.
        bound->proxy = nullptr;
    }

    static void flush(void* data, std::uint64_t)
    {
        auto* watcher = static_cast<GraphWatcher*>(data);
        if (watcher->m_onChanged)
            watcher->m_onChanged(watcher->m_graph);
    }
};

namespace {

// This and the builders below start from a zeroed table, so events without a handler stay null and
// are skipped by PipeWire. The version tells the library which members the table has.
pw_registry_events registryEvents()
{
    pw_registry_events events {};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global = WatcherEvents::global;
    events.global_remove = WatcherEvents::globalRemove;
    return events;
}

pw_node_events nodeEvents()
{
    pw_node_events events {};
    events.version = PW_VERSION_NODE_EVENTS;
    events.info = WatcherEvents::nodeInfo;
    events.param = WatcherEvents::nodeParam;
    return events;
}

pw_client_events clientEvents()
{
    pw_client_events events {};
    events.version = PW_VERSION_CLIENT_EVENTS;
    events.info = WatcherEvents::clientInfo;
    return events;
}

pw_device_events deviceEvents()
{
    pw_device_events events {};
    events.version = PW_VERSION_DEVICE_EVENTS;
    events.info = WatcherEvents::deviceInfo;
    return events;
}

pw_metadata_events metadataEvents()
{
    pw_metadata_events events {};
    events.version = PW_VERSION_METADATA_EVENTS;
    events.property = WatcherEvents::metadataProperty;
    return events;
}

pw_proxy_events proxyEvents()
{
    pw_proxy_events events {};
    events.version = PW_VERSION_PROXY_EVENTS;
    events.removed = WatcherEvents::proxyRemoved;
    events.destroy = WatcherEvents::proxyDestroy;
    return events;
}

// A listener keeps a pointer to its table instead of a copy, so the tables live at namespace scope
// and outlast every watcher.
const pw_registry_events kRegistryEvents = registryEvents();
const pw_node_events kNodeEvents = nodeEvents();
const pw_client_events kClientEvents = clientEvents();
const pw_device_events kDeviceEvents = deviceEvents();
const pw_metadata_events kMetadataEvents = metadataEvents();
const pw_proxy_events kProxyEvents = proxyEvents();

} // namespace

GraphWatcher::GraphWatcher(pw_core* core, pw_loop* loop, ChangedHandler changed)
    : m_core(core)
    , m_loop(loop)
    , m_onChanged(std::move(changed))
    , m_registryHook(std::make_unique<RegistryHook>())
{
    // Created before the registry listener, because every handled global ends in changed(), which
    // signals this event.
    m_flush = pw_loop_add_event(m_loop, WatcherEvents::flush, this);
    m_registry = pw_core_get_registry(m_core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(m_registry, &m_registryHook->hook, &kRegistryEvents, this);
}

GraphWatcher::~GraphWatcher()
{
    // The bound proxies go first, then the registry hook, then the registry they came from. The
    // event source is last, since changed() signals it. The core and the loop must still exist
    // while this runs.
    m_bound.clear();
    m_registryHook.reset();
    if (m_registry)
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(m_registry));
    if (m_flush)
        pw_loop_destroy_source(m_loop, m_flush);
}

// Does no work in the calling callback: the loop runs flush() later, so the handler sees m_graph
// after the current callback has finished its update.
void GraphWatcher::changed()
{
    // Coalesced: a burst of events makes one rebuild.
    pw_loop_signal_event(m_loop, m_flush);
}

namespace {

// A device's latency is a param of its node, heard only once subscribed to.
void subscribeLatency(pw_proxy* node, const Properties& props)
{
    // Streams are not subscribed, so inputLatency and outputLatency remain empty for them.
    const NodeRole role = roleOf(props);
    if (role == NodeRole::outputDevice || role == NodeRole::inputDevice) {
        std::uint32_t ids[] = { SPA_PARAM_Latency };
        pw_node_subscribe_params(reinterpret_cast<pw_node*>(node), ids, 1);
    }
}

} // namespace

// Ports and links are complete as announced and need no proxy. Nodes with a role, clients and
// devices are recorded at once and then bound, so that later info can replace what the registry
// said.
void GraphWatcher::bind(std::uint32_t id, const char* type, std::uint32_t, const Properties& props)
{
    if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
        m_graph.ports[id] = portRecord(props);
        changed();
        return;
    }
    if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
        m_graph.links[id] = linkRecord(props);
        changed();
        return;
    }

    // Allocated on the heap because the listeners below are given its address, which must stay the
    // same when ownership moves into m_bound.
    auto bound = std::make_unique<Bound>();
    bound->owner = this;
    bound->id = id;
    const void* events = nullptr;
    std::uint32_t version = 0;
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        const NodeRole role = roleOf(props);
        // Nodes of other media (video, MIDI) and the drivers: only their names are of interest.
        if (role == NodeRole::none) {
            m_graph.otherNodes[id] = props;
            changed();
            return;
        }
        bound->kind = Kind::node;
        events = &kNodeEvents;
        version = PW_VERSION_NODE;
        // These properties serve until nodeInfo() delivers the fuller set; hasInfo stays false
        // until then.
        m_graph.nodes[id].props = props;
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Client) == 0) {
        bound->kind = Kind::client;
        events = &kClientEvents;
        version = PW_VERSION_CLIENT;
        m_graph.clients[id] = props;
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Device) == 0) {
        bound->kind = Kind::device;
        events = &kDeviceEvents;
        version = PW_VERSION_DEVICE;
        m_graph.devices[id] = props;
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0) {
        bound->metadataName = valueOf(props, "metadata.name");
        // Other metadata objects are not followed; returning here frees the unused Bound.
        if (bound->metadataName != "default" && bound->metadataName != "settings")
            return;
        bound->kind = Kind::metadata;
        events = &kMetadataEvents;
        version = PW_VERSION_METADATA;
    } else {
        return;
    }

    bound->proxy = static_cast<pw_proxy*>(pw_registry_bind(m_registry, id, type, version, 0));
    // Without a proxy the record made above stays, holding just the registry's properties.
    if (!bound->proxy)
        return;
    pw_proxy_add_object_listener(bound->proxy, &bound->objectHook, events, bound.get());
    pw_proxy_add_listener(bound->proxy, &bound->proxyHook, &kProxyEvents, bound.get());
    if (bound->kind == Kind::node)
        subscribeLatency(bound->proxy, props);
    // A borrowed pointer to an object m_bound owns; forget() clears it before erasing that object.
    if (bound->kind == Kind::metadata && bound->metadataName == "default")
        m_defaultMetadata = bound.get();
    m_bound[id] = std::move(bound);
}

void GraphWatcher::forget(std::uint32_t id)
{
    if (const auto found = m_bound.find(id); found != m_bound.end()) {
        // Defaults and targets were read from this metadata object, so they lose their meaning
        // with it. Comparing pointers leaves them alone when some other object goes.
        if (found->second.get() == m_defaultMetadata) {
            m_defaultMetadata = nullptr;
            m_graph.defaultSink.clear();
            m_graph.defaultSource.clear();
            m_graph.targets.clear();
        }
        m_bound.erase(found);
    }
    // Ids can be reused by the daemon, and a leftover target would then be attributed to a new
    // stream.
    m_graph.targets.erase(id);
    // Added with + instead of joined with ||, which would stop at the first hit and skip the
    // remaining erasures. An id that was never recorded gives 0 and causes no rebuild.
    const bool known = m_graph.nodes.erase(id) + m_graph.ports.erase(id) + m_graph.links.erase(id)
        + m_graph.clients.erase(id) + m_graph.devices.erase(id) + m_graph.otherNodes.erase(id);
    if (known)
        changed();
}

// An empty key stands for "everything cleared" and a null value for "this key removed". The clock
// is then worked out again from all remaining settings, so removing clock.force-quantum brings
// clock.quantum back.
void GraphWatcher::settingsChanged(const std::string& key, const char* value)
{
    if (key.empty()) {
        m_settings.clear();
    } else if (value) {
        // Text that is no positive number, "0" included, is stored as 0, which
        // applyClockSettings() treats as not set.
        m_settings[key] = positiveNumber(value).value_or(0);
    } else {
        m_settings.erase(key);
    }
    applyClockSettings(m_settings, m_graph);
    changed();
}

// True means the request was handed to PipeWire, not that the default has changed. False also
// covers the time before the "default" metadata is bound and after it is gone.
bool GraphWatcher::setDefault(const std::string& key, const std::string& value)
{
    if (!m_defaultMetadata || !m_defaultMetadata->proxy)
        return false;
    auto* metadata = reinterpret_cast<pw_metadata*>(m_defaultMetadata->proxy);
    return pw_metadata_set_property(metadata, PW_ID_CORE, key.c_str(), "Spa:String:JSON", value.c_str()) >= 0;
}

} // namespace hal::pipewire

namespace hal::pipewire {

bool GraphWatcher::setNodeMetadata(std::uint32_t node, const std::string& key, const char* value)
{
    if (!m_defaultMetadata || !m_defaultMetadata->proxy)
        return false;
    auto* metadata = reinterpret_cast<pw_metadata*>(m_defaultMetadata->proxy);
    // A null value asks for the key to be removed, and the type is then null as well. The entry
    // goes to `node` as its subject and returns through metadataProperty().
    return pw_metadata_set_property(metadata, node, key.c_str(), value ? "Spa:String" : nullptr, value) >= 0;
}

// Leaves m_graph untouched; the records go once the daemon announces the removal and forget()
// runs.
void GraphWatcher::destroyGlobal(std::uint32_t id)
{
    if (m_registry)
        pw_registry_destroy(m_registry, id);
}

} // namespace hal::pipewire
