/*
 * Records through CaptureRecorder into real files and reads them back with FFmpeg, sox and
 * libsndfile. The fixture's play() writes a tone to the ring the recorder drains and moves a
 * virtual clock along with it, so the drain ticks run without real waiting. The later tests let a
 * child process record, kill it, and look at what is left on disk and how the next take or an
 * explicit call finishes it. The virtual timeline and the injected write faults are shared by the
 * whole process, so whoever sets them must also clear them.
 */
#include "audio/CaptureRecorder.h"

#include "audio/AudioRingBuffer.h"
#include "audio/ToneGenerator.h"
#include "platform/dispatch/MainPump.h"
#include "platform/dispatch/VirtualTimeline.h"
#include "platform/engine/AudioFileError.h"
#include "platform/engine/AudioFileFaults.h"
#include "platform/oslog/LogCapture.h"
#include "support/AudioFileProbe.h"
#include "support/SignalAnalysis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sndfile.h>

using namespace olbrix;
using namespace std::chrono_literals;
using Format = CaptureRecorder::FileFormat;

namespace {

constexpr double kRate = 48000.0;
constexpr std::int64_t kBlock = 480; // 10 ms

// A recorder over the capture ring, in virtual time: the test pushes audio as a producer would
// and moves the clock, and every drain tick runs in step.
class CaptureRecorderTest : public ::testing::Test {
protected:
    // The members, recorder included, are built before SetUp runs; the virtual timeline still
    // comes ahead of the first start().
    void SetUp() override { dispatch::installVirtualTimeline(timeline); }
    void TearDown() override
    {
        // The recorder goes first, while the virtual timeline is still in place. Left to the
        // member destructors, it would outlive TearDown and end after the clock had been taken
        // away.
        recorder.reset();
        dispatch::installVirtualTimeline(nullptr);
        // A fault left behind by a test that stopped halfway would hit the writes of the next one.
        engine::AudioFileFaults::clear();
    }

    QUrl folder() const { return QUrl::fromLocalFile(dir.path()); }

    // Pushes `frames` frames of the test tone in 10 ms blocks, advancing the clock with them.
    void play(std::int64_t frames)
    {
        // Interleaved stereo: 480 frames are 960 samples.
        std::vector<float> block(kBlock * 2);
        for (std::int64_t done = 0; done < frames; done += kBlock) {
            // The last block may be short: 1,000 frames go out as 480, 480 and 40.
            const std::int64_t n = std::min(kBlock, frames - done);
            tone.render(n, 2, block.data());
            ring->write(block.data(), n);
            // The clock moves by what was just written, 480 frames being 10,000 microseconds, so
            // ticks fall between blocks as they would in a live capture. Pushing everything first
            // and then moving the clock would test one large drain instead.
            timeline->advanceBy(std::chrono::microseconds(n * 1000000 / 48000));
        }
    }

    std::string fileOf(const QUrl& url) const { return url.toLocalFile().toStdString(); }

    QTemporaryDir dir;
    std::shared_ptr<dispatch::VirtualTimeline> timeline = std::make_shared<dispatch::VirtualTimeline>();
    // Declared ahead of the recorder because the recorder's initializer uses it. 32,768 frames are
    // about 0.68 s at 48 kHz.
    std::shared_ptr<AudioRingBuffer> ring = std::make_shared<AudioRingBuffer>(32768, 2);
    std::unique_ptr<CaptureRecorder> recorder = std::make_unique<CaptureRecorder>(ring, kRate, 2);
    ToneGenerator tone { 1000.0, 0.4f, kRate };
};

// Runs the action and returns the text of the RecorderError it throws. If nothing is thrown, the
// test is marked failed and an empty string comes back; an exception of another type passes
// through and fails the test by itself.
template <typename Action> QString recorderErrorOf(Action action)
{
    try {
        action();
    } catch (const CaptureRecorder::RecorderError& error) {
        return error.description();
    }
    ADD_FAILURE() << "no RecorderError";
    return {};
}

} // namespace

