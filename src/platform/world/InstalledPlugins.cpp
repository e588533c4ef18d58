#include "platform/world/InstalledPlugins.h"

#include "platform/au/lv2/Lv2Source.h"

namespace platform {

std::function<void()> addInstalledPlugins(au::ComponentManager& effects, const WorldOptions& options)
{
    auto source = std::make_shared<au::lv2::Source>(
        au::lv2::Source::Options { std::nullopt, oslog::Logger(options.logSubsystem, "lv2") });
    auto registration = std::make_shared<au::ComponentManager::Registration>(
        effects.addSource(au::ComponentManager::SharedSource([source] { return source->listing(); }),
            [source] { source->stop(); }));
    return [source, registration] {
        // A scan running now ends at once rather than being waited for.
        source->stop();
        *registration = {};
    };
}

} // namespace platform
