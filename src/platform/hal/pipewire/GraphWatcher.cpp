#include "platform/hal/pipewire/GraphWatcher.h"

#include "platform/hal/pipewire/GraphRules.h"

#include <cstring>
#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/param/latency-utils.h>

namespace hal::pipewire {

namespace {

enum class Kind { node, client, device, metadata };

Properties toProperties(const spa_dict* dict)
{
    Properties props;
    if (!dict)
        return props;
    const spa_dict_item* item;
    spa_dict_for_each(item, dict)
    {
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
        NodeRecord& node = bound->owner->graph_.nodes[bound->id];
        if (info->change_mask & PW_NODE_CHANGE_MASK_PROPS)
            node.props = toProperties(info->props);
        node.state = toState(info->state);
        node.hasInfo = true;
        bound->owner->changed();
    }

    static void nodeParam(
        void* data, int, std::uint32_t id, std::uint32_t, std::uint32_t, const spa_pod* param)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        spa_latency_info info;
        if (id != SPA_PARAM_Latency || !param || spa_latency_parse(param, &info) < 0)
            return;
        NodeRecord& node = bound->owner->graph_.nodes[bound->id];
        const ReportedLatency latency { info.min_quantum, info.min_rate, info.min_ns };
        (info.direction == SPA_DIRECTION_INPUT ? node.inputLatency : node.outputLatency) = latency;
        bound->owner->changed();
    }

    static void clientInfo(void* data, const pw_client_info* info)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        if (info->change_mask & PW_CLIENT_CHANGE_MASK_PROPS) {
            bound->owner->graph_.clients[bound->id] = toProperties(info->props);
            bound->owner->changed();
        }
    }

    static void deviceInfo(void* data, const pw_device_info* info)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        if (info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS) {
            bound->owner->graph_.devices[bound->id] = toProperties(info->props);
            bound->owner->changed();
        }
    }

    static int metadataProperty(
        void* data, std::uint32_t subject, const char* key, const char*, const char* value)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        GraphWatcher& owner = *bound->owner;
        if (subject != PW_ID_CORE)
            return 0;
        if (bound->metadataName == "settings") {
            owner.settingsChanged(key ? key : "", value);
            return 0;
        }
        const std::string name = key ? key : "";
        const std::string node = value ? defaultNodeName(value) : std::string();
        if (!key || name == "default.audio.sink")
            owner.graph_.defaultSink = node;
        if (!key || name == "default.audio.source")
            owner.graph_.defaultSource = node;
        owner.changed();
        return 0;
    }

    static void proxyRemoved(void* data)
    {
        // The daemon dropped the object before its global went; the global removal follows.
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        pw_proxy_destroy(bound->proxy);
    }

    static void proxyDestroy(void* data)
    {
        auto* bound = static_cast<GraphWatcher::Bound*>(data);
        removeHook(bound->objectHook);
        removeHook(bound->proxyHook);
        bound->proxy = nullptr;
    }

    static void flush(void* data, std::uint64_t)
    {
        auto* watcher = static_cast<GraphWatcher*>(data);
        if (watcher->onChanged_)
            watcher->onChanged_(watcher->graph_);
    }
};

namespace {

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

const pw_registry_events kRegistryEvents = registryEvents();
const pw_node_events kNodeEvents = nodeEvents();
const pw_client_events kClientEvents = clientEvents();
const pw_device_events kDeviceEvents = deviceEvents();
const pw_metadata_events kMetadataEvents = metadataEvents();
const pw_proxy_events kProxyEvents = proxyEvents();

} // namespace

GraphWatcher::GraphWatcher(pw_core* core, pw_loop* loop, ChangedHandler changed)
    : core_(core)
    , loop_(loop)
    , onChanged_(std::move(changed))
    , registryHook_(std::make_unique<RegistryHook>())
{
    flush_ = pw_loop_add_event(loop_, WatcherEvents::flush, this);
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(registry_, &registryHook_->hook, &kRegistryEvents, this);
}

GraphWatcher::~GraphWatcher()
{
    bound_.clear();
    registryHook_.reset();
    if (registry_)
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    if (flush_)
        pw_loop_destroy_source(loop_, flush_);
}

void GraphWatcher::changed()
{
    // Coalesced: a burst of events makes one rebuild.
    pw_loop_signal_event(loop_, flush_);
}

