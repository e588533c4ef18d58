#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace hal::pipewire {

/// Interleaved frames handed from one stream's cycle to another's: one writer, one reader, both on
/// PipeWire's data thread or apart; neither allocates nor locks. Made (sized) on the control side.
class FrameRing {
public:
    FrameRing(std::uint32_t channels, std::uint32_t capacityFrames);

    std::uint32_t channels() const { return m_channels; }
    /// Writer: frames that did not fit are dropped (counted).
    void write(const float* samples, std::uint32_t frames) noexcept;
    /// Reader: fills `frames`, silence where the ring held too little. Nothing is read until the
    /// ring first held `primeFrames`, so a reader whose cycle sometimes runs before the writer's
    /// does not starve every other cycle.
    void read(float* samples, std::uint32_t frames, std::uint32_t primeFrames) noexcept;

    /// Any thread.
    std::uint64_t droppedFrames() const { return m_dropped.load(std::memory_order_relaxed); }
    std::uint64_t missingFrames() const { return m_missing.load(std::memory_order_relaxed); }

private:
    std::uint32_t m_channels;
    std::uint32_t m_capacity;
    std::vector<float> m_samples;
    std::atomic<std::uint64_t> m_written { 0 };
    std::atomic<std::uint64_t> m_read { 0 };
    std::atomic<std::uint64_t> m_dropped { 0 };
    std::atomic<std::uint64_t> m_missing { 0 };
    bool m_primed = false; // reader's
};

} // namespace hal::pipewire
