/*
 * Reads plug-in descriptions through lilv and turns them into plain PluginFacts. open or
 * openBundle creates a lilv world, loads it, and then builds Nodes, the set of URI nodes that the
 * queries compare against. The lookups lock the world's mutex, since lilv loads plug-in data on
 * demand even for a read, and leave the translation to Nodes::plugin, which calls port for each
 * port index. The LilvPlugin pointers handed out belong to the world and are valid only while it
 * lives.
 */
#include "platform/au/lv2/Lv2World.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>

namespace au::lv2 {

namespace {

constexpr const char* kDoapName = "http://usefulinc.com/ns/doap#name";
// Not in lv2 1.18's headers.
constexpr const char* kIsSideChain = LV2_CORE_PREFIX "isSideChain";

// Frees a lilv node or collection when it leaves scope.
template <typename T, void (*Free)(T*)> struct Owned {
    // May be null: lilv returns null for data a plug-in does not state, so users test the wrapper
    // before reading value.
    T* value;
    explicit Owned(T* v)
        : value(v)
    {
    }
    ~Owned()
    {
        if (value)
            Free(value);
    }
    // A copy would free the same node twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};
using OwnedNode = Owned<LilvNode, lilv_node_free>;
using OwnedNodes = Owned<LilvNodes, lilv_nodes_free>;
using OwnedScalePoints = Owned<LilvScalePoints, lilv_scale_points_free>;

// Gives an empty text for a null or blank node, so callers can pass a lilv result straight in. The
// node stays the caller's to free.
std::string text(const LilvNode* node)
{
    return node && (lilv_node_is_string(node) || lilv_node_is_uri(node) || lilv_node_is_literal(node))
        ? std::string(lilv_node_as_string(node))
        : std::string();
}

// Only a node typed as an integer is read; a decimal such as 2.0 gives the fallback, as does null.
int integerValue(const LilvNode* node, int fallback)
{
    return node && lilv_node_is_int(node) ? lilv_node_as_int(node) : fallback;
}

} // namespace

// The URIs the reading asks about, made once per world.
struct World::Nodes {
    // Borrowed, not freed here. It stays the first member because members are initialised in
    // declaration order and uri() needs it for the nodes below.
    LilvWorld* world;
    LilvNode* audioPort;
    LilvNode* controlPort;
    LilvNode* atomPort;
    LilvNode* cvPort;
    LilvNode* inputPort;
    LilvNode* connectionOptional;
    LilvNode* integer;
    LilvNode* toggled;
    LilvNode* enumeration;
    LilvNode* sampleRate;
    LilvNode* logarithmic;
    LilvNode* unit;
    LilvNode* minimumSize;
    LilvNode* stateInterface;
    LilvNode* minorVersion;
    LilvNode* microVersion;
    LilvNode* doapName;
    LilvNode* isSideChain;
    LilvNode* group;
    LilvNode* sideChainOf;

    explicit Nodes(LilvWorld* w)
        : world(w)
        , audioPort(uri(LV2_CORE__AudioPort))
        , controlPort(uri(LV2_CORE__ControlPort))
        , atomPort(uri(LV2_ATOM__AtomPort))
        , cvPort(uri(LV2_CORE__CVPort))
        , inputPort(uri(LV2_CORE__InputPort))
        , connectionOptional(uri(LV2_CORE__connectionOptional))
        , integer(uri(LV2_CORE__integer))
        , toggled(uri(LV2_CORE__toggled))
        , enumeration(uri(LV2_CORE__enumeration))
        , sampleRate(uri(LV2_CORE__sampleRate))
        , logarithmic(uri(LV2_PORT_PROPS__logarithmic))
        , unit(uri(LV2_UNITS__unit))
        , minimumSize(uri(LV2_RESIZE_PORT__minimumSize))
        , stateInterface(uri(LV2_STATE__interface))
        , minorVersion(uri(LV2_CORE__minorVersion))
        , microVersion(uri(LV2_CORE__microVersion))
        , doapName(uri(kDoapName))
        , isSideChain(uri(kIsSideChain))
        , group(uri(LV2_PORT_GROUPS__group))
        , sideChainOf(uri(LV2_PORT_GROUPS__sideChainOf))
    {
    }
    // A node added to the fields has to be added to this list too, or it leaks.
    ~Nodes()
    {
        for (LilvNode* node : { audioPort, controlPort, atomPort, cvPort, inputPort, connectionOptional,
                 integer, toggled, enumeration, sampleRate, logarithmic, unit, minimumSize, stateInterface,
                 minorVersion, microVersion, doapName, isSideChain, group, sideChainOf })
            lilv_node_free(node);
    }
    Nodes(const Nodes&) = delete;
    Nodes& operator=(const Nodes&) = delete;