void GraphWatcher::bind(std::uint32_t id, const char* type, std::uint32_t, const Properties& props)
{
    if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
        PortRecord port;
        port.node = positiveNumber(valueOf(props, "node.id")).value_or(0);
        port.input = valueOf(props, "port.direction") == "in";
        port.monitor = isTrue(props, "port.monitor");
        port.index = positiveNumber(valueOf(props, "port.id")).value_or(0);
        port.channel = valueOf(props, "audio.channel");
        graph_.ports[id] = port;
        changed();
        return;
    }
    if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
        LinkRecord link;
        link.outputNode = positiveNumber(valueOf(props, "link.output.node")).value_or(0);
        link.inputNode = positiveNumber(valueOf(props, "link.input.node")).value_or(0);
        graph_.links[id] = link;
        changed();
        return;
    }

    auto bound = std::make_unique<Bound>();
    bound->owner = this;
    bound->id = id;
    const void* events = nullptr;
    std::uint32_t version = 0;
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        const NodeRole role = roleOf(props);
        // Nodes of other media (video, MIDI) and the drivers are of no interest.
        if (role == NodeRole::none)
            return;
        bound->kind = Kind::node;
        events = &kNodeEvents;
        version = PW_VERSION_NODE;
        graph_.nodes[id].props = props;
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Client) == 0) {
        bound->kind = Kind::client;
        events = &kClientEvents;
        version = PW_VERSION_CLIENT;
        graph_.clients[id] = props;
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Device) == 0) {
        bound->kind = Kind::device;
        events = &kDeviceEvents;
        version = PW_VERSION_DEVICE;
        graph_.devices[id] = props;
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0) {
        bound->metadataName = valueOf(props, "metadata.name");
        if (bound->metadataName != "default" && bound->metadataName != "settings")
            return;
        bound->kind = Kind::metadata;
        events = &kMetadataEvents;
        version = PW_VERSION_METADATA;
    } else {
        return;
    }

    bound->proxy = static_cast<pw_proxy*>(pw_registry_bind(registry_, id, type, version, 0));
    if (!bound->proxy)
        return;
    pw_proxy_add_object_listener(bound->proxy, &bound->objectHook, events, bound.get());
    pw_proxy_add_listener(bound->proxy, &bound->proxyHook, &kProxyEvents, bound.get());
    if (bound->kind == Kind::node) {
        const NodeRole role = roleOf(props);
        if (role == NodeRole::outputDevice || role == NodeRole::inputDevice) {
            std::uint32_t ids[] = { SPA_PARAM_Latency };
            pw_node_subscribe_params(reinterpret_cast<pw_node*>(bound->proxy), ids, 1);
        }
    }
    if (bound->kind == Kind::metadata && bound->metadataName == "default")
        defaultMetadata_ = bound.get();
    bound_[id] = std::move(bound);
}

void GraphWatcher::forget(std::uint32_t id)
{
    if (const auto found = bound_.find(id); found != bound_.end()) {
        if (found->second.get() == defaultMetadata_) {
            defaultMetadata_ = nullptr;
            graph_.defaultSink.clear();
            graph_.defaultSource.clear();
        }
        bound_.erase(found);
    }
    const bool known = graph_.nodes.erase(id) + graph_.ports.erase(id) + graph_.links.erase(id)
        + graph_.clients.erase(id) + graph_.devices.erase(id);
    if (known)
        changed();
}

void GraphWatcher::settingsChanged(const std::string& key, const char* value)
{
    if (key.empty()) {
        settings_.clear();
    } else if (value) {
        settings_[key] = positiveNumber(value).value_or(0);
    } else {
        settings_.erase(key);
    }
    const auto setting = [&](const char* name) {
        const auto found = settings_.find(name);
        return found == settings_.end() ? 0u : found->second;
    };
    const std::uint32_t rate
        = setting("clock.force-rate") ? setting("clock.force-rate") : setting("clock.rate");
    const std::uint32_t quantum
        = setting("clock.force-quantum") ? setting("clock.force-quantum") : setting("clock.quantum");
    graph_.clockRate = rate ? double(rate) : 48000.0;
    graph_.quantum = quantum ? quantum : 1024;
    changed();
}

bool GraphWatcher::setDefault(const std::string& key, const std::string& value)
{
    if (!defaultMetadata_ || !defaultMetadata_->proxy)
        return false;
    auto* metadata = reinterpret_cast<pw_metadata*>(defaultMetadata_->proxy);
    return pw_metadata_set_property(metadata, PW_ID_CORE, key.c_str(), "Spa:String:JSON", value.c_str()) >= 0;
}

} // namespace hal::pipewire
