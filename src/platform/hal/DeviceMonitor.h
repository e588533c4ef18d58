#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // Zero pages the kernel maps when first written: seconds of silence cost no time and no memory
    // until a device plays into them.
    struct Unmap {
        std::size_t bytes;
        void operator()(float* ring) const;
    };

    std::uint32_t m_channels;
    std::uint64_t m_capacity;
    std::uint64_t m_delay;
    std::uint64_t m_written = 0;
    std::unique_ptr<float[], Unmap> m_ring;
};

} // namespace hal
