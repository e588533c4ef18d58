#pragma once

// Programs playing tones into the private daemon and what a listener hears of them: shared by the
// tests of taps, aggregates and the mix over PipeWire. Main thread.

#include "ToneFile.h"
#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "support/PrivatePipeWire.h"
#include "support/SignalAnalysis.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <sndfile.h>
#include <span>
#include <vector>

namespace olbrix::test {

inline constexpr double kAppRate = 48000.0;
inline constexpr double kAppLevel = 0.25118864315095801; // -12 dBFS

// pw-play and pw-record read and write on the graph's thread: files in memory keep the disk out.
inline QString memoryFolderTemplate()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QDir(shm).exists() ? shm + QStringLiteral("/olbrix-apps-XXXXXX")
                              : QDir::temp().filePath(QStringLiteral("olbrix-apps-XXXXXX"));
}

/// A program (pw-play) playing a stereo tone at -12 dBFS into a sink for a minute, under its own
/// node name; it is a process of its own to the audio server. `properties`: more of its stream's
/// properties (`application.name=OtherApp`).
class TonePlayer {
public:
    TonePlayer(const QString& name, double frequency, const QString& sink = QStringLiteral("sinkA"),
        const QString& properties = {})
        : m_folder(memoryFolderTemplate())
    {
        const QString file = m_folder.filePath(name + ".wav");
        if (!writeToneFile(file, frequency, kAppLevel, 60.0, 2))
            return;
        m_process = PrivatePipeWire::shared().launch("pw-play",
            { "--target", sink, "-P", QStringLiteral("{ node.name=%1 %2 }").arg(name, properties), file });
    }
    ~TonePlayer() { quit(); }

    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    /// The process object, once the server lists it (0 after a time-out).
    hal::ObjectID process() const
    {
        hal::ObjectID id = 0;
        const std::int32_t pid = std::int32_t(this->pid());
        dispatch::pumpMainUntil([&] {
            std::uint32_t size = sizeof id;
            const hal::PropertyAddress address { hal::kSelectorTranslatePIDToProcess, hal::kScopeGlobal,
                hal::kElementMain };
            return hal::getPropertyData(hal::kSystemObject, address, sizeof pid, &pid, &size, &id)
                == hal::kNoError
                && id != 0;
        });
        return id;
    }
    void quit()
    {
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(3000);
        m_process.reset();
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
};

inline std::vector<float> readWavChannel(const QString& path, int channel)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> frames(std::size_t(info.frames) * info.channels);
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    return channel < info.channels ? olbrix::test::channel(frames, info.channels, channel)
                                   : std::vector<float> {};
}

/// The levels of two tones in what was heard, in dBFS.
struct ToneLevels {
    double a = -200; // 1 kHz
    double b = -200; // 440 Hz
    std::size_t frames = 0;
};

inline ToneLevels levelsOf(std::span<const float> heard, double skipSeconds = 0.3)
{
    ToneLevels levels;
    const auto skip = std::size_t(skipSeconds * kAppRate);
    levels.frames = heard.size();
    if (heard.size() < skip + std::size_t(0.5 * kAppRate))
        return levels;
    const std::span<const float> window = heard.subspan(skip);
    levels.a = toDbfs(toneAmplitude(window, kAppRate, 1000.0));
    levels.b = toDbfs(toneAmplitude(window, kAppRate, 440.0));
    return levels;
}

/// The level of one tone in what was heard, in dBFS.
inline double levelAt(std::span<const float> heard, double frequency, double skipSeconds = 0.3)
{
    const auto skip = std::size_t(skipSeconds * kAppRate);
    if (heard.size() < skip + std::size_t(0.5 * kAppRate))
        return -200;
    return toDbfs(toneAmplitude(heard.subspan(skip), kAppRate, frequency));
}