TEST_F(CaptureRecorderTest, TwoSecondsOfToneInEachFormatReadBackByIndependentTools)
{
    // One recorder makes all three takes in turn, so each stop() must leave it ready for the next
    // start().
    for (Format format : Format::allCases()) {
        SCOPED_TRACE(format.rawValue().toStdString());
        const QUrl url = recorder->start(folder(), QStringLiteral("OLBRIX tone"), format);
        EXPECT_EQ(
            url, QUrl::fromLocalFile(dir.filePath(QStringLiteral("OLBRIX tone.") + format.fileExtension())));
        EXPECT_TRUE(recorder->isRecording());
        play(96000);
        EXPECT_GE(recorder->elapsedSeconds(), 1.9); // the ticks kept up on their own
        const auto summary = recorder->stop();
        ASSERT_TRUE(summary);
        // The whole summary is compared: address, frames, seconds (96,000 / 48,000 = 2.0) and no
        // failure.
        EXPECT_EQ(*summary, (CaptureRecorder::Summary { url, 96000, 2.0, std::nullopt }));
        EXPECT_FALSE(recorder->isRecording());

        const auto probed = test::probeAudioFile(url.toLocalFile());
        ASSERT_TRUE(probed);
        EXPECT_EQ(probed->sampleRate, 48000);
        EXPECT_EQ(probed->channels, 2);
        if (format == Format::m4a) {
            // FFmpeg has one reader for this family of containers and reports all its names
            // together.
            EXPECT_EQ(probed->formatName, QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"));
            EXPECT_EQ(probed->codecName, QStringLiteral("aac"));
            // AAC is coded in packets of 1,024 frames, so the length is allowed to be off by one
            // packet, about 21 ms.
            EXPECT_NEAR(probed->durationSeconds, 2.0, 1024 / kRate);
        } else {
            EXPECT_EQ(probed->formatName, format.rawValue());
            EXPECT_EQ(probed->codecName, QStringLiteral("pcm_f32le"));
            EXPECT_EQ(probed->durationFrames, 96000);
        }

        // WAV goes through sox and the rest through FFmpeg, so the samples are not judged by one
        // decoder alone.
        const auto decoded = format == Format::wav ? test::decodeWithSox(url.toLocalFile())
                                                   : test::decodeWithFfmpeg(url.toLocalFile());
        ASSERT_TRUE(decoded);
        for (std::size_t c = 0; c < 2; ++c) {
            const std::vector<float> samples = test::channel(*decoded, 2, c);
            ASSERT_GE(samples.size(), 90000u);
            // Leaves out the first 0.1 s, where a lossy codec has yet to settle. The 86,400
            // samples kept are 1.8 s, or 1,800 whole periods of the 1 kHz tone.
            const auto steady = std::span(samples).subspan(4800, 86400);
            EXPECT_NEAR(test::estimateFrequency(steady, kRate), 1000.0, 0.5);
            // Lossy AAC gets a hundred times the tolerance of the float formats.
            EXPECT_NEAR(test::toneAmplitude(steady, kRate, 1000.0), 0.4, format == Format::m4a ? 0.01 : 1e-4);
        }
    }
}

TEST_F(CaptureRecorderTest, AudioFromBeforeStartIsLeftOut)
{
    // Louder than the tone's 0.4, so stale audio in the take would show in the peak as well as in
    // the first sample.
    std::vector<float> stale(1000 * 2, 0.9f);
    ring->write(stale.data(), 1000);
    const QUrl url = recorder->start(folder(), QStringLiteral("fresh"), Format::wav);
    play(4800);
    // Reading the peak also resets it, so the second call finds 0 with no audio in between.
    EXPECT_FLOAT_EQ(recorder->consumePeak(), 0.4f);
    EXPECT_EQ(recorder->consumePeak(), 0.0f);
    ASSERT_EQ(recorder->stop()->framesWritten, 4800);
    const auto decoded = test::decodeWithSox(url.toLocalFile());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 4800u * 2);
    EXPECT_EQ((*decoded)[0], 0.0f); // the tone's first frame, not the stale 0.9
    EXPECT_NEAR(test::peak(*decoded), 0.4f, 1e-4f); // sox reads through 32-bit integers
}

TEST_F(CaptureRecorderTest, StopRightAfterStartGivesAnEmptyFinishedFile)
{
    for (Format format : Format::allCases()) {
        SCOPED_TRACE(format.rawValue().toStdString());
        const QUrl url = recorder->start(folder(), QStringLiteral("empty"), format);
        const auto summary = recorder->stop();
        ASSERT_TRUE(summary);
        EXPECT_EQ(*summary, (CaptureRecorder::Summary { url, 0, 0.0, std::nullopt }));
        EXPECT_TRUE(QFile::exists(url.toLocalFile()));
        // A finished file any reader opens; an MPEG-4 file without samples holds no audio track.
        const auto probed = test::probeAudioFile(url.toLocalFile());
        ASSERT_TRUE(probed) << "not a finished file";
        EXPECT_EQ(probed->durationSeconds, 0.0);
        EXPECT_EQ(probed->codecName, format == Format::m4a ? QString() : QStringLiteral("pcm_f32le"));
    }
}

