#pragma once

#include "RoutingWorld.h"
#include "platform/hal/Generator.h"

#include <cstdint>
#include <vector>

namespace olbrix::test {

// Noise an application plays for a lag to be measured, and a marker application's, heard directly.
inline const hal::NoiseSignal kNoise { 0.25, 7 };
inline const hal::NoiseSignal kMarkerNoise { 0.25, 99 };
inline constexpr std::uint64_t kLagWindowFrames = 24000;
inline constexpr std::uint64_t kSpeakersCycle = 512; // the speakers' buffer
inline constexpr std::uint64_t kHeardDelay = 120; // the speakers' latency and safety offset

// Lag, in frames, of `signal` in what the speakers let a listener hear, against that signal as its
// application generates it. The window is placed by the server's clock, which is exact only to
// within one cycle; a marker application heard directly (lag 0 by definition) takes that out.
inline long lagOf(RoutingWorld& mix, const hal::NoiseSignal& signal)
{
    auto& server = mix.world.server();
    const auto newest = std::uint64_t(std::llround(server.now() * kRate)) + kSpeakersCycle - kHeardDelay;
    const auto heard = mix.heardLeft(mix.world.speakers, double(kLagWindowFrames) / kRate);
    std::vector<float> reference(kLagWindowFrames * 2, 0.0f);
    hal::makeGenerator(signal)->addStereo(double(newest - kLagWindowFrames) / kRate, 1.0 / kRate,
        std::uint32_t(kLagWindowFrames), 1.0f, reference.data());
    return crossCorrelationLag(channel(reference, 2, 0), heard, 4096);
}

// What the mix adds to the application playing `kNoise` over the marker playing `kMarkerNoise`.
inline long addedFrames(RoutingWorld& mix)
{
    return lagOf(mix, kNoise) - lagOf(mix, kMarkerNoise);
}

} // namespace olbrix::test
