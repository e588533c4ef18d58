#include "platform/hal/DeviceMonitor.h"

#include <algorithm>
#include <cstring>

namespace hal {

DeviceMonitor::DeviceMonitor(std::uint32_t channels, std::uint32_t capacityFrames, std::uint32_t delayFrames)
    : channels_(std::max<std::uint32_t>(channels, 1))
    , capacity_(std::max<std::uint64_t>(capacityFrames, 1) + delayFrames)
    , delay_(delayFrames)
    , ring_(std::size_t(capacity_) * channels_, 0.0f)
{
}

void DeviceMonitor::write(const float* interleaved, std::uint32_t frames)
{
    std::uint64_t done = 0;
    while (done < frames) {
        const std::uint64_t at = (written_ + done) % capacity_;
        const std::uint64_t run = std::min<std::uint64_t>(frames - done, capacity_ - at);
        std::memcpy(&ring_[at * channels_], interleaved + done * channels_, run * channels_ * sizeof(float));
        done += run;
    }
    written_ += frames;
}

void DeviceMonitor::writeSilence(std::uint64_t frames)
{
    // Only the last `capacity_` frames can be heard again; the count still moves by all of them.
    const std::uint64_t kept = std::min(frames, capacity_);
    const std::uint64_t skipped = frames - kept;
    for (std::uint64_t i = 0; i < kept; ++i) {
        const std::uint64_t at = (written_ + skipped + i) % capacity_;
        std::fill_n(&ring_[at * channels_], channels_, 0.0f);
    }
    written_ += frames;
}

std::uint64_t DeviceMonitor::heardFrames() const
{
    return written_ > delay_ ? written_ - delay_ : 0;
}

std::vector<float> DeviceMonitor::lastHeard(std::uint64_t frames) const
{
    const std::uint64_t heard = heardFrames();
    frames = std::min({ frames, heard, capacity_ - delay_ });
    std::vector<float> out(std::size_t(frames) * channels_);
    const std::uint64_t first = heard - frames;
    for (std::uint64_t i = 0; i < frames; ++i) {
        const std::uint64_t at = (first + i) % capacity_;
        std::memcpy(&out[i * channels_], &ring_[at * channels_], channels_ * sizeof(float));
    }
    return out;
}

} // namespace hal