    // The caller owns the new node.
    LilvNode* uri(const char* text) const { return lilv_new_uri(world, text); }

    ParameterUnit unitOf(const LilvPlugin* plugin, const LilvPort* port) const
    {
        // A unit the plug-in describes itself in a blank node gives an empty name here, and so
        // ends as generic, like any unit not listed below.
        const OwnedNode found(lilv_port_get(plugin, port, unit));
        const std::string name = found ? text(found.value) : std::string();
        if (name == LV2_UNITS__db)
            return ParameterUnit::decibels;
        if (name == LV2_UNITS__hz)
            return ParameterUnit::hertz;
        if (name == LV2_UNITS__ms)
            return ParameterUnit::milliseconds;
        if (name == LV2_UNITS__pc)
            return ParameterUnit::percent;
        return ParameterUnit::generic;
    }

    bool portIsSideChain(const LilvPlugin* plugin, const LilvPort* port) const
    {
        if (lilv_port_has_property(plugin, port, isSideChain))
            return true;
        // The second way to mark a side chain: the port belongs to a group that is declared the
        // side chain of another. The null object matches whichever group that is.
        const OwnedNode inGroup(lilv_port_get(plugin, port, group));
        return inGroup && lilv_world_ask(world, inGroup.value, sideChainOf, nullptr);
    }

    // The range values are passed in because lilv reads them for the whole plug-in in one call.
    // The index must be below the plug-in's port count.
    PortFacts port(
        const LilvPlugin* plugin, std::uint32_t index, float minimum, float maximum, float defaultValue) const
    {
        const LilvPort* p = lilv_plugin_get_port_by_index(plugin, index);
        PortFacts facts;
        facts.index = index;
        facts.isInput = lilv_port_is_a(plugin, p, inputPort);
        // The first matching class wins, so the order decides for a port that declares several. A
        // port matching none keeps the kind PortFacts starts with.
        if (lilv_port_is_a(plugin, p, audioPort))
            facts.kind = PortKind::audio;
        else if (lilv_port_is_a(plugin, p, controlPort))
            facts.kind = PortKind::control;
        else if (lilv_port_is_a(plugin, p, atomPort))
            facts.kind = PortKind::atom;
        else if (lilv_port_is_a(plugin, p, cvPort))
            facts.kind = PortKind::cv;
        facts.isOptional = lilv_port_has_property(plugin, p, connectionOptional);
        // Only audio inputs are asked, so a control or CV port in a side-chain group is not
        // marked.
        facts.isSideChain = facts.kind == PortKind::audio && facts.isInput && portIsSideChain(plugin, p);
        // The symbol belongs to the port and must not be freed, unlike the name below, which lilv
        // allocates for the caller.
        facts.symbol = text(lilv_port_get_symbol(plugin, p));
        const OwnedNode name(lilv_port_get_name(plugin, p));
        facts.name = name ? text(name.value) : facts.symbol;
        // Stored as stated: for a port with isSampleRate set, the bounds are multiples of the
        // sample rate and still have to be scaled by the reader.
        facts.minimum = minimum;
        facts.maximum = maximum;
        facts.defaultValue = defaultValue;
        facts.isInteger = lilv_port_has_property(plugin, p, integer);
        facts.isToggled = lilv_port_has_property(plugin, p, toggled);
        facts.isEnumeration = lilv_port_has_property(plugin, p, enumeration);
        facts.isSampleRate = lilv_port_has_property(plugin, p, sampleRate);
        facts.isLogarithmic = lilv_port_has_property(plugin, p, logarithmic);
        // A toggle is boolean even if the port also states a unit.
        facts.unit = facts.isToggled ? ParameterUnit::boolean : unitOf(plugin, p);
        const OwnedNode size(lilv_port_get(plugin, p, minimumSize));
        // Clamped before the cast: a stated -1 would otherwise become 4294967295 bytes. A missing
        // size gives 0.
        facts.minimumSize = std::uint32_t(std::max(0, integerValue(size.value, 0)));
        const OwnedScalePoints points(lilv_port_get_scale_points(plugin, p));
        if (points) {
            LILV_FOREACH(scale_points, i, points.value)
            {
                const LilvScalePoint* point = lilv_scale_points_get(points.value, i);
                const LilvNode* value = lilv_scale_point_get_value(point);
                // Points without a numeric value are skipped, as they could be neither sorted nor
                // set on the port.
                if (value && (lilv_node_is_float(value) || lilv_node_is_int(value)))
                    facts.scalePoints.push_back(
                        { lilv_node_as_float(value), text(lilv_scale_point_get_label(point)) });
            }
            // lilv promises no order for the points, so they are sorted from the lowest value up.
            std::sort(facts.scalePoints.begin(), facts.scalePoints.end(),
                [](const auto& a, const auto& b) { return a.value < b.value; });
        }
        return facts;
    }

