#pragma once

#include "audio/AudioSink.h"

#include <cstdint>

namespace olbrix {

// When a block an input device's converter made was captured, for the readers of the mix that
// place it by time or take it frame for frame.
//
// The converter delays, it does not shift: its output frame m stands for input frame
// m × inputRate / outputRate. A block whose first output frame is m, made in the device cycle whose
// first frame n was captured at `cycleHostTime`, therefore starts what the converter still held,
// (n − m × inputRate / outputRate) input frames, before that time; it is handed over within the
// cycle. Only a block at the device's own rate keeps the device's cycle frame for frame and is
// stamped with the device's clock; a converted one carries no clock (0), so that a reader even on
// the device's clock places it by time.
struct InputBlockTime {
    struct Cycle {
        std::uint64_t hostTime = 0; // when the cycle's first input frame was captured
        std::uint64_t inputFramesBefore = 0; // device frames converted before this cycle's
        std::uint64_t outputFramesBefore = 0; // frames the converter made before this block
        double inputRate = 48000.0;
        double outputRate = 48000.0;
        std::uint32_t deviceClock = 0;
    };

    static BlockTime of(const Cycle& cycle);
};

} // namespace olbrix
