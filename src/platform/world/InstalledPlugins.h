#pragma once

#include "platform/au/ComponentManager.h"
#include "platform/world/WorldOptions.h"

#include <functional>

namespace platform {

// Lists the installed LV2 plug-ins beside the built-in effects until the returned call removes them
// (a world's close, which stops a scan running rather than wait for it). They are read when first
// needed, not now: reading them takes longer than the first window (the catalogue reads them off
// the main thread; so does the host when it loads one by its id). Main thread.
std::function<void()> addInstalledPlugins(au::ComponentManager& effects, const WorldOptions& options);

} // namespace platform
