#pragma once

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <lv2/ui/ui.h>

namespace au::lv2 {

// The editor of `uri` among those an editor library describes, or null: shared by OLBRIX and its
// editor host program, which links nothing else of this layer.
inline const LV2UI_Descriptor* findUiDescriptor(void* library, const char* uri)
{
    const auto function = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
    if (!function)
        return nullptr;
    for (std::uint32_t i = 0;; ++i) {
        const LV2UI_Descriptor* descriptor = function(i);
        if (!descriptor)
            return nullptr;
        if (descriptor->URI && std::strcmp(descriptor->URI, uri) == 0)
            return descriptor;
    }
}

} // namespace au::lv2
