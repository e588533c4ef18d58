#include "platform/au/lv2/Lv2LibraryHold.h"

#include <dlfcn.h>
#include <mutex>
#include <set>

namespace au::lv2 {

void keepLoaded(const std::string& libraryPath)
{
    static std::mutex mutex;
    static auto* held = new std::set<std::string>;
    std::lock_guard lock(mutex);
    if (libraryPath.empty() || held->contains(libraryPath))
        return;
    // Already loaded by the instance: this only marks it never to be unloaded.
    if (dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr)
        held->insert(libraryPath);
}

} // namespace au::lv2
