#pragma once

#include <cstdint>
#include <deque>
#include <lv2/urid/urid.h>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace au::lv2 {

// The one URI ↔ number table of the process, so every plug-in and every saved state agrees on
// the numbers. Any thread but the render thread (it locks); plug-ins map in instantiate, state
// save and restore.
class UridMap {
public:
    static UridMap& shared();

    UridMap();
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID map(std::string_view uri);
    // None (nullptr) for a number never handed out.
    const char* unmap(LV2_URID urid) const;

    LV2_URID_Map* mapFeature() { return &m_map; }
    LV2_URID_Unmap* unmapFeature() { return &m_unmap; }

private:
    mutable std::mutex m_mutex;
    // Deque: the texts handed out by unmap never move.
    std::deque<std::string> m_uris;
    std::unordered_map<std::string_view, LV2_URID> m_ids;
    LV2_URID_Map m_map {};
    LV2_URID_Unmap m_unmap {};
};

} // namespace au::lv2
