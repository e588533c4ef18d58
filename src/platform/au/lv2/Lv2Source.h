#pragma once

#include "platform/au/Component.h"
#include "platform/au/lv2/Lv2Bundles.h"
#include "platform/oslog/Logger.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace au::lv2 {

class Unit;
class World;

// The installed LV2 effect plug-ins as components: the process's catalogue of them. It keeps the
// facts of every bundle it read, and a scan reads again only the bundles that were added or
// changed on disk since (a bundle removed goes), so a scan that finds nothing changed costs a look
// at the folders, and none at all while their watches saw no change. Each bundle is read in a lilv world of
// its own that goes once its facts are taken: what stays is plain facts. Each usable plug-in becomes an
// effect component whose codes derive from its URI (Lv2Identity), named by the plug-in, made by its
// maintainer (else its project, else "Unknown"), never sandbox-safe (it runs in OLBRIX's process), without an
// editor of its own. A plug-in left out, or a bundle whose Turtle does not read, is logged once, with its
// reason. Plug-ins are made from a world that reads the manifests and, of each plug-in, only what is made; it
// is read again after a scan found a change.
class Source {
public:
    struct Options {
        // A colon-separated folder list; none: the standard LV2 path (LV2_PATH, else ~/.lv2 and
        // the system's folders).
        std::optional<std::string> path;
        // Where refusals, plug-in messages and sample faults are logged.
        oslog::Logger logger;
        // At most this many folders are watched for changes; the rest are looked at on each
        // scan (none: as many as the system allows).
        std::optional<std::size_t> watchLimit = std::nullopt;
    };
    using Components = std::shared_ptr<const std::vector<Component>>;

    explicit Source(Options options);
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Any thread but the render thread, and never the main thread (it may read bundles). One
    // scan at a time. The very list the last scan gave when nothing changed since.
    Components listing();
    // A copy of `listing()`.
    std::vector<Component> scan();

    // The running scan, and every later one, answer at once with what is known: for the end of
    // the process. Any thread.
    void stop();

private:
    struct Listing;
    struct Bundle;
    struct Instances;

    static Component component(const Listing& plugin, Component::Instantiator instantiator);
    static std::shared_ptr<Unit> make(
        Instances& instances, const std::string& uri, const oslog::Logger& logger);
    Bundle read(const std::string& folder);
    void logOnce(const std::string& key, const std::string& line);
    Components components(const std::vector<std::string>& order);

    Options m_options;
    std::mutex m_scanMutex;
    BundleFinder m_finder;
    // The bundles read, by folder, and the order the last whole scan found them in.
    std::map<std::string, Bundle> m_bundles;
    std::vector<std::string> m_order;
    // The last list, and the count of library failures it was made at.
    Components m_listed;
    std::uint64_t m_failures = 0;
    std::mutex m_logMutex;
    // What was logged so far: "URI reason" of a refused plug-in, "folder reason" of a bundle.
    std::set<std::string> m_logged;
    std::atomic<bool> m_stopped { false };
    const std::shared_ptr<Instances> m_instances;
};

} // namespace au::lv2
