#pragma once

#include <cstdint>

namespace engine::device {

// Which cycles of a device's I/O never ran: a server that cannot run a cycle moves the device's
// sample time on past it, so the next cycle starts later than the last one ended. A jump of less
// than half a cycle is a resampled clock's rounding, not a lost cycle; a jump back starts afresh.
// Audio thread: neither allocates nor locks.
class LostCycles {
public:
    // The cycles lost before the one that starts at `sampleTime` and lasts `frames`.
    std::uint64_t cycleAt(double sampleTime, std::uint32_t frames) noexcept;

private:
    bool m_started = false;
    double m_next = 0;
};

} // namespace engine::device
