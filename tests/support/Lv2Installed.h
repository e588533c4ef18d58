#pragma once

#include "audio/AudioUnitCatalog.h"
#include "core/AudioUnitDescriptor.h"
#include "platform/au/ComponentManager.h"
#include "support/Lv2Plugins.h"

#include <QString>
#include <stdexcept>

namespace olbrix::test {

// Lists the installed LV2 plug-ins in the shared effect registry while it lives, as the
// application's world does (from the one scan the test run shares). Main thread.
class Lv2Installed {
public:
    Lv2Installed()
        : m_registration(au::ComponentManager::shared().addSource([] { return installedLv2(); }))
    {
    }

    static bool any() { return !installedLv2().empty(); }

    // The catalogue's descriptor of the installed plug-in with this URI.
    static AudioUnitDescriptor descriptor(const char* uri)
    {
        for (const auto& d : AudioUnitCatalog::installedEffects()) {
            if (d.componentFormat == EffectFormat::lv2 && d.id == QString::fromUtf8(uri))
                return d;
        }
        throw std::runtime_error("LV2 plug-in not in the catalogue");
    }

private:
    au::ComponentManager::Registration m_registration;
};

} // namespace olbrix::test
