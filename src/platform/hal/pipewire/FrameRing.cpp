/*
 * Carries interleaved float frames from one writer to one reader through a fixed circular buffer.
 * write() and read() each advance their own running count with a release store and load the other
 * side's with acquire, so samples are in place before they are announced and copied out before
 * their slots are given back. The counts are not wrapped to the capacity; their difference is how
 * many frames are held.
 */
#include "platform/hal/pipewire/FrameRing.h"

#include <algorithm>
#include <cstring>

namespace hal::pipewire {

FrameRing::FrameRing(std::uint32_t channels, std::uint32_t capacityFrames)
    : m_channels(std::max(channels, 1u))
    , m_capacity(std::max(capacityFrames, 1u))
    , m_samples(std::size_t(m_capacity) * m_channels, 0.0f)
{
}

void FrameRing::write(const float* samples, std::uint32_t frames) noexcept
{
    const std::uint64_t written = m_written.load(std::memory_order_relaxed);
    const std::uint64_t read = m_read.load(std::memory_order_acquire);
    // With capacity 4, written 6 and read 3, three frames are held and one more fits, in slot 2.
    const auto room = std::uint32_t(m_capacity - (written - read));
    const std::uint32_t take = std::min(frames, room);
    for (std::uint32_t i = 0; i < take; ++i) {
        const std::size_t slot = std::size_t((written + i) % m_capacity) * m_channels;
        std::memcpy(&m_samples[slot], samples + std::size_t(i) * m_channels, sizeof(float) * m_channels);
    }
    if (take < frames)
        m_dropped.fetch_add(frames - take, std::memory_order_relaxed);
    m_written.store(written + take, std::memory_order_release);
}

void FrameRing::read(float* samples, std::uint32_t frames, std::uint32_t primeFrames) noexcept
{
    const std::uint64_t read = m_read.load(std::memory_order_relaxed);
    const std::uint64_t written = m_written.load(std::memory_order_acquire);
    const auto held = std::uint32_t(written - read);
    // Clamping to the capacity keeps a prime larger than the ring reachable; otherwise the reader
    // would stay silent for good.
    if (!m_primed && held < std::min(primeFrames, m_capacity)) {
        std::memset(samples, 0, sizeof(float) * frames * m_channels);
        return;
    }
    m_primed = true;
    const std::uint32_t take = std::min(frames, held);
    for (std::uint32_t i = 0; i < take; ++i) {
        const std::size_t slot = std::size_t((read + i) % m_capacity) * m_channels;
        std::memcpy(samples + std::size_t(i) * m_channels, &m_samples[slot], sizeof(float) * m_channels);
    }
    if (take < frames) {
        std::memset(
            samples + std::size_t(take) * m_channels, 0, sizeof(float) * (frames - take) * m_channels);
        m_missing.fetch_add(frames - take, std::memory_order_relaxed);
    }
    m_read.store(read + take, std::memory_order_release);
}

} // namespace hal::pipewire
