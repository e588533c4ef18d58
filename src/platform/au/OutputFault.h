#pragma once

#include <cstdint>

namespace au {

// What a unit's output guard kept from the speakers, as bits a unit gathers while it lives.
enum OutputFault : std::uint32_t {
    kOutputFaultNone = 0,
    // Subnormal numbers: flushed to zero.
    kOutputFaultDenormal = 1,
    // Not-a-number or infinity: the whole block is silenced.
    kOutputFaultNonFinite = 2,
    // A finite sample beyond +60 dBFS (magnitude above 1000), which no effect means to play: the
    // whole block is silenced.
    kOutputFaultRunaway = 4,
};

// The largest magnitude a unit's output may hold: +60 dBFS.
inline constexpr float kRunawayLimit = 1000.0F;

} // namespace au
