#pragma once

// What a sink plays, as it plays, with the monotonic time of every block: a capture of the sink's
// monitor made by the test itself, so the moment a sound starts or stops can be told to a few
// milliseconds (pw-record cannot say when its file began). Main thread, but the capture's process.

#include "AppSound.h"
#include "platform/hal/pipewire/PipeWireConnection.h"
#include "platform/hal/pipewire/PipeWireStream.h"
#include "support/SignalAnalysis.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace olbrix::test {

inline std::uint64_t monotonicNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

class MonitorProbe final : private hal::pipewire::StreamProcessor {
public:
    static constexpr std::size_t kBlockCapacity = 8192;

    explicit MonitorProbe(const QString& sink, double seconds = 30.0)
        : m_samples(std::size_t(seconds * kAppRate))
        , m_blocks(kBlockCapacity)
    {
        std::string error;
        m_connection = hal::pipewire::PipeWireConnection::open(
            "OLBRIX test probe", "org.olbrix.test.probe", {}, std::chrono::milliseconds(3000), &error);
        if (!m_connection)
            return;
        hal::pipewire::StreamRequest request;
        request.nodeName = "olbrix-test-probe";
        request.mediaName = "probe of " + sink.toStdString();
        request.target = sink.toStdString();
        request.capture = true;
        request.monitor = true;
        request.channels = 2;
        request.positions = { "FL", "FR" };
        request.rate = kAppRate;
        hal::pipewire::LoopLock lock(*m_connection);
        m_stream = hal::pipewire::PipeWireStream::connect(
            m_connection->core(), m_connection->dataLoop(), request, *this, &error);
    }
    ~MonitorProbe() override
    {
        if (m_connection) {
            hal::pipewire::LoopLock lock(*m_connection);
            m_stream.reset();
        }
        m_connection.reset();
    }
    MonitorProbe(const MonitorProbe&) = delete;
    MonitorProbe& operator=(const MonitorProbe&) = delete;

    bool ready() const { return m_stream != nullptr; }
    std::size_t frames() const { return m_written.load(std::memory_order_acquire); }

    // Waits (pumping the main queue) until `seconds` more have been heard.
    bool listen(double seconds, std::chrono::milliseconds deadline = std::chrono::seconds(20))
    {
        const std::size_t until = frames() + std::size_t(seconds * kAppRate);
        return dispatch::pumpMainUntil([&] { return frames() >= until; }, deadline);
    }

    // The level (dBFS) of `frequency` over the last `seconds` heard.
    double levelOver(double seconds, double frequency) const
    {
        const std::size_t end = frames();
        const std::size_t length = std::min(end, std::size_t(seconds * kAppRate));
        return toDbfs(toneAmplitude(
            std::span<const float>(m_samples.data() + end - length, length), kAppRate, frequency));
    }

    // When (monotonic ns) `frequency` was first heard above `dbfs` over 10 ms at or after `since`.
    std::optional<std::uint64_t> firstHeard(std::uint64_t since, double frequency, double dbfs = -30.0) const
    {
        constexpr std::size_t kWindow = 480;
        const std::size_t end = frames();
        for (std::size_t at = frameAt(since); at + kWindow <= end; at += kWindow / 2) {
            const auto window = std::span<const float>(m_samples.data() + at, kWindow);
            if (toDbfs(toneAmplitude(window, kAppRate, frequency)) > dbfs)
                return timeOf(at);
        }
        return std::nullopt;
    }

private:
    struct Block {
        std::size_t firstFrame = 0;
        std::uint64_t hostTimeNs = 0;
    };

    void process(float* samples, std::uint32_t frames, std::uint32_t channels,
        const hal::pipewire::StreamClock& clock) noexcept override
    {
        std::size_t at = m_written.load(std::memory_order_relaxed);
        const std::size_t block = m_blockCount.load(std::memory_order_relaxed);
        if (block < m_blocks.size())
            m_blocks[block] = { at, clock.hostTimeNs ? clock.hostTimeNs : monotonicNow() };
        for (std::uint32_t i = 0; i < frames && at < m_samples.size(); ++i)
            m_samples[at++] = samples[std::size_t(i) * channels];
        m_blockCount.store(std::min(block + 1, m_blocks.size()), std::memory_order_release);
        m_written.store(at, std::memory_order_release);
    }

    std::size_t frameAt(std::uint64_t time) const
    {
        const std::size_t count = m_blockCount.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < count; ++i) {
            if (m_blocks[i].hostTimeNs >= time)
                return m_blocks[i].firstFrame;
        }
        return frames();
    }
    std::uint64_t timeOf(std::size_t frame) const
    {
        const std::size_t count = m_blockCount.load(std::memory_order_acquire);
        std::uint64_t time = 0;
        for (std::size_t i = 0; i < count && m_blocks[i].firstFrame <= frame; ++i)
            time = m_blocks[i].hostTimeNs
                + std::uint64_t(double(frame - m_blocks[i].firstFrame) * 1e9 / kAppRate);
        return time;
    }

    std::vector<float> m_samples;
    std::vector<Block> m_blocks;
    std::atomic<std::size_t> m_written { 0 };
    std::atomic<std::size_t> m_blockCount { 0 };
    std::unique_ptr<hal::pipewire::PipeWireConnection> m_connection;
    std::unique_ptr<hal::pipewire::PipeWireStream> m_stream;
};

} // namespace olbrix::test
