/*
 * Makes test signals, sends them through an `AudioUnit` and measures the result in decibels. A
 * `Signal` owns one sample vector per channel; `processInBlocks` hands the unit pointers straight
 * into those vectors, one block after another. The level functions then read a stretch `from` up
 * to but not including `to` of a single channel, so a test can leave out a settling time at the
 * start.
 */
#pragma once

#include "platform/au/AudioUnit.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace au::test {

// A deinterleaved multichannel signal with the pointer table `AudioUnit::process` wants.
struct Signal {
    std::vector<std::vector<float>> channels;

    Signal(std::uint32_t channelCount, std::size_t frames)
        : channels(channelCount, std::vector<float>(frames, 0.0f))
    {
    }
    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }

    static Signal sine(
        std::uint32_t channelCount, std::size_t frames, double frequency, double amplitude, double sampleRate)
    {
        Signal s(channelCount, frames);
        for (auto& channel : s.channels) {
            for (std::size_t i = 0; i < frames; ++i)
                channel[i]
                    = float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / sampleRate));
        }
        return s;
    }
    static Signal impulse(std::uint32_t channelCount, std::size_t frames, float height, std::size_t at = 0)
    {
        Signal s(channelCount, frames);
        // `at` must be below `frames`; the index is not checked.
        for (auto& channel : s.channels)
            channel[at] = height;
        return s;
    }
    static Signal noise(std::uint32_t channelCount, std::size_t frames, unsigned seed)
    {
        Signal s(channelCount, frames);
        // One generator runs on through the channels, so their noise differs, while the same seed
        // repeats the signal.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        for (auto& channel : s.channels) {
            for (auto& sample : channel)
                sample = uniform(random);
        }
        return s;
    }
};

// Runs the whole signal through `unit` in blocks of at most `block` frames; every block must
// render. The unit must be allocated.
inline bool processInBlocks(AudioUnit& unit, Signal& signal, std::uint32_t block)
{
    std::vector<float*> pointers(signal.channels.size());
    // `block` must be above zero, as it is what moves `start` on.
    for (std::size_t start = 0; start < signal.frames(); start += block) {
        // The last block takes what is left: 1000 frames in blocks of 512 are rendered as 512 and
        // 488.
        const auto frames = std::uint32_t(std::min<std::size_t>(block, signal.frames() - start));
        for (std::size_t c = 0; c < pointers.size(); ++c)
            pointers[c] = signal.channels[c].data() + start;
        if (unit.process(pointers.data(), frames) != RenderStatus::ok)
            return false;
    }
    return true;
}

// The level of a stretch of one channel, as the amplitude of a sine of equal power, in dB.
inline double sineLevelDb(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * double(samples[i]);
    const double rms = std::sqrt(sum / double(to - from));
    // A full-scale sine has an RMS of 0.7071, which the factor brings back to 1, so 0 dB; silence
    // gives minus infinity.
    return 20 * std::log10(rms * std::sqrt(2.0));
}

// The largest magnitude of either sign, so -0.5 counts as about -6 dB.
inline double peakDb(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    float peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return 20 * std::log10(double(peak));
}

} // namespace au::test
