/*
 * Dates a converted block: with 960 frames in at 48000 and 441 out at 44100, made is 480, so 480
 * frames are held and the block starts 10 ms before the cycle.
 */
#include "audio/InputBlockTime.h"

#include <algorithm>
#include <cmath>

namespace olbrix {

BlockTime InputBlockTime::of(const Cycle& cycle)
{
    const double made = double(cycle.outputFramesBefore) * cycle.inputRate / cycle.outputRate;
    const double held = std::max(0.0, double(cycle.inputFramesBefore) - made);
    const auto heldNs = std::uint64_t(std::llround(held * 1e9 / cycle.inputRate));
    // Stops at 0, as the unsigned subtraction would otherwise wrap.
    const std::uint64_t first = cycle.hostTime > heldNs ? cycle.hostTime - heldNs : 0;
    const bool ownCycle = cycle.inputRate == cycle.outputRate;
    return BlockTime { first, cycle.hostTime, ownCycle ? cycle.deviceClock : 0 };
}

} // namespace olbrix