TEST_F(CaptureRecorderTest, StopWhenIdleReturnsNothingAndKeepsTheLastRecording)
{
    // Nothing has been recorded yet, so there is no summary to give.
    EXPECT_FALSE(recorder->stop());
    recorder->start(folder(), QStringLiteral("one"), Format::caf);
    play(48000);
    const auto summary = recorder->stop();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->framesWritten, 48000);
    EXPECT_EQ(summary->seconds, 1.0);
    // A second stop() gives no summary again, yet the elapsed time of the finished take stays
    // readable.
    EXPECT_FALSE(recorder->stop());
    EXPECT_EQ(recorder->elapsedSeconds(), 1.0);
    EXPECT_FALSE(recorder->failure());
}

TEST_F(CaptureRecorderTest, SecondStartIsRefusedAndTheRunningRecordingGoesOn)
{
    const QUrl url = recorder->start(folder(), QStringLiteral("first"), Format::wav);
    play(4800);
    // The refused call asks for another name and format, so the file it might have made would be
    // visible as second.m4a.
    EXPECT_EQ(recorderErrorOf([&] { recorder->start(folder(), QStringLiteral("second"), Format::m4a); }),
        QStringLiteral("already recording"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("second.m4a"))));
    play(4800);
    const auto summary = recorder->stop();
    EXPECT_EQ(summary->url, url);
    // 4,800 frames before and 4,800 after the refused start: the running take lost none.
    EXPECT_EQ(summary->framesWritten, 9600);
}

TEST_F(CaptureRecorderTest, CreatesMissingFoldersAndReportsOnesItCannot)
{
    const QString nested = dir.filePath(QStringLiteral("a/b/c"));
    const QUrl url = recorder->start(QUrl::fromLocalFile(nested), QStringLiteral("deep"), Format::wav);
    EXPECT_TRUE(QFile::exists(nested + QStringLiteral("/deep.wav")));
    recorder->stop();
    // An existing folder is used as it is.
    recorder->start(QUrl::fromLocalFile(nested), QStringLiteral("again"), Format::wav);
    recorder->stop();
    EXPECT_TRUE(QFile::exists(url.toLocalFile()));

    // A plain file stands where a folder would be needed. Creating something below it fails
    // whatever rights the user has, which a folder without write permission would not ensure.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = blocker.fileName() + QStringLiteral("/inside");
    EXPECT_EQ(recorderErrorOf([&] {
        recorder->start(QUrl::fromLocalFile(impossible), QStringLiteral("x"), Format::wav);
    }),
        QStringLiteral("cannot create destination directory ") + impossible
            + QStringLiteral(": Not a directory"));
    // The refusal comes before a take exists, so there is nothing to stop.
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(recorder->stop());
}

TEST_F(CaptureRecorderTest, WriterRefusalIsPassedOnAndLeavesTheRecorderIdle)
{
    recorder->start(folder(), QStringLiteral("kept"), Format::wav);
    play(4800);
    recorder->stop();
    try {
        // The folder given does exist; the missing one hides in the file name. The recorder
        // therefore gets past its own folder step and the error comes from the file writer, with
        // that writer's type and just the last part of the name in its text.
        recorder->start(folder(), QStringLiteral("no-such-folder/x"), Format::wav);
        FAIL() << "no error";
    } catch (const engine::AudioFileError& error) {
        EXPECT_EQ(error.description(), "cannot create \u201cx.wav\u201d: No such file or directory");
    }
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->elapsedSeconds(), 0.1); // the last recording's fields are untouched
}

