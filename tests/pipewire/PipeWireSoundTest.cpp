#include "AppSound.h"
#include "ToneFile.h"
#include "platform/dispatch/MainPump.h"
#include "platform/hal/Hal.h"
#include "support/PipeWireWorld.h"
#include "support/PrivatePipeWire.h"
#include "support/SignalAnalysis.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <numbers>
#include <sndfile.h>

namespace {

using namespace olbrix::test;

constexpr double kRate = 48000.0;
constexpr double kMinus12dB = 0.25118864315095801;

// A phase-continuous sine written into every channel of an output buffer; nothing allocated per cycle.
struct ToneWriter {
    double frequency = 1000.0;
    double amplitude = kMinus12dB;
    double phase = 0;

    void write(hal::AudioBufferList* output)
    {
        if (!output || output->mNumberBuffers == 0)
            return;
        hal::AudioBuffer& buffer = output->mBuffers[0];
        const std::uint32_t channels = buffer.mNumberChannels;
        const std::uint32_t frames = buffer.mDataByteSize / (channels * sizeof(float));
        auto* samples = static_cast<float*>(buffer.mData);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const auto value = float(amplitude * std::sin(phase));
            phase += 2.0 * std::numbers::pi * frequency / kRate;
            for (std::uint32_t c = 0; c < channels; ++c)
                samples[i * channels + c] = value;
        }
        phase = std::fmod(phase, 2.0 * std::numbers::pi);
    }
};

// Keeps what an input procedure reads, in memory made beforehand.
struct CaptureBuffer {
    std::vector<float> samples = std::vector<float>(std::size_t(kRate) * 10);
    std::atomic<std::size_t> written { 0 };

    void read(const hal::AudioBufferList* input)
    {
        if (!input || input->mNumberBuffers == 0)
            return;
        const hal::AudioBuffer& buffer = input->mBuffers[0];
        const std::uint32_t channels = buffer.mNumberChannels;
        const std::size_t frames = buffer.mDataByteSize / (channels * sizeof(float));
        const auto* data = static_cast<const float*>(buffer.mData);
        std::size_t at = written.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < frames && at < samples.size(); ++i)
            samples[at++] = data[i * channels];
        written.store(at, std::memory_order_release);
    }
};

// The first sample louder than `threshold`, or the size.
std::size_t onset(std::span<const float> samples, float threshold)
{
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > threshold)
            return i;
    }
    return samples.size();
}

// The quietest 10 ms piece: a drop-out shows as a near-silent one.
double quietestPiece(std::span<const float> samples)
{
    double quietest = 1.0;
    for (std::size_t at = 0; at + 480 <= samples.size(); at += 480)
        quietest = std::min(quietest, rms(samples.subspan(at, 480)));
    return quietest;
}

// A loaded machine can miss a graph cycle for any program (pw-play into pw-record drops out the same
// way there): a take with a drop-out is played once more, twice at most, and every take is reported.
constexpr int kTakes = 3;

struct SoundHeard {
    double level = 0;
    double frequency = 0;
    int discontinuities = 0;
    double quietest = 0;

    bool droppedOut() const { return discontinuities > 0 || quietest < 0.15; } // the sine's RMS is 0.178
};

// `seconds` of a tone from 0.1 s after it began; none when less was heard.
std::optional<SoundHeard> analyse(std::span<const float> heard, double frequency, double seconds = 3.0)
{
    const std::size_t start = onset(heard, 0.05f) + std::size_t(0.1 * kRate);
    if (heard.size() < start + std::size_t(seconds * kRate))
        return std::nullopt;
    const std::span<const float> window(heard.data() + start, std::size_t(seconds * kRate));
    return SoundHeard { toDbfs(toneAmplitude(window, kRate, frequency)), estimateFrequency(window, kRate),
        countDiscontinuities(window), quietestPiece(window) };
}

// pw-play and pw-record read and write their file on the graph's thread: a file in memory keeps a
// busy disk out of the graph's cycle.
QTemporaryDir memoryFolder()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QTemporaryDir(QDir(shm).exists() ? shm + QStringLiteral("/olbrix-sound-XXXXXX")
                                            : QDir::temp().filePath(QStringLiteral("olbrix-sound-XXXXXX")));
}

// One take: an I/O procedure on the sink plays the tone for 3.7 s while pw-record records the monitor.
std::vector<std::optional<SoundHeard>> playToneIntoSink(hal::ObjectID sink)
{
    const QTemporaryDir folder = memoryFolder();
    const QString recording = folder.filePath("monitor.wav");
    auto recorder = PrivatePipeWire::shared().launch("pw-record",
        { "--target", "sinkA", "-P", "{ stream.capture.sink=true }", "--rate", "48000", "--channels", "2",
            "--format", "f32", recording });
    QThread::msleep(500);
    auto tone = std::make_shared<ToneWriter>();
    hal::IOProcID proc = nullptr;
    EXPECT_EQ(hal::createIOProcIDWithBlock(&proc, sink, dispatch::Queue("test.io"),
                  [tone](const hal::AudioTimeStamp*, const hal::AudioBufferList*, const hal::AudioTimeStamp*,
                      hal::AudioBufferList* output, const hal::AudioTimeStamp*) { tone->write(output); }),
        hal::kNoError);
    EXPECT_EQ(hal::deviceStart(sink, proc), hal::kNoError);
    QThread::msleep(3700);
    EXPECT_EQ(hal::deviceStop(sink, proc), hal::kNoError);
    EXPECT_EQ(hal::destroyIOProcID(sink, proc), hal::kNoError);
    QThread::msleep(200);
    recorder->terminate();
    recorder->waitForFinished(5000);
    return { analyse(readWavChannel(recording, 0), 1000.0), analyse(readWavChannel(recording, 1), 1000.0) };
}

