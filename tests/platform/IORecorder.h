/*
 * Stands in for an audio client in the tests: the HAL calls a block once per cycle, and that block
 * copies input into a fixed buffer and may write a sine to the output. A test sets the sine if it
 * wants one, then calls create and start, lets time pass, and reads the results. The recorded
 * samples and the figures about the last cycle cross between threads through atomics, with no
 * lock.
 */
#pragma once

#include "platform/hal/Hal.h"

#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

namespace olbrix::test {

/// An I/O procedure for tests: records one input buffer of every cycle (up to a capacity fixed up
/// front) and can render a sine into every output buffer. Created, started and read on the main thread;
/// its block runs on the server's I/O thread (in virtual time, the thread that advances it).
class IORecorder {
public:
    // The capacity counts interleaved samples, not frames: two seconds of stereo at 48000 Hz need
    // 192000. The buffer gets its full size here, so recording does not allocate inside a cycle.
    IORecorder(hal::ObjectID device, std::size_t inputBuffer, std::size_t capacitySamples)
        : m_device(device)
        , m_inputBuffer(inputBuffer)
        , m_recorded(capacitySamples)
    {
    }
    ~IORecorder() { destroy(); }

    // These are plain fields that the cycle reads without synchronisation, so call this before
    // start. A frequency of zero or less leaves the output untouched.
    void renderSine(double frequency, double level, double rate)
    {
        m_frequency = frequency;
        m_level = level;
        m_rate = rate;
    }

    // The block captures this, so the recorder must stay in place until destroy has removed the
    // procedure.
    hal::OSStatus create()
    {
        return hal::createIOProcIDWithBlock(&m_proc, m_device, m_queue,
            [this](const hal::AudioTimeStamp*, const hal::AudioBufferList* in, const hal::AudioTimeStamp*,
                hal::AudioBufferList* out, const hal::AudioTimeStamp*) { cycle(in, out); });
    }
    hal::OSStatus start() { return hal::deviceStart(m_device, m_proc); }
    hal::OSStatus stop() { return hal::deviceStop(m_device, m_proc); }
    void destroy()
    {
        if (m_proc) {
            hal::deviceStop(m_device, m_proc);
            hal::destroyIOProcID(m_device, m_proc);
            m_proc = nullptr;
        }
        // Waits for work already on the queue, so a cycle under way has finished before the
        // members it uses go away.
        m_queue.sync([] {});
    }

    /// Interleaved samples recorded so far.
    std::vector<float> recorded() const
    {
        return { m_recorded.begin(), m_recorded.begin() + long(m_written.load()) };
    }
    std::vector<float> recordedTail(std::size_t samples) const
    {
        // The count is loaded once so that both ends of the range agree. When less has been
        // recorded than was asked for, the result is simply shorter.
        const std::size_t end = m_written.load();
        const std::size_t begin = end > samples ? end - samples : 0;
        return { m_recorded.begin() + long(begin), m_recorded.begin() + long(end) };
    }
    std::uint32_t bufferCount() const { return m_buffers.load(); }
    std::uint32_t channels() const { return m_channels.load(); }
    std::uint32_t lastFrames() const { return m_frames.load(); }
    std::uint64_t cycles() const { return m_cycles.load(); }

private:
    void cycle(const hal::AudioBufferList* in, hal::AudioBufferList* out)
    {
        m_cycles.fetch_add(1);
        m_buffers = in ? in->mNumberBuffers : 0;
        if (in && m_inputBuffer < in->mNumberBuffers) {
            const hal::AudioBuffer& buffer = in->mBuffers[m_inputBuffer];
            // A channel count of zero is treated as one, which keeps the division below defined.
            const std::uint32_t channels = buffer.mNumberChannels ? buffer.mNumberChannels : 1;
            m_channels = channels;
            m_frames = buffer.mDataByteSize / (4 * channels);
            const auto* samples = static_cast<const float*>(buffer.mData);
            std::size_t at = m_written.load();
            // Once the buffer is full the count becomes zero, so the earliest samples are kept and
            // later ones dropped. The position never passes the size, so the subtraction cannot
            // wrap.
            const std::size_t count = std::min<std::size_t>(buffer.mDataByteSize / 4, m_recorded.size() - at);
            std::copy(samples, samples + count, m_recorded.begin() + long(at));
            // Stored after the copy, so a reader that sees the new count also finds the samples in
            // place.
            m_written = at + count;
        }
        if (!out || m_frequency <= 0)
            return;
        std::uint32_t frames = 0;
        for (std::uint32_t b = 0; b < out->mNumberBuffers; ++b) {
            const hal::AudioBuffer& buffer = out->mBuffers[b];
            const std::uint32_t channels = buffer.mNumberChannels ? buffer.mNumberChannels : 1;
            frames = buffer.mDataByteSize / (4 * channels);
            auto* samples = static_cast<float*>(buffer.mData);
            for (std::uint32_t i = 0; i < frames; ++i) {
                const float value
                    = float(m_level * std::sin(2 * std::numbers::pi * (m_phase + i * m_frequency / m_rate)));
                for (std::uint32_t c = 0; c < channels; ++c)
                    samples[i * channels + c] = value;
            }
        }
        // The phase is kept in turns, and the frame count comes from the last buffer. From phase
        // 0, 512 frames of 1000 Hz at 48000 Hz are 10.667 turns, so 0.667 is carried into the next
        // cycle. Dropping whole turns keeps the value small and precise in long runs.
        m_phase = std::fmod(m_phase + frames * m_frequency / m_rate, 1.0);
    }

    hal::ObjectID m_device;
    std::size_t m_inputBuffer;
    dispatch::Queue m_queue { "test.io-recorder" };
    hal::IOProcID m_proc = nullptr;
    std::vector<float> m_recorded;
    std::atomic<std::size_t> m_written { 0 };
    std::atomic<std::uint32_t> m_buffers { 0 };
    std::atomic<std::uint32_t> m_channels { 0 };
    std::atomic<std::uint32_t> m_frames { 0 };
    std::atomic<std::uint64_t> m_cycles { 0 };
    double m_frequency = 0;
    double m_level = 0;
    double m_rate = 48000;
    double m_phase = 0;
};

} // namespace olbrix::test
