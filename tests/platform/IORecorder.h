#pragma once

#include "platform/hal/Hal.h"

#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

namespace olbrix::test {

/// An I/O procedure for tests: records one input buffer of every cycle (up to a capacity fixed up
/// front) and can render a sine into every output buffer. Created, started and read on the main thread;
/// its block runs on its own queue.
class IORecorder {
public:
    IORecorder(hal::ObjectID device, std::size_t inputBuffer, std::size_t capacitySamples)
        : device_(device)
        , inputBuffer_(inputBuffer)
        , recorded_(capacitySamples)
    {
    }
    ~IORecorder() { destroy(); }

    void renderSine(double frequency, double level, double rate)
    {
        frequency_ = frequency;
        level_ = level;
        rate_ = rate;
    }

    hal::OSStatus create()
    {
        return hal::createIOProcIDWithBlock(&proc_, device_, queue_,
            [this](const hal::AudioTimeStamp*, const hal::AudioBufferList* in, const hal::AudioTimeStamp*,
                hal::AudioBufferList* out, const hal::AudioTimeStamp*) { cycle(in, out); });
    }
    hal::OSStatus start() { return hal::deviceStart(device_, proc_); }
    hal::OSStatus stop() { return hal::deviceStop(device_, proc_); }
    void destroy()
    {
        if (proc_) {
            hal::deviceStop(device_, proc_);
            hal::destroyIOProcID(device_, proc_);
            proc_ = nullptr;
        }
        queue_.sync([] {});
    }

    /// Interleaved samples recorded so far.
    std::vector<float> recorded() const
    {
        return { recorded_.begin(), recorded_.begin() + long(written_.load()) };
    }
    std::vector<float> recordedTail(std::size_t samples) const
    {
        const std::size_t end = written_.load();
        const std::size_t begin = end > samples ? end - samples : 0;
        return { recorded_.begin() + long(begin), recorded_.begin() + long(end) };
    }
    std::uint32_t bufferCount() const { return buffers_.load(); }
    std::uint32_t channels() const { return channels_.load(); }
    std::uint32_t lastFrames() const { return frames_.load(); }
    std::uint64_t cycles() const { return cycles_.load(); }

private:
    void cycle(const hal::AudioBufferList* in, hal::AudioBufferList* out)
    {
        cycles_.fetch_add(1);
        buffers_ = in ? in->mNumberBuffers : 0;
        if (in && inputBuffer_ < in->mNumberBuffers) {
            const hal::AudioBuffer& buffer = in->mBuffers[inputBuffer_];
            const std::uint32_t channels = buffer.mNumberChannels ? buffer.mNumberChannels : 1;
            channels_ = channels;
            frames_ = buffer.mDataByteSize / (4 * channels);
            const auto* samples = static_cast<const float*>(buffer.mData);
            std::size_t at = written_.load();
            const std::size_t count = std::min<std::size_t>(buffer.mDataByteSize / 4, recorded_.size() - at);
            std::copy(samples, samples + count, recorded_.begin() + long(at));
            written_ = at + count;
        }
        if (!out || frequency_ <= 0)
            return;
        std::uint32_t frames = 0;
        for (std::uint32_t b = 0; b < out->mNumberBuffers; ++b) {
            const hal::AudioBuffer& buffer = out->mBuffers[b];
            const std::uint32_t channels = buffer.mNumberChannels ? buffer.mNumberChannels : 1;
            frames = buffer.mDataByteSize / (4 * channels);
            auto* samples = static_cast<float*>(buffer.mData);
            for (std::uint32_t i = 0; i < frames; ++i) {
                const float value
                    = float(level_ * std::sin(2 * std::numbers::pi * (phase_ + i * frequency_ / rate_)));
                for (std::uint32_t c = 0; c < channels; ++c)
                    samples[i * channels + c] = value;
            }
        }
        phase_ = std::fmod(phase_ + frames * frequency_ / rate_, 1.0);
    }

    hal::ObjectID device_;
    std::size_t inputBuffer_;
    dispatch::Queue queue_ { "test.io-recorder" };
    hal::IOProcID proc_ = nullptr;
    std::vector<float> recorded_;
    std::atomic<std::size_t> written_ { 0 };
    std::atomic<std::uint32_t> buffers_ { 0 };
    std::atomic<std::uint32_t> channels_ { 0 };
    std::atomic<std::uint32_t> frames_ { 0 };
    std::atomic<std::uint64_t> cycles_ { 0 };
    double frequency_ = 0;
    double level_ = 0;
    double rate_ = 48000;
    double phase_ = 0;
};

} // namespace olbrix::test