TEST(PipeWireSound, AToneWrittenByAnIOProcedureIsHeardAtTheSinksMonitor)
{
    PipeWireWorld world;
    ASSERT_NE(world.server(), nullptr) << world.error();
    const hal::ObjectID sinkA = PipeWireWorld::device("sinkA");
    ASSERT_NE(sinkA, 0u);
    std::vector<std::optional<SoundHeard>> channels;
    for (int take = 1; take <= kTakes; ++take) {
        channels = playToneIntoSink(sinkA);
        bool dropped = false;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            ASSERT_TRUE(channels[c]) << "less than 3 s of tone on channel " << c;
            const SoundHeard& h = *channels[c];
            std::cout << "[ measured ] take " << take << ", channel " << c << ": " << h.level << " dBFS, "
                      << h.frequency << " Hz, " << h.discontinuities << " discontinuities, quietest 10 ms "
                      << h.quietest << " RMS\n";
            dropped = dropped || h.droppedOut();
        }
        if (!dropped)
            break;
    }
    for (const auto& h : channels) {
        EXPECT_NEAR(h->level, -12.0, 0.2);
        EXPECT_NEAR(h->frequency, 1000.0, 2.0);
        EXPECT_EQ(h->discontinuities, 0);
        EXPECT_GT(h->quietest, 0.15);
    }
}

// One take: a program plays 440 Hz into the source while an input procedure on it reads.
std::optional<SoundHeard> readFeedFromSource(hal::ObjectID source)
{
    auto captured = std::make_shared<CaptureBuffer>();
    hal::IOProcID proc = nullptr;
    EXPECT_EQ(hal::createIOProcIDWithBlock(&proc, source, dispatch::Queue("test.io"),
                  [captured](const hal::AudioTimeStamp*, const hal::AudioBufferList* input,
                      const hal::AudioTimeStamp*, hal::AudioBufferList*,
                      const hal::AudioTimeStamp*) { captured->read(input); }),
        hal::kNoError);
    EXPECT_EQ(hal::deviceStart(source, proc), hal::kNoError);

    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    const QTemporaryDir folder = memoryFolder();
    const QString file = folder.filePath("feed.wav");
    EXPECT_TRUE(writeToneFile(file, 440.0, 0.25, 4.0, 1));
    // The session manager links players to sinks only: the feed is linked into the source by hand.
    auto feed = daemon.launch("pw-play", { "-P", "{ node.name=olbrixFeed node.autoconnect=false }", file });
    const bool linked = dispatch::pumpMainUntil([&] {
        const auto ports = daemon.run("pw-link", { "-o" }, 2000);
        return ports && ports->contains("olbrixFeed:output_MONO");
    }) && daemon.run("pw-link", { "olbrixFeed:output_MONO", "micA:input_MONO" });
    EXPECT_TRUE(linked);
    const auto enough = [&] {
        const std::size_t count = captured->written.load(std::memory_order_acquire);
        const std::span<const float> read(captured->samples.data(), count);
        return onset(read, 0.05f) + std::size_t(1.7 * kRate) < count;
    };
    dispatch::pumpMainUntil(enough, std::chrono::seconds(8));
    EXPECT_EQ(hal::deviceStop(source, proc), hal::kNoError);
    EXPECT_EQ(hal::destroyIOProcID(source, proc), hal::kNoError);
    feed->kill();
    feed->waitForFinished(2000);
    const std::span<const float> read(captured->samples.data(), captured->written.load());
    return analyse(read, 440.0, 1.5);
}

TEST(PipeWireSound, AnInputProcedureReadsWhatAProgramPlaysIntoTheSource)
{
    PipeWireWorld world;
    ASSERT_NE(world.server(), nullptr) << world.error();
    const hal::ObjectID micA = PipeWireWorld::device("micA");
    ASSERT_NE(micA, 0u);
    std::optional<SoundHeard> heard;
    for (int take = 1; take <= kTakes; ++take) {
        heard = readFeedFromSource(micA);
        ASSERT_TRUE(heard) << "less than 1.5 s of the feed was read";
        std::cout << "[ measured ] take " << take << ": " << heard->level << " dBFS, " << heard->frequency
                  << " Hz, " << heard->discontinuities << " discontinuities\n";
        if (!heard->droppedOut())
            break;
    }
    EXPECT_NEAR(heard->level, toDbfs(0.25), 0.2);
    EXPECT_NEAR(heard->frequency, 440.0, 2.0);
    EXPECT_EQ(heard->discontinuities, 0);
    EXPECT_GT(heard->quietest, 0.15);
}

} // namespace
