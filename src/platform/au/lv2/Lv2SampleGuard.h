#pragma once

#include <cstdint>

namespace au::lv2 {

// What a plug-in's output block held that must not reach the speakers.
enum SampleFault : std::uint32_t {
    kFaultNone = 0,
    // Subnormal numbers: flushed to zero.
    kFaultDenormal = 1,
    // Not-a-number or infinity: the whole block is silenced.
    kFaultNonFinite = 2,
};

// Render thread: cleans `frames` frames of `channels` planes in place and says what it found.
// Never allocates, locks or logs.
std::uint32_t cleanBlock(float* const* planes, std::uint32_t channels, std::uint32_t frames) noexcept;

} // namespace au::lv2