TEST_F(CaptureRecorderTest, WriteFailureHaltsDrainingAndIsReportedAtStop)
{
    for (Format format : Format::allCases()) {
        SCOPED_TRACE(format.rawValue().toStdString());
        const QUrl url = recorder->start(folder(), QStringLiteral("full"), format);
        play(9600);
        // 9,600 frames are written already, so the limit lies 400 frames ahead and the next
        // drained block crosses it. That block is refused as a whole: elapsed time and frame count
        // stay at 9,600, or 0.2 s.
        engine::AudioFileFaults::failWritesBeyond(10000, "No space left on device");
        play(4800);
        const QString expected
            = QStringLiteral("cannot write to \u201cfull.%1\u201d: No space left on device")
                  .arg(format.fileExtension());
        EXPECT_EQ(recorder->failure(), expected);
        // A failure halts the writing but not the recording state. The caller still has to stop()
        // to close the file and get the summary that carries the error.
        EXPECT_TRUE(recorder->isRecording());
        EXPECT_EQ(recorder->elapsedSeconds(), 0.2);
        EXPECT_GT(recorder->consumePeak(), 0.39f); // the failed block still counted toward the peak
        engine::AudioFileFaults::clear();
        play(4800); // nothing more is drained once halted
        EXPECT_EQ(recorder->elapsedSeconds(), 0.2);

        const auto summary = recorder->stop();
        ASSERT_TRUE(summary);
        EXPECT_EQ(*summary, (CaptureRecorder::Summary { url, 9600, 0.2, expected }));
        // The file must have been closed properly in spite of the failure, with the frames from
        // before it intact.
        const auto probed = test::probeAudioFile(url.toLocalFile());
        ASSERT_TRUE(probed) << "what was written must stay readable";
        if (format == Format::m4a)
            EXPECT_NEAR(probed->durationSeconds, 0.2, 1024 / kRate);
        else
            EXPECT_EQ(probed->durationFrames, 9600);

        // A new start clears the failure.
        recorder->start(folder(), QStringLiteral("after"), format);
        EXPECT_FALSE(recorder->failure());
        EXPECT_EQ(recorder->elapsedSeconds(), 0.0);
        recorder->stop();
    }
}

TEST_F(CaptureRecorderTest, LateTickCatchesUpInOneRun)
{
    recorder->start(folder(), QStringLiteral("burst"), Format::wav);
    std::vector<float> block(20000 * 2, 0.25f);
    // The audio arrives at once and the clock stands still, so no tick has had a chance to run.
    // 20,000 frames fit into the ring's 32,768.
    ASSERT_EQ(ring->write(block.data(), 20000), 20000);
    // A single 20 ms step must empty the ring. A drain of just one step's worth, 960 frames, would
    // leave 19,040 behind.
    timeline->advanceBy(20ms);
    EXPECT_EQ(ring->fillLevelFrames(), 0);
    EXPECT_EQ(recorder->elapsedSeconds(), 20000 / kRate);
    EXPECT_EQ(recorder->consumePeak(), 0.25f);
    recorder->stop();
}

TEST(CaptureRecorderWallClock, DrainsOnItsOwnQueueInRealTime)
{
    // No virtual timeline is installed here, so the recorder's queue runs on the real clock.
    QTemporaryDir dir;
    auto ring = std::make_shared<AudioRingBuffer>(32768, 2);
    CaptureRecorder recorder(ring, kRate, 2);
    EXPECT_EQ(recorder.writerQueue().label(), "org.olbrix.olbrix.capture-writer");
    recorder.start(QUrl::fromLocalFile(dir.path()), QStringLiteral("live"), Format::wav);
    std::vector<float> block(4800 * 2, 0.5f);
    ring->write(block.data(), 4800);
    // 4,800 frames are 0.1 s. The main queue is pumped while waiting, in place of the event loop a
    // running program would have.
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return recorder.elapsedSeconds() >= 0.1; }));
    EXPECT_EQ(ring->fillLevelFrames(), 0);
    EXPECT_EQ(recorder.stop()->framesWritten, 4800);
}

// Runs the recording child until it says `until` (a line), then kills it.
void recordAndKill(const QString& folder, const QString& base, const char* format, std::int64_t frames,
    const QByteArray& until, const QStringList& more = {})
{
    // The checks below use ASSERT, which leaves this helper but not the test that called it; after
    // a failed child the caller goes on with its own checks.
    QProcess child;
    child.start(QStringLiteral(OLBRIX_RECORDING_CHILD),
        QStringList { folder, base, QString::fromLatin1(format), QString::number(frames) } + more);
    ASSERT_TRUE(child.waitForStarted(30000));
    // Output may arrive in pieces, so it is gathered until the awaited word is complete. The loop
    // also ends if the child stays silent for 60 s or quits, and the next assertion then prints
    // what it did say.
    QByteArray said;
    while (!said.contains(until) && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains(until)) << said.toStdString() << child.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(30000));
    // Confirms that the signal ended the child. A child that finished by itself would have closed
    // its file, and the tests would look at a clean take.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}

