/*
 * Builds the null-terminated feature list passed to a plug-in and answers the callbacks in it. The
 * options point at this object's own fields, the features at the option array and callback
 * structs, and the pointer list at the features, so the object must stay at one address while a
 * plug-in uses it. Log callbacks get the object back through their handle, format into a stack
 * buffer and pass the text to the logger, unless the calling thread is marked as rendering.
 */
#include "platform/au/lv2/Lv2HostFeatures.h"

#include "platform/au/lv2/Lv2UridMap.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <string>

namespace au::lv2 {

namespace {

// Per thread, so marking one thread as rendering leaves logging from the others alone.
thread_local bool tlRendering = false;

// Paths stay as the plug-in gave them: a state names its files by their absolute paths.
char* copyPath(LV2_State_Map_Path_Handle, const char* path)
{
    return path ? strdup(path) : nullptr;
}

void freePath(LV2_State_Free_Path_Handle, char* path)
{
    std::free(path); // the path came from strdup
}

} // namespace

HostFeatures::HostFeatures(
    double sampleRate, std::uint32_t maximumFrames, std::uint32_t sequenceSize, oslog::Logger logger)
    : m_sampleRate(sampleRate)
    , m_sampleRateValue(float(sampleRate))
    , m_maximumFrames(std::int32_t(maximumFrames))
    , m_sequenceSize(std::int32_t(sequenceSize))
    , m_logger(std::move(logger))
{
    auto& urids = UridMap::shared();
    const LV2_URID intType = urids.map(LV2_ATOM__Int);
    const LV2_URID floatType = urids.map(LV2_ATOM__Float);
    // An option holds only the address of its value, so each value lives in a member of the type
    // it names: a 32-bit integer, or a float copy of the double rate.
    const auto option = [](LV2_URID key, LV2_URID type, const void* value, std::uint32_t size) {
        return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, key, size, type, value };
    };
    m_options = {
        option(urids.map(LV2_BUF_SIZE__minBlockLength), intType, &m_minimumFrames, sizeof m_minimumFrames),
        option(urids.map(LV2_BUF_SIZE__maxBlockLength), intType, &m_maximumFrames, sizeof m_maximumFrames),
        option(urids.map(LV2_BUF_SIZE__sequenceSize), intType, &m_sequenceSize, sizeof m_sequenceSize),
        option(
            urids.map(LV2_PARAMETERS__sampleRate), floatType, &m_sampleRateValue, sizeof m_sampleRateValue),
        LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    // Both directions use the same copy, so a path comes back unchanged; each result is a heap
    // string to be released through freePath.
    m_mapPath = { this, copyPath, copyPath };
    m_freePath = { this, freePath };
    m_log = { this, logPrintf, logVprintf };
    m_features = {
        LV2_Feature { LV2_URID__map, urids.mapFeature() },
        LV2_Feature { LV2_URID__unmap, urids.unmapFeature() },
        LV2_Feature { LV2_OPTIONS__options, m_options.data() },
        LV2_Feature { LV2_BUF_SIZE__boundedBlockLength, nullptr },
        LV2_Feature { LV2_STATE__mapPath, &m_mapPath },
        LV2_Feature { LV2_STATE__freePath, &m_freePath },
        LV2_Feature { LV2_LOG__log, &m_log },
    };
    for (std::size_t i = 0; i < m_features.size(); ++i)
        m_pointers[i] = &m_features[i];
    // Seven features fill the first seven slots; the eighth ends the list for readers that walk it
    // until null.
    m_pointers.back() = nullptr;
}

void HostFeatures::setRendering(bool rendering) noexcept
{
    tlRendering = rendering;
}

bool HostFeatures::isRendering() noexcept
{
    return tlRendering;
}

int HostFeatures::logPrintf(LV2_Log_Handle handle, LV2_URID, const char* format, ...)
{
    if (tlRendering || !format)
        return 0;
    char line[kLogLineBytes];
    va_list arguments;
    va_start(arguments, format);
    // A longer text is cut to 511 characters and a terminator, while the result is still the full
    // length: 600 characters return 600.
    const int written = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    static_cast<HostFeatures*>(handle)->logLine(line, written);
    return written;
}

int HostFeatures::logVprintf(LV2_Log_Handle handle, LV2_URID, const char* format, va_list arguments)
{
    if (tlRendering || !format)
        return 0;
    char line[kLogLineBytes];
    const int written = std::vsnprintf(line, sizeof line, format, arguments);
    static_cast<HostFeatures*>(handle)->logLine(line, written);
    return written;
}

void HostFeatures::logLine(const char* line, int written) const
{
    // Negative means formatting failed and the buffer may hold nothing usable; zero means there is
    // no text.
    if (written <= 0)
        return;
    std::string message(line);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    m_logger.info("plug-in says: " + message);
}

} // namespace au::lv2
