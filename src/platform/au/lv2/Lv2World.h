#pragma once

#include "platform/au/lv2/Lv2PluginFacts.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using LilvWorld = struct LilvWorldImpl;
using LilvPlugin = struct LilvPluginImpl;
using LilvNode = struct LilvNodeImpl;

namespace au::lv2 {

// One reading of the installed LV2 bundles (lilv's world). lilv is not thread-safe, so every call
// into a world, or into a plug-in or state that came from it, holds `mutex()`; nothing here runs on
// the render thread. Units hold their world, so it outlives every instance made from it.
class World {
public:
    // One installed plug-in as read: lilv's handle (valid while the world lives) and its facts.
    struct Entry {
        const LilvPlugin* plugin = nullptr;
        PluginFacts facts;
    };

    // Any thread but the render thread. Reads the manifests of every bundle on `path` (a
    // colon-separated folder list) or, without one, on the standard path: LV2_PATH when set,
    // else the user's ~/.lv2 and the system's folders; a plug-in's own data is read when first
    // asked about.
    static std::shared_ptr<World> open(const std::optional<std::string>& path = std::nullopt);
    // A world of one bundle (its folder), for reading its plug-ins' facts and letting it go.
    static std::shared_ptr<World> openBundle(const std::string& folder);

    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    std::mutex& mutex() const { return m_mutex; }
    LilvWorld* lilv() const { return m_world; }

    // Every plug-in the world holds, in lilv's order (by URI). Takes the lock.
    std::vector<Entry> plugins() const;
    // The plug-in `uri` names, read; none when the world holds no such plug-in. Takes the lock.
    std::optional<Entry> find(const std::string& uri) const;

    // Reading one plug-in at a time (a bundle's world). Each takes the lock.
    std::vector<const LilvPlugin*> handles() const;
    std::string uriOf(const LilvPlugin* plugin) const;
    // The local files its data is read from (its manifest first), before any is read.
    std::vector<std::string> dataFiles(const LilvPlugin* plugin) const;
    PluginFacts facts(const LilvPlugin* plugin) const;

private:
    struct Nodes;
    World();

    mutable std::mutex m_mutex;
    LilvWorld* m_world = nullptr;
    std::unique_ptr<Nodes> m_nodes;
};

} // namespace au::lv2
