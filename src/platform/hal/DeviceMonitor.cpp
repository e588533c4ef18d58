/*
 * Keeps a ring of interleaved frames addressed by a running total: frame n lives at n modulo the
 * capacity. Both write methods advance that total, and the readers lag behind it by the delay. The
 * ring is longer than the requested history by exactly the delay, so frames not yet audible don't
 * push out audible ones.
 */
#include "platform/hal/DeviceMonitor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace hal {

namespace {

float* mapZeroed(std::size_t bytes)
{
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<float*>(memory);
}

} // namespace

void DeviceMonitor::Unmap::operator()(float* ring) const
{
    // munmap needs the mapping's length, so the deleter carries it.
    munmap(ring, bytes);
}

// m_ring's size is computed from m_channels and m_capacity, so those must stay declared before it.
DeviceMonitor::DeviceMonitor(std::uint32_t channels, std::uint32_t capacityFrames, std::uint32_t delayFrames)
    : m_channels(std::max<std::uint32_t>(channels, 1))
    , m_capacity(std::max<std::uint64_t>(capacityFrames, 1) + delayFrames)
    , m_delay(delayFrames)
    , m_ring(mapZeroed(std::size_t(m_capacity) * m_channels * sizeof(float)),
          Unmap { std::size_t(m_capacity) * m_channels * sizeof(float) })
{
}

void DeviceMonitor::write(const float* interleaved, std::uint32_t frames)
{
    std::uint64_t done = 0;
    while (done < frames) {
        const std::uint64_t at = (m_written + done) % m_capacity;
        // Copies up to the ring's end, then wraps: with capacity 10 and 8 frames written, 5 new
        // frames go as 2 at index 8 and 3 at index 0.
        const std::uint64_t run = std::min<std::uint64_t>(frames - done, m_capacity - at);
        std::memcpy(
            &m_ring[at * m_channels], interleaved + done * m_channels, run * m_channels * sizeof(float));
        done += run;
    }
    m_written += frames;
}

void DeviceMonitor::writeSilence(std::uint64_t frames)
{
    // Only the last `m_capacity` frames can be heard again; the count still moves by all of them.
    const std::uint64_t kept = std::min(frames, m_capacity);
    const std::uint64_t skipped = frames - kept;
    for (std::uint64_t i = 0; i < kept; ++i) {
        const std::uint64_t at = (m_written + skipped + i) % m_capacity;
        std::fill_n(&m_ring[at * m_channels], m_channels, 0.0f);
    }
    m_written += frames;
}

std::uint64_t DeviceMonitor::heardFrames() const
{
    // Guards the unsigned subtraction until the first frame has become audible.
    return m_written > m_delay ? m_written - m_delay : 0;
}

std::vector<float> DeviceMonitor::lastHeard(std::uint64_t frames) const
{
    const std::uint64_t heard = heardFrames();
    // With capacity 10, delay 4 and 25 frames written, the ring holds frames 15 to 24; 21 have
    // been heard, so at most 6 (15 to 20) can be returned.
    frames = std::min({ frames, heard, m_capacity - m_delay });
    std::vector<float> out(std::size_t(frames) * m_channels);
    const std::uint64_t first = heard - frames;
    for (std::uint64_t i = 0; i < frames; ++i) {
        const std::uint64_t at = (first + i) % m_capacity;
        std::memcpy(&out[i * m_channels], &m_ring[at * m_channels], m_channels * sizeof(float));
    }
    return out;
}

} // namespace hal
