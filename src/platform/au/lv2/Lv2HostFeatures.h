#pragma once

#include "platform/oslog/Logger.h"

#include <array>
#include <cstdint>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

namespace au::lv2 {

// What OLBRIX hands a plug-in at instantiation: URI mapping, options (rate and block lengths), the
// bounded-block-length promise, path mapping (paths are kept as given) and a log. One set per
// render format; it must outlive every instance made with it. Not copyable (the plug-in keeps
// pointers into it). Made and destroyed off the render thread.
class HostFeatures {
public:
    HostFeatures(
        double sampleRate, std::uint32_t maximumFrames, std::uint32_t sequenceSize, oslog::Logger logger);
    HostFeatures(const HostFeatures&) = delete;
    HostFeatures& operator=(const HostFeatures&) = delete;
    ~HostFeatures() = default;

    // Null-terminated, for instantiate and state restore.
    const LV2_Feature* const* features() const { return m_pointers.data(); }
    double sampleRate() const { return m_sampleRate; }
    std::uint32_t maximumFrames() const { return std::uint32_t(m_maximumFrames); }

    // Any thread: while set on this thread, plug-in log calls are dropped (the render thread
    // may not log).
    static void setRendering(bool rendering) noexcept;
    // Whether this thread is rendering (a plug-in's run, or what the host calls around it).
    static bool isRendering() noexcept;

private:
    static int logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...);
    static int logVprintf(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list arguments);
    void logLine(const char* line, int written) const;

    static constexpr std::size_t kLogLineBytes = 512;

    double m_sampleRate;
    float m_sampleRateValue;
    std::int32_t m_minimumFrames = 1;
    std::int32_t m_maximumFrames;
    std::int32_t m_sequenceSize;
    oslog::Logger m_logger;
    std::array<LV2_Options_Option, 5> m_options {};
    LV2_State_Map_Path m_mapPath {};
    LV2_State_Free_Path m_freePath {};
    LV2_Log_Log m_log {};
    std::array<LV2_Feature, 7> m_features {};
    std::array<const LV2_Feature*, 8> m_pointers {};
};

} // namespace au::lv2
