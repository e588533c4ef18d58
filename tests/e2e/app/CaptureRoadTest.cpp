// Recordings heard end to end: the test tone, an emulated application and an input device
// recorded in virtual time and read back by independent tools (ffprobe, sox, ffmpeg).
#include "app/QuitSignalBridge.h"
#include "audio/DeviceInputSession.h"
#include "platform/engine/AudioFileFaults.h"
#include "support/AudioFileProbe.h"
#include "support/BoundedLoop.h"
#include "support/CaptureFixture.h"
#include "support/SignalAnalysis.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <span>

namespace olbrix::test {
namespace {

using Format = CaptureController::FileFormat;

// The middle of a decoded stereo file's left channel, clear of a codec's edges.
std::vector<float> middleLeft(const std::vector<float>& interleaved, double skipSeconds = 0.1)
{
    const auto left = channel(interleaved, 2, 0);
    const auto skip = std::size_t(skipSeconds * MixWorld::kSampleRate);
    // Both ends are cut, so a file no longer than twice the skip gives an empty result instead of
    // crossed iterators. At 48 kHz the default 0.1 s takes 4800 frames from each end, and anything
    // up to 9600 frames comes back empty.
    if (left.size() <= 2 * skip)
        return {};
    return std::vector<float>(left.begin() + long(skip), left.end() - long(skip));
}

struct FormatCase {
    Format format;
    const char* codec;
    // Where this is set, the probed and decoded lengths must equal the frames the capture says it
    // wrote. The AAC case is held only to the 0.02 s tolerance on the probed duration.
    bool exactLength;
    bool readBySox; // sox misreads float CAF; ffmpeg reads that and AAC
};

class ToneRecording : public CaptureFixture, public ::testing::WithParamInterface<FormatCase> { };

TEST_P(ToneRecording, ThreeSecondsOfToneReadBackAt48kHzStereo)
{
    const FormatCase c = GetParam();
    capture->setFormat(c.format);
    capture->record();
    ASSERT_TRUE(capture->isRecording()) << capture->statusLine().toStdString();
    EXPECT_TRUE(capture->statusLine().startsWith("Recording → OLBRIX "));
    run(3.0);
    capture->stop();

    ASSERT_TRUE(capture->lastRecording());
    const auto& summary = *capture->lastRecording();
    const QString name = summary.url.fileName();
    EXPECT_TRUE(name.startsWith("OLBRIX ")) << name.toStdString();
    EXPECT_TRUE(name.endsWith("." + c.format.fileExtension()));
    EXPECT_EQ(capture->statusLine(), QStringLiteral("Done: %1 · 3.0 s").arg(name));
    EXPECT_EQ(capture->elapsed(), summary.seconds);
    // Compared without a tolerance: the elapsed time after a stop is the written frame count over
    // 48000, not a clock reading, so 144000 frames give 3.0 s.
    EXPECT_EQ(capture->elapsed(), double(summary.framesWritten) / 48000.0);
    // The meter falls back to zero on stop, although the tone was playing until then.
    EXPECT_EQ(capture->peak(), 0.0f);
    EXPECT_FALSE(summary.failure);
    EXPECT_TRUE(capture->traceLines().isEmpty()) << "the tone opens no tap or device";
    EXPECT_TRUE(capture->statsLines().isEmpty());

    const QString path = summary.url.toLocalFile();
    const auto probed = probeAudioFile(path);
    ASSERT_TRUE(probed) << path.toStdString();
    EXPECT_EQ(probed->codecName, c.codec);
    EXPECT_EQ(probed->sampleRate, 48000);
    EXPECT_EQ(probed->channels, 2);
    EXPECT_NEAR(probed->durationSeconds, capture->elapsed(), 0.02);
    if (c.exactLength) {
        ASSERT_TRUE(probed->durationFrames);
        EXPECT_EQ(*probed->durationFrames, summary.framesWritten);
    }

    const auto decoded = c.readBySox ? decodeWithSox(path) : decodeWithFfmpeg(path);
    ASSERT_TRUE(decoded);
    if (c.exactLength) {
        // The decoded samples are interleaved stereo, two floats to a frame, so 144000 frames
        // decode to 288000 values.
        EXPECT_EQ(qint64(decoded->size()), 2 * summary.framesWritten);
    }
    const auto left = middleLeft(*decoded);
    EXPECT_NEAR(estimateFrequency(left, 48000.0), 1000.0, 0.5);
    EXPECT_NEAR(toneAmplitude(left, 48000.0, 1000.0), 0.4, 0.01);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, ToneRecording,
    ::testing::Values(FormatCase { Format::wav, "pcm_f32le", true, true },
        FormatCase { Format::caf, "pcm_f32le", true, false },
        FormatCase { Format::m4a, "aac", false, false }),
    [](const auto& info) { return info.param.format.rawValue().toStdString(); });

using CaptureRoad = CaptureFixture;

TEST_F(CaptureRoad, AnApplicationIsRecordedWhileItStaysAudible)
{
    capture->setSource(AppSource { world.appA });
    capture->record();
    ASSERT_TRUE(capture->isRecording()) << capture->statusLine().toStdString();
    EXPECT_EQ(permission->status(), CapturePermission::Status::authorized);
    EXPECT_FALSE(capture->traceLines().isEmpty());
    run(3.0);
    EXPECT_NEAR(world.toneAt(world.speakers, MixWorld::kFrequencyA), MixWorld::kToneLevel, 0.015)
        << "A stays audible at the speakers while it is recorded";
    // Statistics exist only for a recording that opens a tap or device; the tone's test expects
    // none. Here three seconds of virtual time give three lines.
    EXPECT_EQ(capture->statsLines().size(), 3) << "one line per second";
    EXPECT_TRUE(capture->statsLines().back().startsWith("stats: cb/s="));
    capture->stop();

    const auto decoded = decodeWithSox(capture->lastRecording()->url.toLocalFile());
    ASSERT_TRUE(decoded);
    const auto left = middleLeft(*decoded);
    // -12 dBFS is an amplitude of about 0.25, since 10^(-12/20) = 0.251.
    EXPECT_NEAR(toDbfs(toneAmplitude(left, 48000.0, MixWorld::kFrequencyA)), -12.0, 0.2);
    EXPECT_LT(toneAmplitude(left, 48000.0, MixWorld::kFrequencyB), 0.005) << "only A, not B";
    EXPECT_EQ(world.tapCount(), 0u) << "the tap is gone after stop";
}

TEST_F(CaptureRoad, AnInputDeviceAt44100IsRecordedAt48000WithItsPitch)
{
    hal::DeviceDescription desc;
    desc.uid = "capture.input-44k";
    desc.name = "Input 44.1";
    desc.nominalSampleRate = 44100;
    desc.inputStreams = { 2 };
    desc.inputSignal = hal::SineSignal { 1000.0, 0.5 };
    const hal::ObjectID device = world.server().addDevice(desc);
    capture->setSource(InputDeviceSource { device });
    capture->record();
    ASSERT_TRUE(capture->isRecording()) << capture->statusLine().toStdString();
    const auto* session = capture->inputSession();
    ASSERT_TRUE(session);

    // The capture hands each cycle on within the cycle: every step of virtual time is recorded
    // when it returns.
    const std::uint64_t cycles = world.server().cycleCount(device);
    for (int step = 1; step <= 20; ++step) {
        // Twenty steps of 0.1 s make two seconds. Checking after each step, not once at the end,
        // shows that no cycle is left waiting from one step to the next.
        world.advance(0.1);
        ASSERT_EQ(session->callbacksSinceStart(), world.server().cycleCount(device) - cycles);
        capture->refreshMeter();
    }
    capture->stop();
    const auto decoded = decodeWithSox(capture->lastRecording()->url.toLocalFile());
    ASSERT_TRUE(decoded);
    const auto left = middleLeft(*decoded, 0.2);
    // Two seconds at 48 kHz are about 96000 frames, and cutting 0.2 s at each end leaves about
    // 76800. The bound stops the test before a pitch is estimated from an empty or very short
    // signal.
    ASSERT_GT(left.size(), 24000u);
    EXPECT_NEAR(estimateFrequency(left, 48000.0), 1000.0, 1.0);
    EXPECT_NEAR(toneAmplitude(left, 48000.0, 1000.0), 0.5, 0.03);
}

TEST_F(CaptureRoad, AWriteErrorStopsTheRecordingAndKeepsThePartialFile)
{
    // The fault is set before record(), so the recording starts normally and fails only once it
    // has grown past the limit, about one second in.
    engine::AudioFileFaults::failWritesBeyond(48000, "No space left on device");
    capture->record();
    ASSERT_TRUE(capture->isRecording());
    for (int tick = 0; tick < 30 && capture->isRecording(); ++tick)
        run(0.1);
    // The fault is static state, not part of the fixture. It is cleared ahead of the assertions
    // below because a failed ASSERT leaves the test at once and would carry the fault into later
    // tests.
    engine::AudioFileFaults::clear();

    EXPECT_FALSE(capture->isRecording());
    EXPECT_FALSE(capture->isMeterTimerActive());
    ASSERT_TRUE(capture->lastRecording());
    const auto& summary = *capture->lastRecording();
    ASSERT_TRUE(summary.failure);
    EXPECT_EQ(capture->statusLine(),
        QStringLiteral("Stopped with error: %1 — partial file kept.").arg(*summary.failure));
    // The summary counts only what reached the file, so it stays within the limit even though the
    // source went on for up to one more tick.
    EXPECT_LE(summary.framesWritten, 48000);
    EXPECT_LE(capture->elapsed(), 1.0);

    const auto decoded = decodeWithSox(summary.url.toLocalFile());
    ASSERT_TRUE(decoded) << "the partial file decodes";
    // The kept file has to agree with the summary to the frame, which also shows that its header
    // was completed after the error.
    EXPECT_EQ(qint64(decoded->size()), 2 * summary.framesWritten);
    EXPECT_NEAR(toneAmplitude(middleLeft(*decoded), 48000.0, 1000.0), 0.4, 0.01);
}

TEST_F(CaptureRoad, TerminationWhileRecordingFinalisesTheFile)
{
    QuitSignalBridge bridge;
    ASSERT_TRUE(bridge.isInstalled());
    int received = 0;
    QObject::connect(&bridge, &QuitSignalBridge::signalReceived, [&](int number) { received = number; });
    capture->record();
    run(1.0);
    ASSERT_TRUE(capture->isRecording());

    // A zero timer fires only once an event loop runs, so the signal is raised inside
    // execBounded() and its delivery through the bridge can end that loop.
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    // Should the signal never arrive, the loop still ends.
    EXPECT_EQ(test::execBounded(std::chrono::seconds(30)), 0);
    EXPECT_EQ(received, SIGTERM);

    // Nothing in this test calls stop(): the recording has been ended by the quit that the signal
    // set off.
    EXPECT_FALSE(capture->isRecording());
    ASSERT_TRUE(capture->lastRecording());
    EXPECT_TRUE(capture->statusLine().startsWith("Done: OLBRIX "));
    const auto probed = probeAudioFile(capture->lastRecording()->url.toLocalFile());
    ASSERT_TRUE(probed);
    ASSERT_TRUE(probed->durationFrames);
    EXPECT_EQ(*probed->durationFrames, capture->lastRecording()->framesWritten);
    // One second was recorded before the loop started, hence at least 48000 frames; the loop
    // itself may add more, so there is no upper bound.
    EXPECT_GE(capture->lastRecording()->framesWritten, 48000);
}

TEST_F(CaptureRoad, RecordingsStartedInTheSameSecondKeepEveryTake)
{
    QStringList names;
    for (int take = 0; take < 3; ++take) {
        capture->record();
        run(0.2);
        capture->stop();
        names << capture->lastRecording()->url.fileName();
    }
    // A take that reused an earlier name would overwrite that file and leave fewer than three in
    // the folder.
    EXPECT_EQ(recordings().size(), 3) << names.join(", ").toStdString();
    for (const QString& name : names) {
        const auto decoded = decodeWithSox(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(decoded) << name.toStdString();
        // 0.2 s is about 9600 frames; the bound of 9000 frames, times two channels, leaves a
        // little room at the ends.
        EXPECT_GT(decoded->size(), 2u * 9000u) << name.toStdString();
    }
    // Within one second the later takes are numbered.
    if (names[0] == names[1].chopped(6) + ".wav") {
        // Reached only when the first two takes share a second. The suffix " 2.wav" has six
        // characters, so chopping them and putting ".wav" back gives the first take's name. If the
        // clock moved on between the takes, the names differ by time and this check is passed
        // over.
        EXPECT_TRUE(names[1].endsWith(" 2.wav"));
    }
}

} // namespace
} // namespace olbrix::test