    // Tries the author's name, then the name of the project the plug-in belongs to. An empty name
    // counts as missing, so the result is never empty.
    std::string maker(const LilvPlugin* plugin) const
    {
        const OwnedNode author(lilv_plugin_get_author_name(plugin));
        if (author && !text(author.value).empty())
            return text(author.value);
        const OwnedNode project(lilv_plugin_get_project(plugin));
        if (project) {
            const OwnedNode name(lilv_world_get(world, project.value, doapName, nullptr));
            if (name && !text(name.value).empty())
                return text(name.value);
        }
        return "Unknown";
    }

    PluginFacts plugin(const LilvPlugin* plugin) const
    {
        PluginFacts facts;
        facts.uri = text(lilv_plugin_get_uri(plugin));
        const OwnedNode name(lilv_plugin_get_name(plugin));
        facts.name = name ? text(name.value) : facts.uri;
        facts.maker = maker(plugin);
        const OwnedNodes minor(lilv_plugin_get_value(plugin, minorVersion));
        const OwnedNodes micro(lilv_plugin_get_value(plugin, microVersion));
        // With neither number stated, both version fields keep their defaults; with only one, the
        // other counts as 0.
        if (minor || micro) {
            const int minorNumber
                = minor ? std::max(0, integerValue(lilv_nodes_get_first(minor.value), 0)) : 0;
            const int microNumber
                = micro ? std::max(0, integerValue(lilv_nodes_get_first(micro.value), 0)) : 0;
            facts.version = std::to_string(minorNumber) + "." + std::to_string(microNumber);
            // Minor sits above the low 8 bits, which hold micro, so a higher minor outweighs any
            // micro. Minor 2 and micro 6 give "2.6" and 2 * 256 + 6 = 518.
            facts.versionNumber
                = (std::uint32_t(minorNumber & 0xffff) << 8) | std::uint32_t(microNumber & 0xff);
        }
        const std::uint32_t count = lilv_plugin_get_num_ports(plugin);
        std::vector<float> minimums(count), maximums(count), defaults(count);
        // lilv writes one value per port into each array, so all three need the full port count.
        // Where a port states no value it writes NaN, which passes on into the facts.
        lilv_plugin_get_port_ranges_float(plugin, minimums.data(), maximums.data(), defaults.data());
        for (std::uint32_t i = 0; i < count; ++i)
            facts.ports.push_back(port(plugin, i, minimums[i], maximums[i], defaults[i]));
        if (lilv_plugin_has_latency(plugin)) {
            const std::uint32_t latency = lilv_plugin_get_latency_port_index(plugin);
            // lilv gives the largest 32-bit number when it finds no latency port; the test keeps
            // that from being used as an index.
            if (latency < count)
                facts.ports[latency].reportsLatency = true;
        }
        const OwnedNodes required(lilv_plugin_get_required_features(plugin));
        if (required) {
            LILV_FOREACH(nodes, i, required.value)
            facts.requiredFeatures.push_back(text(lilv_nodes_get(required.value, i)));
        }
        facts.hasStateInterface = lilv_plugin_has_extension_data(plugin, stateInterface);
        if (const LilvNode* library = lilv_plugin_get_library_uri(plugin)) {
            // Null for a URI that is not a file's, which leaves libraryPath empty. The parsed path
            // is lilv's allocation and goes back through lilv_free.
            if (char* path = lilv_file_uri_parse(lilv_node_as_uri(library), nullptr)) {
                facts.libraryPath = path;
                lilv_free(path);
            }
        }
        // With an error code passed, a path that cannot be looked up counts as missing instead of
        // throwing out of the scan.
        std::error_code error;
        facts.libraryExists
            = !facts.libraryPath.empty() && std::filesystem::is_regular_file(facts.libraryPath, error);
        return facts;
    }
};

World::World() = default;

World::~World()
{
    // The nodes go first, while their world is still alive. Left to the member's own destructor,
    // they would be freed after lilv_world_free.
    m_nodes.reset();
    lilv_world_free(m_world);
}

std::shared_ptr<World> World::open(const std::optional<std::string>& path)
{
    std::shared_ptr<World> world(new World);
    world->m_world = lilv_world_new();
    if (path) {
        LilvNode* value = lilv_new_string(world->m_world, path->c_str());
        // Has to come before loading, which is when lilv reads the search path. Without a path
        // given, lilv uses LV2_PATH or its built-in default.
        lilv_world_set_option(world->m_world, LILV_OPTION_LV2_PATH, value);
        lilv_node_free(value);
    }
    lilv_world_load_all(world->m_world);
    world->m_nodes = std::make_unique<Nodes>(world->m_world);
    return world;
}

std::shared_ptr<World> World::openBundle(const std::string& folder)
{
    std::shared_ptr<World> world(new World);
    world->m_world = lilv_world_new();
    // lilv expects a bundle URI to end in a slash, so "/x/a.lv2" is passed as "/x/a.lv2/". Only
    // this bundle is loaded; the search path is not scanned.
    LilvNode* bundle = lilv_new_file_uri(world->m_world, nullptr, (folder + "/").c_str());
    lilv_world_load_bundle(world->m_world, bundle);
    lilv_node_free(bundle);
    world->m_nodes = std::make_unique<Nodes>(world->m_world);
    return world;
}

// None when the world holds no plug-in of that URI. The facts in the entry are a copy, while its
// plug-in pointer stays the world's.
std::optional<World::Entry> World::find(const std::string& uri) const
{
    std::lock_guard lock(m_mutex);
    const OwnedNode wanted(lilv_new_uri(m_world, uri.c_str()));
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(m_world), wanted.value);
    if (!plugin)
        return std::nullopt;
    return Entry { plugin, m_nodes->plugin(plugin) };
}

// Collects only the pointers and reads no facts, so a caller can go through the plug-ins one at a
// time with uriOf, dataFiles and facts.
std::vector<const LilvPlugin*> World::handles() const
{
    std::lock_guard lock(m_mutex);
    std::vector<const LilvPlugin*> found;
    const LilvPlugins* all = lilv_world_get_all_plugins(m_world);
    LILV_FOREACH(plugins, i, all)
    found.push_back(lilv_plugins_get(all, i));
    return found;
}

std::string World::uriOf(const LilvPlugin* plugin) const
{
    std::lock_guard lock(m_mutex);
    return text(lilv_plugin_get_uri(plugin));
}

std::vector<std::string> World::dataFiles(const LilvPlugin* plugin) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> files;
    // The collection belongs to the plug-in and must not be freed here.
    const LilvNodes* uris = lilv_plugin_get_data_uris(plugin);
    LILV_FOREACH(nodes, i, uris)
    {
        const LilvNode* uri = lilv_nodes_get(uris, i);
        // Data URIs that do not name a local file give null and are left out, so the result can be
        // shorter than lilv's list.
        if (char* path
            = lilv_node_is_uri(uri) ? lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr) : nullptr) {
            files.emplace_back(path);
            lilv_free(path);
        }
    }
    return files;
}

// The plug-in must come from this same world, whose nodes and lock are used for the reading.
PluginFacts World::facts(const LilvPlugin* plugin) const
{
    std::lock_guard lock(m_mutex);
    return m_nodes->plugin(plugin);
}

std::vector<World::Entry> World::plugins() const
{
    // Held for the whole scan, so other lookups on this world wait until the last plug-in has been
    // read.
    std::lock_guard lock(m_mutex);
    std::vector<Entry> entries;
    const LilvPlugins* all = lilv_world_get_all_plugins(m_world);
    LILV_FOREACH(plugins, i, all)
    {
        const LilvPlugin* plugin = lilv_plugins_get(all, i);
        entries.push_back({ plugin, m_nodes->plugin(plugin) });
    }
    return entries;
}

} // namespace au::lv2