// Gives the number of frames libsndfile finds in the file, or -1 if it can't open it, which the
// callers' lower bounds turn into a failure.
std::int64_t sndfileFrames(const QString& path)
{
    // libsndfile expects the format field to be zero when a file is opened for reading, hence the
    // empty braces.
    SF_INFO info {};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return -1;
    sf_close(file);
    return info.frames;
}

// Killed 0.3 s into a take: the header was brought up to date at a quarter second, or a fragment
// carrying a quarter second was written, so every reader that trusts it finds that much tone.
TEST(CaptureRecorderKilled, ATakeKilledInItsFirstHalfSecondHoldsAudioForEveryReader)
{
    QTemporaryDir dir;
    // 0.3 s at 48 kHz. The bound of 12,000 used below is the quarter second.
    constexpr std::int64_t kFrames = 14400;
    for (const char* const format : { "wav", "caf", "m4a" }) {
        SCOPED_TRACE(format);
        recordAndKill(dir.path(), QStringLiteral("Early"), format, kFrames, "recorded");
        const QString path = dir.filePath(QStringLiteral("Early.") + QString::fromLatin1(format));
        const auto probed = olbrix::test::probeAudioFile(path);
        ASSERT_TRUE(probed) << "FFmpeg";
        const auto decoded = olbrix::test::decodeWithFfmpeg(path);
        ASSERT_TRUE(decoded);
        // The decoder returns interleaved stereo, so two samples make one frame.
        const double decodedFrames = double(decoded->size() / 2);
        if (QLatin1String(format) == QLatin1String("m4a")) {
            // A fragment carrying a quarter second of audio, after the encoder's priming.
            EXPECT_GE(decodedFrames, 12000 + 1024);
            EXPECT_NEAR(probed->durationSeconds * kRate, decodedFrames, 2 * 1024) << "states what decodes";
            // A sine of amplitude 0.4 has an RMS of 0.4 / 1.414, about 0.283. The tolerance is
            // wider than for PCM, as the codec's silent lead-in weighs on so short a take.
            EXPECT_NEAR(olbrix::test::rms(*decoded), 0.4 / std::sqrt(2.0), 0.05) << "the tone";
            continue;
        }
        EXPECT_GE(probed->durationSeconds, 0.25);
        EXPECT_GE(decodedFrames, 12000);
        const std::int64_t libsndfile = sndfileFrames(path);
        EXPECT_GE(libsndfile, 12000) << "libsndfile";
        // The file may not claim more than was recorded either; a length written ahead of the data
        // would break this bound.
        EXPECT_LE(libsndfile, kFrames);
        const auto sox = olbrix::test::decodeWithSox(path);
        ASSERT_TRUE(sox);
        EXPECT_GE(sox->size(), std::size_t(12000) * 2) << "sox";
        EXPECT_NEAR(olbrix::test::rms(*decoded), 0.4 / std::sqrt(2.0), 0.01) << "the tone, not silence";
    }
}

