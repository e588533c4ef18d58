/*
 * Numbers URIs by position: map appends a new text to a deque and returns the deque's new size,
 * and unmap turns that number back into an index. The C callbacks carry the object as their handle
 * and end in the same two locking methods.
 */
#include "platform/au/lv2/Lv2UridMap.h"

namespace au::lv2 {

UridMap& UridMap::shared()
{
    // Never destroyed: a plug-in freed during static destruction may still unmap.
    static auto* map = new UridMap;
    return *map;
}

UridMap::UridMap()
{
    m_map.handle = this;
    m_map.map = [](LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID {
        return uri ? static_cast<UridMap*>(handle)->map(uri) : 0;
    };
    m_unmap.handle = this;
    m_unmap.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) -> const char* {
        return static_cast<UridMap*>(handle)->unmap(urid);
    };
}

LV2_URID UridMap::map(std::string_view uri)
{
    std::lock_guard lock(m_mutex);
    if (const auto found = m_ids.find(uri); found != m_ids.end())
        return found->second;
    const std::string& stored = m_uris.emplace_back(uri);
    const auto id = LV2_URID(m_uris.size());
    // The key views the stored copy, as the caller's text may not outlive the call.
    m_ids.emplace(stored, id);
    return id;
}

const char* UridMap::unmap(LV2_URID urid) const
{
    std::lock_guard lock(m_mutex);
    if (urid == 0 || urid > m_uris.size())
        return nullptr;
    return m_uris[urid - 1].c_str();
}

} // namespace au::lv2
