#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace olbrix {

// The largest absolute sample since a reader last took it, shared by an audio thread that raises
// it and a reader that takes it. Taking is one exchange and raising keeps the larger value in one
// compare-and-swap, so a peak landing while the reader takes the previous one is never lost.
class PeakCell {
public:
    // Audio thread. Lock-free, never allocates.
    void raise(float peak)
    {
        std::uint32_t stored = m_bits.load(std::memory_order_relaxed);
        while (peak > std::bit_cast<float>(stored)
            && !m_bits.compare_exchange_weak(
                stored, std::bit_cast<std::uint32_t>(peak), std::memory_order_relaxed))
            ;
    }

    // Reader (the main thread). The peak since the previous take; 0 when none.
    float take() { return std::bit_cast<float>(m_bits.exchange(0, std::memory_order_relaxed)); }

private:
    std::atomic<std::uint32_t> m_bits { 0 };
};

} // namespace olbrix