// Killed while an AAC take's trimmed copy waits to replace it: the copy ("<take>.partial") is
// finished at the next take into the folder, whether it was complete, cut short, or alone.
TEST(CaptureRecorderKilled, AnAacTakeKilledAtItsFinalRenameIsFinishedAtTheNextTakeIntoItsFolder)
{
    // 1.5 s at 48 kHz.
    constexpr std::int64_t kFrames = 72000;
    // Three states a kill can leave behind, made by hand from the same starting point so that they
    // don't depend on timing.
    const struct {
        const char* name;
        bool cutCopy;
        bool takeGone;
    } cases[] = { { "the copy complete", false, false }, { "the copy cut short", true, false },
        { "only the copy left", false, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The extra argument takes the child into the closing of the take, and it is killed once
        // it says "renaming". At that moment the take and its copy both exist, as the two
        // assertions after this check.
        recordAndKill(
            dir.path(), QStringLiteral("Renamed"), "m4a", kFrames, "renaming", { QStringLiteral("finish") });
        const QString take = dir.filePath(QStringLiteral("Renamed.m4a"));
        const QString copy = take + QStringLiteral(".partial");
        ASSERT_TRUE(QFileInfo::exists(take));
        ASSERT_TRUE(QFileInfo::exists(copy));
        // Half a copy can't decode to the full length asked for below, so that length has to come
        // from the take, which is still whole.
        if (c.cutCopy) {
            ASSERT_TRUE(QFile::resize(copy, QFileInfo(copy).size() / 2));
        }
        // Here the copy is the one source left, so it must become the take and not be thrown away
        // as a leftover.
        if (c.takeGone) {
            ASSERT_TRUE(QFile::remove(take));
        }

        // Set up before the next recorder starts, because the message is logged while that take is
        // being made.
        oslog::LogCapture log("capture");
        auto timeline = std::make_shared<dispatch::VirtualTimeline>();
        dispatch::installVirtualTimeline(timeline);
        {
            // The inner scope destroys the recorder before the virtual timeline is removed, the
            // same order as in the fixture's TearDown.
            auto ring = std::make_shared<AudioRingBuffer>(32768, 2);
            CaptureRecorder next(ring, kRate, 2);
            // Another name and another format: the leftover is found through its folder, not
            // because the new take resembles it.
            next.start(QUrl::fromLocalFile(dir.path()), QStringLiteral("Next"), Format::wav);
            next.stop();
        }
        dispatch::installVirtualTimeline(nullptr);

        EXPECT_FALSE(QFileInfo::exists(copy));
        // Comparing the whole list shows that the message came once and that nothing else was
        // logged in this category.
        EXPECT_EQ(log.messages(),
            std::vector<std::string> { "take \u201cRenamed.m4a\u201d finished: the run that recorded it "
                                       "ended during its last step" });
        // The tolerance used here is 1,024 frames, less than the 1,728 by which the untrimmed take
        // is longer, so a take that was recovered but not trimmed would fail.
        const auto decoded = olbrix::test::decodeWithFfmpeg(take);
        ASSERT_TRUE(decoded);
        // Trimmed as a take that ended cleanly is: its priming gone, what was recorded up to the
        // last block (the fragmented take decodes 1,728 frames more).
        EXPECT_NEAR(double(decoded->size() / 2), double(kFrames), 1024);
        const auto probed = olbrix::test::probeAudioFile(take);
        ASSERT_TRUE(probed);
        EXPECT_NEAR(probed->durationSeconds, kFrames / kRate, 1024 / kRate);
    }
}

// A take whose run ended while writing it (2.5 s recorded, the header last brought up to date at
// 2 s): the next start finishes its header, which then states every frame, and says so once. A take
// this process has open is never touched, nor a finished one.
TEST(CaptureRecorderKilled, TheNextStartFinishesTheHeaderOfATakeCutShort)
{
    QTemporaryDir dir;
    // 2.5 s at 48 kHz. A header last updated at 2 s states about 96,000 frames.
    constexpr std::int64_t kFrames = 120000;
    for (const char* const format : { "wav", "caf" }) {
        SCOPED_TRACE(format);
        recordAndKill(dir.path(), QStringLiteral("Cut"), format, kFrames, "recorded");
        const QString name = QStringLiteral("Cut.") + QString::fromLatin1(format);
        const QString path = dir.filePath(name);
        const std::int64_t stated = sndfileFrames(path);
        // The premise of the test: if the header were already complete, there would be nothing to
        // finish.
        ASSERT_LT(stated, kFrames) << "the header says less than was written";

        // Called directly and without a recorder. In the second round the finished Cut.wav is
        // still in the folder, so a result of one entry also shows that finished takes are passed
        // over.
        const auto finished = CaptureRecorder::finishInterruptedTakes(dir.path());
        ASSERT_EQ(finished.size(), 1U);
        EXPECT_EQ(finished[0].fileName, name);
        // The entry reports both lengths, what the header said before and what the file really
        // holds, so the caller can tell how much was regained.
        EXPECT_DOUBLE_EQ(finished[0].secondsStated, double(stated) / kRate);
        EXPECT_DOUBLE_EQ(finished[0].secondsHeld, double(kFrames) / kRate);
        EXPECT_EQ(sndfileFrames(path), kFrames) << "libsndfile";
        const auto probed = olbrix::test::probeAudioFile(path);
        ASSERT_TRUE(probed);
        ASSERT_TRUE(probed->durationFrames) << "FFmpeg";
        EXPECT_EQ(*probed->durationFrames, kFrames);
        const auto sox = olbrix::test::decodeWithSox(path);
        ASSERT_TRUE(sox);
        EXPECT_EQ(sox->size(), std::size_t(kFrames) * 2) << "sox";
        EXPECT_TRUE(CaptureRecorder::finishInterruptedTakes(dir.path()).empty()) << "said once";

        // A take being written here is left alone, by its own start and by another look.
        auto ring = std::make_shared<AudioRingBuffer>(32768, 2);
        CaptureRecorder live(ring, kRate, 2);
        live.start(QUrl::fromLocalFile(dir.path()), QStringLiteral("Live"), Format::wav);
        // An empty task that waits its turn on the writer queue, so that work start() left there
        // is done before the folder is looked at.
        live.writerQueue().sync([] {});
        EXPECT_TRUE(CaptureRecorder::finishInterruptedTakes(dir.path()).empty());
        // The hidden marker, a dot, the file name and ".recording", lies beside the take while it
        // is open and is gone after stop().
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral(".Live.wav.recording"))));
        std::vector<float> block(4800 * 2, 0.5f);
        // stop() follows at once, so the count must be complete whether a tick drained these
        // frames or stop() did.
        ring->write(block.data(), 4800);
        EXPECT_EQ(live.stop()->framesWritten, 4800);
        EXPECT_EQ(sndfileFrames(dir.filePath(QStringLiteral("Live.wav"))), 4800);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral(".Live.wav.recording"))))
            << "closed, unmarked";
        // Clears the folder for the next format, which again begins with no Live take in it.
        QFile::remove(dir.filePath(QStringLiteral("Live.wav")));
    }
}

