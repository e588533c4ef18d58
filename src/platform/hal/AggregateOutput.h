#pragma once

#include <cstdint>
#include <vector>

namespace hal {

/// The frames an aggregate device's cycles rendered, kept in a short ring the way a driver's buffer
/// keeps them: sub-devices read from it at their own pace, so a reader whose clock parts from the
/// aggregate's reads stale or overwritten frames. Touched under the server's lock only.
class AggregateOutputRing {
public:
    AggregateOutputRing(std::uint32_t channels, std::uint32_t capacityFrames);

    std::uint32_t channels() const { return m_channels; }
    std::int64_t capacity() const { return m_capacity; }
    /// Frames written since the aggregate started.
    std::int64_t written() const { return m_written; }
    void write(const float* interleaved, std::uint32_t frames);
    float at(std::int64_t frame, std::uint32_t channel) const;

private:
    std::uint32_t m_channels;
    std::int64_t m_capacity;
    std::int64_t m_written = 0;
    std::vector<float> m_ring;
};

/// How one sub-device plays an aggregate's output. Without drift compensation it steps through the
/// aggregate's frames at the ratio of the two nominal rates, so a real clock difference slowly moves
/// it out of the valid part of the ring (drop-outs and repeats). With compensation it steps at the
/// ratio of the real rates, corrected towards the middle of the window, and interpolates (cubic). A
/// reader that drifts through its whole margin is put back in the middle: a repeat or a drop-out.
class SubDeviceReader {
public:
    struct Setup {
        double nominalStep = 1.0; ///< aggregate nominal rate / sub-device nominal rate
        double actualStep = 1.0; ///< aggregate real rate / sub-device real rate
        bool driftCompensated = false;
        std::uint32_t firstChannel = 0; ///< within the aggregate's frame
        std::uint32_t channelCount = 2;
        std::uint32_t slackFrames = 128;
    };
    explicit SubDeviceReader(Setup setup);

    /// Adds `frames` frames for the sub-device's cycle into `out` (interleaved, `outChannels`).
    /// `aggregatePosition`: where the aggregate's clock stands now, in its frames (fractional).
    void read(const AggregateOutputRing& ring, double aggregatePosition, std::uint32_t frames, float* out,
        std::uint32_t outChannels);
    /// The clock device of an aggregate that runs in step with it: adds the last `frames` frames the
    /// aggregate made, in this very cycle.
    void readLatest(
        const AggregateOutputRing& ring, std::uint32_t frames, float* out, std::uint32_t outChannels) const;

private:
    Setup m_setup;
    bool m_primed = false;
    double m_position = 0;
};

} // namespace hal
