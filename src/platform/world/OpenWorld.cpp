#include "platform/world/OpenWorld.h"

namespace platform {

std::unique_ptr<World> openWorld(const WorldOptions& options)
{
    switch (options.kind) {
    case WorldKind::emulated:
        return openEmulatedWorld(options);
    }
    return nullptr;
}

} // namespace platform
