#pragma once

#include "platform/hal/Server.h"
#include "platform/hal/pipewire/PipeWireStream.h"

#include <cstdint>

namespace hal::pipewire {

/// The three times an I/O block is handed for a part of `frames` starting at `sampleTime`: now, when
/// its input was heard and when its output will be.
struct BlockTimes {
    AudioTimeStamp now;
    AudioTimeStamp input;
    AudioTimeStamp output;
};

inline BlockTimes blockTimes(double sampleTime, std::uint32_t frames, const StreamClock& clock) noexcept
{
    BlockTimes times;
    times.now.mSampleTime = sampleTime;
    times.now.mHostTime = clock.hostTimeNs;
    times.input = times.now;
    times.input.mSampleTime -= frames;
    times.output = times.now;
    times.output.mSampleTime += double(clock.delayFrames);
    return times;
}

} // namespace hal::pipewire