// Until each recording (stereo float at 48 kHz) holds `seconds` and the 0.3 s a take skips: a
// recorder the session manager links late on a loaded machine records later, not less. 30 s at most.
inline void waitUntilRecorded(const QStringList& paths, double seconds)
{
    const auto bytes = qint64(44 + 2 * sizeof(float) * (seconds + 0.3) * kAppRate);
    QElapsedTimer clock;
    clock.start();
    QThread::msleep(int(seconds * 1000) + 300);
    const auto shortOfIt = [&] {
        return std::any_of(
            paths.begin(), paths.end(), [&](const QString& path) { return QFileInfo(path).size() < bytes; });
    };
    while (shortOfIt() && clock.elapsed() < 30'000)
        QThread::msleep(20);
}

inline std::vector<float> recordMonitorOnce(const QString& sink, double seconds)
{
    QTemporaryDir folder(memoryFolderTemplate());
    const QString path = folder.filePath("monitor.wav");
    auto recorder = PrivatePipeWire::shared().launch("pw-record",
        { "--target", sink, "-P", "{ stream.capture.sink=true }", "--rate", "48000", "--channels", "2",
            "--format", "f32", path });
    waitUntilRecorded({ path }, seconds);
    recorder->terminate();
    recorder->waitForFinished(5000);
    return readWavChannel(path, 0);
}

// A loaded machine can miss a graph cycle for any program (pw-play into pw-record drops out the
// same way there): a take with a silent 10 ms piece where a tone plays, or with a jump in its
// waveform (frames lost or repeated: the tone's phase jumps, and a level read over the whole
// take falls by as much as the two halves cancel), is taken again, twice at most.
inline bool droppedOut(std::span<const float> heard)
{
    const auto skip = std::size_t(0.3 * kAppRate);
    if (heard.size() <= skip || rms(heard.subspan(skip)) < 0.05)
        return false; // silence throughout is what was played
    for (std::size_t at = skip; at + 480 <= heard.size(); at += 480) {
        if (rms(heard.subspan(at, 480)) < 0.02)
            return true;
    }
    return countDiscontinuities(heard.subspan(skip)) > 0;
}

/// `seconds` of what a sink plays (its monitor, left channel), recorded by pw-record.
inline std::vector<float> recordMonitor(const QString& sink, double seconds)
{
    std::vector<float> heard;
    for (int take = 1; take <= 3; ++take) {
        heard = recordMonitorOnce(sink, seconds);
        if (!droppedOut(heard))
            break;
        std::cout << "[ retake   ] take " << take << " at " << sink.toStdString() << " dropped out\n";
    }
    return heard;
}

/// The same for several sinks over one stretch of time: what each plays while the others play
/// theirs. A take that dropped out is taken again, alone.
inline std::vector<std::vector<float>> recordMonitors(const QStringList& sinks, double seconds)
{
    QTemporaryDir folder(memoryFolderTemplate());
    std::vector<std::unique_ptr<QProcess>> recorders;
    for (qsizetype i = 0; i < sinks.size(); ++i)
        recorders.push_back(PrivatePipeWire::shared().launch("pw-record",
            { "--target", sinks[i], "-P", "{ stream.capture.sink=true }", "--rate", "48000", "--channels",
                "2", "--format", "f32", folder.filePath(QStringLiteral("monitor%1.wav").arg(i)) }));
    QStringList paths;
    for (qsizetype i = 0; i < sinks.size(); ++i)
        paths << folder.filePath(QStringLiteral("monitor%1.wav").arg(i));
    waitUntilRecorded(paths, seconds);
    for (const auto& recorder : recorders)
        recorder->terminate();
    std::vector<std::vector<float>> heard;
    for (qsizetype i = 0; i < sinks.size(); ++i) {
        recorders[std::size_t(i)]->waitForFinished(5000);
        heard.push_back(readWavChannel(folder.filePath(QStringLiteral("monitor%1.wav").arg(i)), 0));
        if (droppedOut(heard.back()))
            heard.back() = recordMonitor(sinks[i], seconds);
    }
    return heard;
}

/// Keeps the left channel of what an I/O block reads from its first input buffer, in memory made
/// beforehand.
struct InputCapture {
    std::vector<float> samples = std::vector<float>(std::size_t(kAppRate) * 20);
    std::atomic<std::size_t> written { 0 };

    void read(const hal::AudioBufferList* input)
    {
        if (!input || input->mNumberBuffers == 0)
            return;
        const hal::AudioBuffer& buffer = input->mBuffers[0];
        const std::uint32_t channels = std::max(buffer.mNumberChannels, 1u);
        const std::size_t frames = buffer.mDataByteSize / (channels * sizeof(float));
        const auto* data = static_cast<const float*>(buffer.mData);
        std::size_t at = written.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < frames && at < samples.size(); ++i)
            samples[at++] = data ? data[i * channels] : 0.0f;
        written.store(at, std::memory_order_release);
    }
    std::size_t mark() const { return written.load(std::memory_order_acquire); }
    std::span<const float> heardSince(std::size_t mark) const
    {
        const std::size_t end = written.load(std::memory_order_acquire);
        return { samples.data() + std::min(mark, end), end - std::min(mark, end) };
    }
};

} // namespace olbrix::test
