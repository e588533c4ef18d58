#include "platform/au/lv2/Lv2Source.h"

#include "platform/au/lv2/Lv2Identity.h"
#include "platform/au/lv2/Lv2LibraryFailures.h"
#include "platform/au/lv2/Lv2Plugin.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "platform/au/lv2/Lv2Usability.h"
#include "platform/au/lv2/Lv2World.h"

namespace au::lv2 {

namespace {

Component component(std::shared_ptr<const Plugin> plugin, const oslog::Logger& logger)
{
    const PluginFacts& facts = plugin->facts;
    Component made {
        componentDescription(facts.uri),
        facts.name,
        facts.maker,
        facts.version,
        false,
        false,
        {},
        kFormat,
        facts.uri,
        LibraryFailures::shared().reason(facts.libraryPath),
        facts.count(PortKind::audio, true) > facts.mainAudioInputs(),
    };
    made.instantiator = [plugin = std::move(plugin), logger](const AudioUnit::Completion& completion) {
        std::shared_ptr<Unit> unit;
        try {
            unit = Unit::make(plugin, logger);
        } catch (const Error& error) {
            completion(nullptr, error);
            return;
        }
        completion(unit, std::nullopt);
    };
    return made;
}

} // namespace

Source::Source(Options options)
    : m_options(std::move(options))
{
}

std::vector<Component> Source::scan()
{
    const auto world = World::open(m_options.path);
    std::vector<Component> components;
    for (auto& entry : world->plugins()) {
        if (const auto reason = refusal(entry.facts)) {
            std::lock_guard lock(m_mutex);
            if (m_logged.insert(entry.facts.uri + " " + *reason).second)
                m_options.logger.info(
                    "left out " + entry.facts.name + " <" + entry.facts.uri + ">: " + *reason);
            continue;
        }
        components.push_back(
            component(std::make_shared<const Plugin>(Plugin { world, entry.plugin, std::move(entry.facts) }),
                m_options.logger));
    }
    return components;
}

} // namespace au::lv2
