/*
 * Turns bundles on disk into a sorted list of components and makes units from them on request. A
 * scan compares folder stamps with the bundles it holds, reads those that differ, drops those that
 * are gone, and builds a new list only when the bundles or the known library failures changed.
 * Making a unit takes a separate path: it goes through the shared Instances, whose world a scan
 * discards on a change and the next request opens again. The scan mutex covers the bundles and the
 * list, while Instances and the log each have their own lock.
 */
#include "platform/au/lv2/Lv2Source.h"

#include "platform/au/lv2/Lv2Bundles.h"
#include "platform/au/lv2/Lv2Identity.h"
#include "platform/au/lv2/Lv2LibraryFailures.h"
#include "platform/au/lv2/Lv2Plugin.h"
#include "platform/au/lv2/Lv2TurtleCheck.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "platform/au/lv2/Lv2Usability.h"
#include "platform/au/lv2/Lv2World.h"

#include <algorithm>
#include <malloc.h>

namespace au::lv2 {

// What the list needs of a plug-in; the rest of its facts are read again when one is made.
struct Source::Listing {
    std::string uri;
    std::string name;
    std::string maker;
    std::string version;
    std::string libraryPath;
    // Set when at least one audio input is a side-chain: 3 audio inputs with 1 side-chain compare
    // as 3 > 2.
    bool hasSilentSideChain = false;
    // Why it cannot be hosted, if so.
    std::optional<std::string> refusal;

    explicit Listing(const PluginFacts& facts)
        : uri(facts.uri)
        , name(facts.name)
        , maker(facts.maker)
        , version(facts.version)
        , libraryPath(facts.libraryPath)
        , hasSilentSideChain(facts.count(PortKind::audio, true) > facts.mainAudioInputs())
        , refusal(lv2::refusal(facts))
    {
    }
};

// One bundle as last read: its stamp then and its plug-ins.
struct Source::Bundle {
    std::uint64_t stamp = 0;
    std::vector<Listing> plugins;
};

// The world plug-ins are made from: read when a plug-in is first made after a scan found a
// change, and kept by the catalogue until the next change (units keep theirs).
struct Source::Instances {
    std::string path;
    std::mutex mutex;
    std::uint64_t generation = 0;
    std::shared_ptr<World> world;
    std::uint64_t worldGeneration = 0;

    void scanned(std::string nowPath, bool changed)
    {
        std::lock_guard lock(mutex);
        // The path starts empty, so the first scan with a non-empty path gets past this even when
        // no bundle was read.
        if (nowPath == path && !changed)
            return;
        path = std::move(nowPath);
        ++generation;
        // Let go now: the old one's plug-ins are no longer what is installed.
        world.reset();
    }

