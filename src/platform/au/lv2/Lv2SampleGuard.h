#pragma once

#include "platform/au/OutputFault.h"

#include <cstdint>

namespace au::lv2 {

// What a plug-in's output block held that must not reach the speakers (see au::OutputFault).
enum SampleFault : std::uint32_t {
    kFaultNone = kOutputFaultNone,
    kFaultDenormal = kOutputFaultDenormal,
    kFaultNonFinite = kOutputFaultNonFinite,
    kFaultRunaway = kOutputFaultRunaway,
};

// Render thread: cleans `frames` frames of `channels` planes in place and says what it found.
// Never allocates, locks or logs.
std::uint32_t cleanBlock(float* const* planes, std::uint32_t channels, std::uint32_t frames) noexcept;

} // namespace au::lv2
