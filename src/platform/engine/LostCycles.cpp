/*
 * Counts skipped device cycles by comparing each cycle's sample time with the end of the one
 * before.
 */
#include "platform/engine/LostCycles.h"

#include <algorithm>
#include <cmath>

namespace engine::device {

std::uint64_t LostCycles::cycleAt(double sampleTime, std::uint32_t frames) noexcept
{
    std::uint64_t lost = 0;
    if (m_started && frames > 0) {
        const double gap = sampleTime - m_next;
        // At 512 frames, a gap of 255 counts as 0, 256 as 1 and 1024 as 2.
        if (gap >= frames / 2.0)
            lost = std::max<std::uint64_t>(1, std::uint64_t(std::llround(gap / frames)));
    }
    m_started = true;
    m_next = sampleTime + frames;
    return lost;
}

} // namespace engine::device