    std::shared_ptr<World> current()
    {
        // Held while the world opens, so units requested at the same time share one world, and a
        // scan reporting a change waits for the opening to end.
        std::lock_guard lock(mutex);
        if (!world || worldGeneration != generation) {
            world = World::open(path);
            worldGeneration = generation;
        }
        return world;
    }
};

namespace {

} // namespace

Component Source::component(const Listing& plugin, Component::Instantiator instantiator)
{
    return Component {
        componentDescription(plugin.uri),
        plugin.name,
        plugin.maker,
        plugin.version,
        false,
        false,
        std::move(instantiator),
        kFormat,
        plugin.uri,
        LibraryFailures::shared().reason(plugin.libraryPath),
        plugin.hasSilentSideChain,
    };
}

// The plug-in as installed now, read from the world plug-ins are made from.
std::shared_ptr<Unit> Source::make(Instances& instances, const std::string& uri, const oslog::Logger& logger)
{
    // The Plugin built below holds this world too, so its lilv handle stays valid after a later
    // scan lets the catalogue's reference go.
    const auto world = instances.current();
    auto entry = world->find(uri);
    if (!entry)
        throw Error(kErrorComponentNotFound, "it is no longer installed");
    // Checked again because these facts come from a fresh read and may differ from those the list
    // was made from.
    if (const auto reason = refusal(entry->facts))
        throw Error(kErrorInstanceRefused, *reason);
    return Unit::make(
        std::make_shared<const Plugin>(Plugin { world, entry->plugin, std::move(entry->facts) }), logger);
}

Source::Source(Options options)
    : m_options(std::move(options))
    , m_finder(m_options.watchLimit)
    , m_instances(std::make_shared<Instances>())
{
}

Source::~Source() = default;

void Source::stop()
{
    // Takes no lock, so it need not wait for a running scan, which looks at the flag between
    // plug-ins and after each bundle.
    m_stopped = true;
}

void Source::logOnce(const std::string& key, const std::string& line)
{
    std::lock_guard lock(m_logMutex);
    // The keys contain the reason, so a plug-in or bundle is logged again when its reason changes.
    if (m_logged.insert(key).second)
        m_options.logger.info(line);
}

Source::Bundle Source::read(const std::string& folder)
{
    Bundle bundle;
    const std::string manifest = folder + "/manifest.ttl";
    if (const auto fault = turtleFault(manifest)) {
        logOnce(folder + " " + *fault, "left out the bundle " + folder + ": " + *fault);
        // The empty bundle is still stored with its stamp by listing(), so a faulty manifest is
        // not read again until the stamp differs.
        return bundle;
    }
    const auto world = World::openBundle(folder);
    // Remembers each file's result, with no value meaning no fault, so a data file shared by
    // several plug-ins is checked once. The manifest has already passed above.
    std::map<std::string, std::optional<std::string>> checked { { manifest, std::nullopt } };
    for (const LilvPlugin* plugin : world->handles()) {
        // Leaves the bundle incomplete; listing() tests the flag again after the read and discards
        // it.
        if (m_stopped)
            break;
        std::optional<std::string> fault;
        for (const auto& file : world->dataFiles(plugin)) {
            auto [at, isNew] = checked.try_emplace(file);
            if (isNew)
                at->second = turtleFault(file);
            // Assigns and tests: the first faulty file ends the search and leaves out this
            // plug-in, while the others in the bundle are still considered.
            if ((fault = at->second))
                break;
        }
        if (fault) {
            const std::string uri = world->uriOf(plugin);
            logOnce(uri + " " + *fault, "left out <" + uri + ">: " + *fault);
            continue;
        }
        bundle.plugins.emplace_back(world->facts(plugin));
    }
    return bundle;
}

std::vector<Component> Source::scan()
{
    return *listing();
}

Source::Components Source::listing()
{
    std::lock_guard scanLock(m_scanMutex);
    if (m_stopped)
        return components(m_order);
    const auto folders = searchFolders(m_options.path);
    const auto found = m_finder.find(folders);
    // Read before the list is built: a failure recorded in the meantime leaves the older count in
    // m_failures, so the next scan builds the list again.
    const std::uint64_t failures = LibraryFailures::shared().generation();
    // An empty `found` means the finder has nothing new to report. The last list is then reused
    // unless a library has failed since, in which case it is rebuilt from the stored facts without
    // reading bundles.
    if (!found && m_listed && failures == m_failures)
        return m_listed;
    bool changed = false;
    std::vector<std::string> order;
    for (const auto& onDisk : found ? *found : std::vector<BundleOnDisk> {}) {
        order.push_back(onDisk.folder);
        const auto known = m_bundles.find(onDisk.folder);
        if (known != m_bundles.end() && known->second.stamp == onDisk.stamp)
            continue;
        Bundle bundle = read(onDisk.folder);
        // Returns before the possibly incomplete bundle is stored, with the order from the last
        // whole scan.
        if (m_stopped)
            return components(m_order);
        // This is the stamp found before the read, so if the folder changes during it, a later,
        // different stamp causes another read.
        bundle.stamp = onDisk.stamp;
        m_bundles[onDisk.folder] = std::move(bundle);
        changed = true;
    }
    // Without a new result the loop above saw no folders; keeping the old order stops the erase
    // below from dropping every bundle.
    if (!found)
        order = m_order;
    const std::set<std::string> present(order.begin(), order.end());
    if (std::erase_if(m_bundles, [&present](const auto& entry) { return !present.contains(entry.first); })
        > 0)
        changed = true;
    m_order = std::move(order);
    m_instances->scanned(joinedPath(folders), changed);
    if (changed) {
        // The bundles' worlds are gone: give their memory back rather than keep it for the next.
        malloc_trim(0);
    }
    if (changed || !m_listed || failures != m_failures) {
        m_listed = components(m_order);
        m_failures = failures;
    }
    return m_listed;
}

Source::Components Source::components(const std::vector<std::string>& order)
{
    std::vector<Component> listed;
    // A plug-in found in two bundles is the first one's, as lilv has it.
    std::set<std::string> seen;
    for (const auto& folder : order) {
        const auto bundle = m_bundles.find(folder);
        if (bundle == m_bundles.end())
            continue;
        for (const auto& plugin : bundle->second.plugins) {
            // Marked before the refusal test, so a refused first copy also hides later ones with
            // the same URI.
            if (!seen.insert(plugin.uri).second)
                continue;
            if (plugin.refusal) {
                logOnce(plugin.uri + " " + *plugin.refusal,
                    "left out " + plugin.name + " <" + plugin.uri + ">: " + *plugin.refusal);
                continue;
            }
            // Captures the shared Instances and copies of the URI and logger, not `this` or the
            // listing, so the component can still make units after its bundle is dropped or the
            // Source is destroyed.
            listed.push_back(component(plugin,
                [instances = m_instances, uri = plugin.uri, logger = m_options.logger](
                    const AudioUnit::Completion& completion) {
                    std::shared_ptr<Unit> unit;
                    try {
                        unit = make(*instances, uri, logger);
                    } catch (const Error& error) {
                        completion(nullptr, error);
                        return;
                    }
                    // Outside the try block, so an Error thrown by the completion itself does not
                    // lead to a second call.
                    completion(unit, std::nullopt);
                }));
        }
    }
    // Sorted after duplicates are settled, so folder order decides which copy wins and the URI
    // decides where it is listed.
    std::sort(listed.begin(), listed.end(),
        [](const Component& a, const Component& b) { return a.formatID < b.formatID; });
    return std::make_shared<const std::vector<Component>>(std::move(listed));
}

} // namespace au::lv2
