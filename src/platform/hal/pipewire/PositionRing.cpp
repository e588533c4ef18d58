/*
 * Passes interleaved samples from a writer to a reader that may see different positions from one
 * cycle to the next. Both map a driver's position onto one running timeline through m_offset;
 * m_begin to m_end is what the ring holds and m_next is where the reader goes on. Reading removes
 * nothing, and frames not held come out as silence. The two sides share plain fields without a
 * lock, so write and read must not overlap.
 */
#include "platform/hal/pipewire/PositionRing.h"

#include <algorithm>
#include <cstring>

namespace hal::pipewire {

namespace {

bool near(std::int64_t a, std::int64_t b)
{
    return std::abs(a - b) <= PositionRing::kSlackFrames;
}

} // namespace

PositionRing::PositionRing(std::uint32_t channels, std::uint32_t capacityFrames)
    : m_channels(std::max(channels, 1u))
    , m_capacity(std::max(capacityFrames, 1u))
    , m_samples(std::size_t(m_capacity) * m_channels, 0.0f)
{
}

void PositionRing::write(
    std::uint32_t driver, std::uint64_t position, const float* samples, std::uint32_t frames) noexcept
{
    if (driver == 0)
        return;
    if (driver != m_driver) {
        // A new clock: its positions continue the frames held.
        m_driver = driver;
        // With m_end at 5000 and a first position of 200 the offset is 4800, so position 456 later
        // lands on 5256.
        m_offset = m_end - std::int64_t(position);
    }
    const std::int64_t at = std::int64_t(position) + m_offset;
    // Within kSlackFrames either way `at` is ignored and the frames are appended at m_end, so
    // jitter leaves neither gap nor overlap.
    if (at < m_end - kSlackFrames || at > m_end + std::int64_t(m_capacity)) {
        // The clock went back, or cycles were missed for longer than the ring holds.
        m_begin = m_end = at;
    } else if (at > m_end + kSlackFrames) {
        // Cycles this stream missed: silence, not what the ring held a lap before.
        clear(m_end, std::uint32_t(at - m_end));
        m_end = at;
    }
    // Only the newest frames fit.
    if (frames > m_capacity) {
        samples += std::size_t(frames - m_capacity) * m_channels;
        // With room for 800, a write of 1000 skips 200, and m_end still advances by 1000 in all.
        m_end += frames - m_capacity;
        m_begin = m_end;
        frames = m_capacity;
    }
    copyIn(m_end, samples, frames);
    m_end += frames;
    m_begin = std::max(m_begin, m_end - std::int64_t(m_capacity));
}

std::uint32_t PositionRing::read(
    std::uint32_t driver, std::uint64_t position, float* samples, std::uint32_t frames) noexcept
{
    // Before the writer's first cycle on a new clock the reader goes on where it was.
    if (driver != 0 && driver == m_driver) {
        const std::int64_t at = std::int64_t(position) + m_offset;
        // Small deviations keep m_next, so that successive reads join without a click.
        if (!m_anchored || !near(at, m_next))
            m_next = at;
        m_anchored = true;
    }
    if (!m_anchored) {
        std::memset(samples, 0, sizeof(float) * frames * m_channels);
        return frames;
    }
    const std::int64_t begin = m_next;
    const std::int64_t end = begin + frames;
    m_next = end;
    std::int64_t from = std::max(begin, m_begin);
    std::int64_t to = std::min(end, m_end);
    // Nothing held in this range: the first memset then covers all the frames and the copy is
    // empty.
    if (from >= to)
        from = to = end;
    const std::size_t frameBytes = sizeof(float) * m_channels;
    std::memset(samples, 0, std::size_t(from - begin) * frameBytes);
    copyOut(from, samples + std::size_t(from - begin) * m_channels, std::uint32_t(to - from));
    std::memset(samples + std::size_t(to - begin) * m_channels, 0, std::size_t(end - to) * frameBytes);
    // The count of silent frames: reading 100 to 356 with 0 to 300 held copies 200 and returns 56.
    return frames - std::uint32_t(to - from);
}

PositionRing::Span PositionRing::spanOf(std::int64_t at, std::uint32_t frames) const noexcept
{
    const std::int64_t capacity = m_capacity;
    // Timeline places can be negative, and so can their remainder: -100 in a ring of 4800 becomes
    // slot 4700, with 100 frames before the wrap. Callers pass at most m_capacity frames, so the
    // rest fits from slot 0.
    const auto slot = std::size_t(((at % capacity) + capacity) % capacity);
    return { slot, std::min<std::size_t>(frames, m_capacity - slot) };
}

void PositionRing::copyIn(std::int64_t at, const float* samples, std::uint32_t frames) noexcept
{
    const auto [slot, first] = spanOf(at, frames);
    std::memcpy(&m_samples[slot * m_channels], samples, sizeof(float) * first * m_channels);
    std::memcpy(
        m_samples.data(), samples + first * m_channels, sizeof(float) * (frames - first) * m_channels);
}

void PositionRing::copyOut(std::int64_t at, float* samples, std::uint32_t frames) const noexcept
{
    const auto [slot, first] = spanOf(at, frames);
    std::memcpy(samples, &m_samples[slot * m_channels], sizeof(float) * first * m_channels);
    std::memcpy(
        samples + first * m_channels, m_samples.data(), sizeof(float) * (frames - first) * m_channels);
}

void PositionRing::clear(std::int64_t at, std::uint32_t frames) noexcept
{
    const auto [slot, first] = spanOf(at, frames);
    std::memset(&m_samples[slot * m_channels], 0, sizeof(float) * first * m_channels);
    std::memset(m_samples.data(), 0, sizeof(float) * (frames - first) * m_channels);
}

} // namespace hal::pipewire
