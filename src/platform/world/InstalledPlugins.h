#pragma once

#include "platform/au/ComponentManager.h"
#include "platform/world/WorldOptions.h"

#include <functional>

namespace platform {

// Lists the installed LV2 plug-ins beside the built-in effects until the returned call removes them
// (a world's close). The first reading starts now, off the main thread, so the first load or recall
// does not wait for it there. Main thread.
std::function<void()> addInstalledPlugins(au::ComponentManager& effects, const WorldOptions& options);

} // namespace platform