// SIGKILL in the middle of a recording: no close ever rewrites the header, yet libsndfile, FFmpeg
// and sox each read all but the last second of the tone (2.5 s recorded).
TEST(CaptureRecorderKilled, AKilledRecordingKeepsAllButItsLastSecondForEveryReader)
{
    QTemporaryDir dir;
    // 2.5 s at 48 kHz. The bounds below allow one second of loss: 120,000 - 48,000 = 72,000
    // frames, or 1.5 s.
    constexpr std::int64_t kFrames = 120000;
    for (const char* const format : { "wav", "caf" }) {
        SCOPED_TRACE(format);
        QProcess child;
        child.start(QStringLiteral(OLBRIX_RECORDING_CHILD),
            { dir.path(), QStringLiteral("Killed"), QString::fromLatin1(format), QString::number(kFrames) });
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray said;
        while (!said.contains('\n') && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        // The exact line shows that all frames were recorded before the kill, so a shorter file is
        // down to the missing close and not to an early signal.
        ASSERT_EQ(said, "recorded 120000\n") << child.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        const QString path = dir.filePath(QStringLiteral("Killed.") + QString::fromLatin1(format));
        SF_INFO info {};
        SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        // Sized from the length the file claims. Reading exactly that many frames back on the next
        // line shows that the claim does not go beyond the data.
        std::vector<float> samples(std::size_t(info.frames) * 2);
        EXPECT_EQ(sf_readf_float(file, samples.data(), info.frames), info.frames);
        sf_close(file);
        EXPECT_GE(info.frames, kFrames - 48000) << "libsndfile";
        EXPECT_LE(info.frames, kFrames);
        EXPECT_NEAR(olbrix::test::rms(samples), 0.4 / std::sqrt(2.0), 0.01) << "the tone, not silence";

        const auto probed = olbrix::test::probeAudioFile(path);
        ASSERT_TRUE(probed);
        // FFmpeg is held to the same bounds in seconds: at least 1.5, and no more than the 2.5
        // that were recorded.
        EXPECT_GE(probed->durationSeconds, 1.5) << "FFmpeg";
        EXPECT_LE(probed->durationSeconds, 2.5);
        const auto decoded = olbrix::test::decodeWithFfmpeg(path);
        ASSERT_TRUE(decoded);
        // Counts samples of both channels, hence the factor of two: at least 144,000.
        EXPECT_GE(decoded->size(), std::size_t(kFrames - 48000) * 2);
        const auto sox = olbrix::test::decodeWithSox(path);
        ASSERT_TRUE(sox);
        EXPECT_GE(sox->size(), std::size_t(kFrames - 48000) * 2) << "sox";
    }
}
