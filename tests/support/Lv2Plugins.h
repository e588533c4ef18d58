#pragma once

#include "platform/au/Component.h"
#include "platform/au/lv2/Lv2Identity.h"
#include "platform/au/lv2/Lv2Source.h"
#include "platform/au/lv2/Lv2Unit.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace olbrix::test {

// Installed plug-ins the tests load (Debian's swh-lv2 and x42-plugins).
inline constexpr const char* kSwhAmp = "http://plugin.org.uk/swh-plugins/amp";
inline constexpr const char* kSwhDelay = "http://plugin.org.uk/swh-plugins/delay_n";
inline constexpr const char* kX42EqMono = "http://gareus.org/oss/lv2/fil4#mono";
inline constexpr const char* kX42EqStereo = "http://gareus.org/oss/lv2/fil4#stereo";
inline constexpr const char* kX42LimiterStereo = "http://gareus.org/oss/lv2/dpl#stereo";

// One scan of the standard path, shared by every test of the run (a scan reads every bundle).
inline const std::vector<au::Component>& installedLv2()
{
    static const std::vector<au::Component> components
        = au::lv2::Source({ std::nullopt, oslog::Logger("org.olbrix.olbrix", "lv2") }).scan();
    return components;
}

inline std::optional<au::Component> findLv2(
    const std::vector<au::Component>& components, const std::string& uri)
{
    const auto wanted = au::lv2::componentDescription(uri);
    for (const auto& component : components) {
        if (component.description == wanted)
            return component;
    }
    return std::nullopt;
}

// Builds the plug-in's unit on this thread through its component; none when it is not installed
// or does not start (`error` then says why).
inline std::shared_ptr<au::lv2::Unit> makeLv2(
    const au::Component& component, std::optional<au::Error>* error = nullptr)
{
    std::shared_ptr<au::AudioUnit> made;
    component.instantiator([&](std::shared_ptr<au::AudioUnit> unit, std::optional<au::Error> failure) {
        made = std::move(unit);
        if (error)
            *error = std::move(failure);
    });
    return std::dynamic_pointer_cast<au::lv2::Unit>(made);
}

inline std::shared_ptr<au::lv2::Unit> makeLv2(const std::string& uri)
{
    const auto component = findLv2(installedLv2(), uri);
    return component ? makeLv2(*component) : nullptr;
}

} // namespace olbrix::test
