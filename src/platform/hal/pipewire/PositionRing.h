#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hal::pipewire {

/// Interleaved frames kept by their place on a graph's clock: the leading stream of an aggregate
/// writes each cycle's frames at that cycle's position, and another stream of the same graph reads
/// the frames of the position it asks for. What it reads thus does not depend on whether PipeWire
/// runs it before or after the writer within a cycle. When the graph gets another driver (another
/// clock) the frames go on where they were, for the writer and the reader alike. One writer and one
/// reader, both on the connection's data thread (it runs every stream's cycle); neither allocates
/// nor locks. Made (sized) on the control side.
class PositionRing {
public:
    PositionRing(std::uint32_t channels, std::uint32_t capacityFrames);

    /// A stream resampled to the graph's rate moves a few frames around the clock's position from
    /// cycle to cycle; within this the writer and the reader go on where they were.
    static constexpr std::int64_t kSlackFrames = 32;

    /// Writer: the frames of positions [position, position + frames) on the clock of `driver`.
    void write(
        std::uint32_t driver, std::uint64_t position, const float* samples, std::uint32_t frames) noexcept;
    /// Reader: the frames of positions [position, position + frames) on the clock of `driver`;
    /// silence for those it does not hold. Returns how many it did not hold.
    std::uint32_t read(
        std::uint32_t driver, std::uint64_t position, float* samples, std::uint32_t frames) noexcept;

private:
    // Where frames [at, at + frames) lie: from `slot` on, `first` of them before the ring wraps.
    struct Span {
        std::size_t slot;
        std::size_t first;
    };
    Span spanOf(std::int64_t at, std::uint32_t frames) const noexcept;
    void copyIn(std::int64_t at, const float* samples, std::uint32_t frames) noexcept;
    void copyOut(std::int64_t at, float* samples, std::uint32_t frames) const noexcept;
    void clear(std::int64_t at, std::uint32_t frames) noexcept;

    std::uint32_t m_channels;
    std::uint32_t m_capacity;
    std::vector<float> m_samples;
    // Writer's: the clock it last wrote on, where that clock's position 0 falls in the ring, and
    // the frames held, [m_begin, m_end), in the ring's own count.
    std::uint32_t m_driver = 0;
    std::int64_t m_offset = 0;
    std::int64_t m_begin = 0;
    std::int64_t m_end = 0;
    // Reader's: where its next read goes on (valid once anchored).
    bool m_anchored = false;
    std::int64_t m_next = 0;
};

} // namespace hal::pipewire
