#pragma once

// What a sink plays, as it plays: pw-record of the sink's monitor written to a pipe and read as it
// arrives, each piece stamped with the moment it came, so that the moment a sound starts can be
// told to about a graph cycle. A program of its own, as a listener is: nothing of the test's
// process stands between the sink and what is measured. Main thread (the pipe is read while the
// main queue is pumped).

#include "AppSound.h"
#include "support/PrivatePipeWire.h"
#include "support/SignalAnalysis.h"

#include <QByteArray>
#include <QProcess>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

namespace olbrix::test {

inline std::uint64_t monotonicNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

class MonitorProbe {
public:
    explicit MonitorProbe(const QString& sink)
    {
        m_recorder = PrivatePipeWire::shared().launch("pw-record",
            { "--target", sink, "-P", "{ stream.capture.sink=true }", "--rate", "48000", "--channels", "2",
                "--format", "f32", "-" });
        if (m_recorder)
            QObject::connect(m_recorder.get(), &QProcess::readyReadStandardOutput, [this] { take(); });
    }
    ~MonitorProbe()
    {
        if (!m_recorder)
            return;
        QObject::disconnect(m_recorder.get(), nullptr, nullptr, nullptr);
        m_recorder->kill();
        m_recorder->waitForFinished(3000);
    }
    MonitorProbe(const MonitorProbe&) = delete;
    MonitorProbe& operator=(const MonitorProbe&) = delete;

    bool ready() const { return m_recorder && m_recorder->state() != QProcess::NotRunning; }
    std::size_t frames() const { return m_left.size(); }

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
        if (length == 0)
            return -200;
        return toDbfs(
            toneAmplitude(std::span<const float>(m_left.data() + end - length, length), kAppRate, frequency));
    }

    // About when (monotonic ns) `frequency` was first heard above `dbfs` over 10 ms, among what
    // arrived after `since`; none when it was not.
    std::optional<std::uint64_t> firstHeard(std::uint64_t since, double frequency, double dbfs = -30.0) const
    {
        constexpr std::size_t kWindow = 480;
        for (std::size_t at = firstFrameAfter(since); at + kWindow <= frames(); at += kWindow / 2) {
            const auto window = std::span<const float>(m_left.data() + at, kWindow);
            if (toDbfs(toneAmplitude(window, kAppRate, frequency)) > dbfs)
                return timeOf(at);
        }
        return std::nullopt;
    }

private:
    struct Piece {
        std::size_t end = 0; // frames heard once it came
        std::uint64_t arrived = 0;
    };

    void take()
    {
        m_pending += m_recorder->readAllStandardOutput();
        if (!m_headerDone && !skipHeader())
            return;
        constexpr std::size_t kFrameBytes = 2 * sizeof(float);
        const std::size_t whole = std::size_t(m_pending.size()) / kFrameBytes;
        for (std::size_t i = 0; i < whole; ++i) {
            float left = 0;
            std::memcpy(&left, m_pending.constData() + i * kFrameBytes, sizeof left);
            m_left.push_back(left);
        }
        m_pending.remove(0, qsizetype(whole * kFrameBytes));
        if (whole > 0)
            m_pieces.push_back({ m_left.size(), monotonicNow() });
    }

    // A WAV header when the tool writes one (up to its "data" chunk); raw samples otherwise.
    bool skipHeader()
    {
        if (m_pending.size() < 12)
            return false;
        if (!m_pending.startsWith("RIFF")) {
            m_headerDone = true;
            return true;
        }
        const qsizetype data = m_pending.indexOf("data");
        if (data < 0 || m_pending.size() < data + 8)
            return false;
        m_pending.remove(0, data + 8);
        m_headerDone = true;
        return true;
    }

    std::size_t firstFrameAfter(std::uint64_t time) const
    {
        std::size_t start = 0;
        for (const Piece& piece : m_pieces) {
            if (piece.arrived >= time)
                return start;
            start = piece.end;
        }
        return frames();
    }
    // A frame came with its piece, which ended at the piece's arrival.
    std::uint64_t timeOf(std::size_t frame) const
    {
        for (const Piece& piece : m_pieces) {
            if (frame < piece.end)
                return piece.arrived - std::uint64_t(double(piece.end - frame) * 1e9 / kAppRate);
        }
        return monotonicNow();
    }

    std::unique_ptr<QProcess> m_recorder;
    QByteArray m_pending;
    bool m_headerDone = false;
    std::vector<float> m_left;
    std::vector<Piece> m_pieces;
};

} // namespace olbrix::test
