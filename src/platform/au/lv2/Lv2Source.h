#pragma once

#include "platform/au/Component.h"
#include "platform/oslog/Logger.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace au::lv2 {

// The installed LV2 effect plug-ins as components. Each scan reads the bundles afresh (a plug-in
// installed since shows up at the next one); each usable plug-in becomes an effect component whose
// codes derive from its URI (Lv2Identity), named by the plug-in, made by its maintainer (else its
// project, else "Unknown"), never sandbox-safe (it runs in OLBRIX's process), without an editor
// of its own. A plug-in left out is logged once per source, with its reason.
class Source {
public:
    struct Options {
        // A colon-separated folder list; none: the standard LV2 path (LV2_PATH, else ~/.lv2 and
        // the system's folders).
        std::optional<std::string> path;
        // Where refusals, plug-in messages and sample faults are logged.
        oslog::Logger logger;
    };

    explicit Source(Options options);
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Any thread but the render thread, and never the main thread (it reads every bundle).
    std::vector<Component> scan();

private:
    Options m_options;
    std::mutex m_mutex;
    // "URI reason" of every refusal logged so far.
    std::set<std::string> m_logged;
};

} // namespace au::lv2
