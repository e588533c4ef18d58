#pragma once

#include <cstdint>
#include <vector>

namespace hal {

/// The last seconds of what an emulated output device played, as a listener hears them: frames become
/// audible `delayFrames` after their cycle (the device's latency and safety offset). Written by the
/// server's cycle thread under the server's lock; read under the same lock.
class DeviceMonitor {
public:
    DeviceMonitor(std::uint32_t channels, std::uint32_t capacityFrames, std::uint32_t delayFrames);

    std::uint32_t channels() const { return m_channels; }
    void write(const float* interleaved, std::uint32_t frames);
    // Frames of silence: what a device that is not cycling plays.
    void writeSilence(std::uint64_t frames);
    /// Frames heard so far.
    std::uint64_t heardFrames() const;
    /// The last `frames` heard frames, interleaved (fewer when fewer were heard or kept).
    std::vector<float> lastHeard(std::uint64_t frames) const;

private:
    std::uint32_t m_channels;
    std::uint64_t m_capacity;
    std::uint64_t m_delay;
    std::uint64_t m_written = 0;
    std::vector<float> m_ring;
};

} // namespace hal
