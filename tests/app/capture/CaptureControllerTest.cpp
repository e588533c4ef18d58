#include "app/capture/RecordingFileName.h"
#include "app/capture/TapStatsLine.h"
#include "platform/hal/Status.h"
#include "support/CaptureFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>

namespace olbrix::test {
namespace {

using Capture = CaptureFixture;

TEST(CaptureNames, BaseNameIsTheStartToTheSecond)
{
    // The 700 milliseconds are cut off, not rounded: 14:05:09.700 gives 14.05.09 and not 14.05.10.
    const QDateTime at(QDate(2026, 3, 3), QTime(14, 5, 9, 700));
    EXPECT_EQ(recordingBaseName(at), "OLBRIX 2026-03-03 14.05.09");
}

TEST(CaptureNames, AnExistingNameGetsTheNextFreeNumber)
{
    QTemporaryDir folder;
    const auto touch = [&](const QString& name) {
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    const QString base = QStringLiteral("OLBRIX 2026-03-03 14.05.09");
    EXPECT_EQ(uniqueRecordingBaseName(folder.path(), base, "wav"), base);
    touch(base + ".wav");
    EXPECT_EQ(uniqueRecordingBaseName(folder.path(), base, "caf"), base) << "another format is no clash";
    // Numbering starts at 2, since the file without a number counts as the first. Once the plain
    // name, 2 and 3 are all taken, the answer is 4.
    EXPECT_EQ(uniqueRecordingBaseName(folder.path(), base, "wav"), base + " 2");
    touch(base + " 2.wav");
    touch(base + " 3.wav");
    EXPECT_EQ(uniqueRecordingBaseName(folder.path(), base, "wav"), base + " 4");
    // A folder that does not exist yet holds no clash, so the name comes back unchanged and no
    // error is raised.
    EXPECT_EQ(uniqueRecordingBaseName(folder.path() + "/missing", base, "wav"), base);
}

TEST(CaptureStats, TheLineNamesEveryBufferAndMarksTheSelectedOne)
{
    ProcessTapSession::IOStats stats;
    stats.callbacks = 100;
    stats.framesToRing = 48000;
    stats.bufferPeaks = { 0.25f, 0.0f };
    stats.selectedBufferIndex = 0;
    // Peaks are written with three decimals, so 0.25 becomes 0.250, and the mark follows the index
    // of the selected buffer.
    EXPECT_EQ(tapStatsLine(stats), "stats: cb/s=100 frames/s=48000 [b0▶:0.250 b1:0.000] miss=0");
    // The selected index is still 0 here although there are no buffers left. The brackets stay,
    // empty, and nothing is marked.
    stats.bufferPeaks = {};
    stats.layoutMisses = 3;
    EXPECT_EQ(tapStatsLine(stats), "stats: cb/s=100 frames/s=48000 [] miss=3");

    QStringList lines;
    // One line more than the limit of 40 is added, so exactly the oldest, "1", drops out and "2"
    // becomes the front.
    for (int i = 1; i <= 41; ++i)
        appendKeepingNewest(lines, QString::number(i), 40);
    EXPECT_EQ(lines.size(), 40);
    EXPECT_EQ(lines.front(), "2");
    EXPECT_EQ(lines.back(), "41");
}

TEST(CaptureDefaults, StartsIdleWithTheToneAndTheMusicFolder)
{
    // This test builds its own controller in place of the fixture's, which has already been given
    // a temporary folder and would hide the default.
    CapturePermission permission;
    CaptureController capture(permission);
    EXPECT_EQ(capture.source(), CaptureController::Source { CaptureController::TestTone {} });
    EXPECT_EQ(capture.format(), CaptureController::FileFormat::wav);
    EXPECT_FALSE(capture.isRecording());
    EXPECT_EQ(capture.statusLine(), "No source asks for capture permission.");
    // The music location can be empty on a system that defines none; the expected folder then
    // falls back to Music under the home directory.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    EXPECT_EQ(capture.destinationDirectory(),
        QDir(music.isEmpty() ? QDir::homePath() + "/Music" : music).filePath("OLBRIX"));
    EXPECT_FALSE(QDir(capture.destinationDirectory()).exists()) << "made when a recording starts";
}

TEST_F(Capture, ChoosingAFolderAndCancellingKeepsTheFolder)
{
    // The fixture has already chosen its folder, with the chooser opening at the default one. The
    // next chooser must open at the folder now in use.
    EXPECT_EQ(capture->destinationDirectory(), folder.path());
    EXPECT_EQ(presenter.folderChooserStarts.back(), CaptureController::defaultDestinationDirectory());
    int changes = 0;
    QObject::connect(capture.get(), &CaptureController::destinationDirectoryChanged, [&] { ++changes; });
    capture->chooseDestination(); // no answer left: the user cancels
    EXPECT_EQ(capture->destinationDirectory(), folder.path());
    EXPECT_EQ(presenter.folderChooserStarts.back(), folder.path());
    EXPECT_EQ(changes, 0);
}

TEST_F(Capture, TheToneRecordsWithoutOpeningATapAndASecondRecordChangesNothing)
{
    capture->record();
    ASSERT_TRUE(capture->isRecording());
    EXPECT_TRUE(capture->isMeterTimerActive());
    EXPECT_FALSE(capture->isStatsTimerActive());
    // The tone is made by the program itself, so there is no tap, no tap statistics to refresh
    // and, as checked below, no permission to ask for.
    EXPECT_EQ(world.tapCount(), 0u);
    const QString status = capture->statusLine();
    run(0.5);
    // A second record() during a recording must neither restart it nor open another file; the
    // unchanged status line and the single recording show both.
    capture->record();
    EXPECT_EQ(capture->statusLine(), status);
    EXPECT_EQ(recordings().size(), 1);
    EXPECT_NEAR(capture->peak(), 0.4f, 0.01f);
    capture->stop();
    EXPECT_FALSE(capture->isMeterTimerActive());
    EXPECT_EQ(permission->status(), CapturePermission::Status::notDetermined);

    capture->stop(); // idle: nothing
    // Stopping while idle leaves the result of the last recording on the status line.
    EXPECT_TRUE(capture->statusLine().startsWith("Done: "));
}

TEST_F(Capture, RevealShowsTheLastRecordingOnly)
{
    // With nothing recorded yet the call does nothing, so the presenter is never asked to show an
    // empty path.
    capture->revealLastRecording();
    EXPECT_TRUE(presenter.revealedFiles.isEmpty());
    capture->record();
    run(0.2);
    capture->stop();
    const QString status = capture->statusLine();
    capture->revealLastRecording();
    const QString path = capture->lastRecording()->url.toLocalFile();
    EXPECT_EQ(presenter.revealedFiles, QStringList { path });
    EXPECT_EQ(capture->statusLine(), status); // shown: nothing to add

    // No file manager took it: the folder opened instead, and the status line says which.
    presenter.revealAnswer = Presenter::RevealOutcome::folderOpened;
    capture->revealLastRecording();
    EXPECT_EQ(capture->statusLine(),
        QStringLiteral("No file manager answered; opened the folder %1 instead.")
            .arg(QFileInfo(path).absolutePath()));
    // The failure message names the file, while the message for an opened folder names the folder,
    // because that is what the user then sees.
    presenter.revealAnswer = Presenter::RevealOutcome::failed;
    capture->revealLastRecording();
    EXPECT_EQ(capture->statusLine(),
        QStringLiteral("Could not show %1: nothing here opens files or folders.")
            .arg(QFileInfo(path).fileName()));

    capture->record(); // a new recording clears the last one
    EXPECT_FALSE(capture->lastRecording());
    capture->stop();
}

TEST_F(Capture, ATapThatFailsIsReportedAndRecordsTheDenial)
{
    // The world now refuses taps. The denial is learned from the failed tap and kept in the
    // permission object, which until then had no answer.
    world.server().setCapturePermission(false);
    capture->setSource(AppSource { world.appA });
    capture->record();
    EXPECT_FALSE(capture->isRecording());
    EXPECT_TRUE(capture->statusLine().startsWith("Tap failed: ")) << capture->statusLine().toStdString();
    EXPECT_TRUE(capture->statusLine().endsWith(
        ". If capture was denied, allow it with \u201cOpen Capture Permission Settings\u201d."));
    EXPECT_FALSE(capture->traceLines().isEmpty());
    EXPECT_EQ(permission->status(), CapturePermission::Status::denied);
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_EQ(world.tapCount(), 0u);
    run(0.3);
    // A tap that failed must not leave the application muted: App A is still heard on the speakers
    // at its full level.
    EXPECT_NEAR(world.toneAt(world.speakers, MixWorld::kFrequencyA), MixWorld::kToneLevel, 0.015);

    // The same controller is used again, to show that a denial does not stick: the next tap that
    // opens turns the status to authorized.
    world.server().setCapturePermission(true);
    capture->setSource(SystemMixSource {});
    capture->record();
    ASSERT_TRUE(capture->isRecording());
    EXPECT_EQ(permission->status(), CapturePermission::Status::authorized);
    EXPECT_TRUE(capture->isStatsTimerActive());
    capture->stop();
    EXPECT_FALSE(capture->isStatsTimerActive());
}

TEST_F(Capture, OlbrixOwnOutputIsRefusedWithoutOpeningATap)
{
    // The program's own process is set playing first, so the refusal cannot be put down to a
    // source that is silent.
    world.server().setProcessRunningOutput(world.server().ownProcess(), true);
    capture->setSource(AppSource { world.server().ownProcess() });
    capture->record();
    EXPECT_FALSE(capture->isRecording());
    EXPECT_EQ(capture->statusLine(),
        QStringLiteral("OLBRIX's own output cannot be a source: it would feed back into itself."));
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(Capture, AnInputDeviceThatFailsIsReported)
{
    capture->setSource(InputDeviceSource { 9999 });
    capture->record();
    EXPECT_FALSE(capture->isRecording());
    EXPECT_TRUE(capture->statusLine().startsWith("Input capture failed: "))
        << capture->statusLine().toStdString();
    EXPECT_FALSE(capture->statusLine().contains(QStringLiteral("permission")))
        << "an input device asks for no permission";
    EXPECT_FALSE(capture->traceLines().isEmpty());
    // The failure of an input device says nothing about capture permission, so the status stays
    // undetermined, unlike after a failed tap.
    EXPECT_EQ(permission->status(), CapturePermission::Status::notDetermined);
}

TEST_F(Capture, AFolderThatCannotHoldTheFileIsNamedInTheError)
{
    // A folder that exists but takes no new file.
    presenter.folderAnswers.push_back(QStringLiteral("/proc/self"));
    capture->chooseDestination();
    capture->record();
    EXPECT_FALSE(capture->isRecording());
    const QString status = capture->statusLine();
    // Only the start of the message is compared, because the file name goes on with the time at
    // which the recording began.
    EXPECT_TRUE(
        status.startsWith(QStringLiteral("Could not start recording: cannot create “/proc/self/OLBRIX ")))
        << status.toStdString();
}

TEST_F(Capture, ARecorderThatCannotStartClosesTheSource)
{
    // A file where the folder should be: the folder cannot be made.
    const QString blocked = QDir(folder.path()).filePath("blocked");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    presenter.folderAnswers.push_back(blocked + "/inside");
    capture->chooseDestination();
    capture->setSource(AppSource { world.appA });
    capture->record();
    EXPECT_FALSE(capture->isRecording());
    EXPECT_EQ(capture->statusLine(),
        "Could not start recording: cannot create destination directory " + blocked
            + "/inside: Not a directory");
    // The source is an application, which needs a tap. None may remain after the file side has
    // failed, and neither timer may go on ticking for a recording that does not exist.
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_FALSE(capture->isStatsTimerActive());
    EXPECT_FALSE(capture->isMeterTimerActive());
}

// A disk that refuses even the file's header (here a file-size limit of 0 bytes, which holds
// for root too): the start is refused in words and leaves no empty file named like a take.
TEST_F(Capture, ARefusedStartLeavesNoFileBehind)
{
    capture->setSource(CaptureController::TestTone {});
    for (const auto format : CaptureController::FileFormat::allCases()) {
        SCOPED_TRACE(format.rawValue().toStdString());
        capture->setFormat(format);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails instead, and its error reads "File too large".
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit limited = previous;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards without special rights.
        limited.rlim_cur = 0;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        capture->record();
        // The limit holds for the whole process, so it is lifted before the checks, whose own
        // output may be going to a file.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(capture->isRecording());
        EXPECT_TRUE(capture->statusLine().startsWith("Could not start recording: cannot "))
            << capture->statusLine().toStdString();
        EXPECT_TRUE(capture->statusLine().endsWith("File too large")) << capture->statusLine().toStdString();
        EXPECT_EQ(recordings(), QStringList {});
    }
}

TEST_F(Capture, StatisticsKeepTheNewestFortyLines)
{
    capture->setSource(AppSource { world.appA });
    capture->record();
    ASSERT_TRUE(capture->isRecording());
    run(1.0);
    const QString first = capture->statsLines().front();
    EXPECT_TRUE(first.startsWith("stats: cb/s=")) << first.toStdString();
    // The run has already left at least one line, so forty more are enough to push out the first.
    // They are asked for directly, without waiting for the timer.
    for (int i = 0; i < 40; ++i)
        capture->refreshStats();
    EXPECT_EQ(capture->statsLines().size(), 40);
    EXPECT_NE(capture->statsLines().front(), first) << "the 41st line pushed out the first";
    capture->stop();
    EXPECT_EQ(capture->statsLines().size(), 40) << "kept after stop";
    capture->refreshStats();
    EXPECT_EQ(capture->statsLines().size(), 40) << "no tap, no line";
}

TEST_F(Capture, ThePeakFallsBySevenTenthsPerTickOnceSilent)
{
    capture->setSource(AppSource { world.appA });
    capture->record();
    run(0.5);
    EXPECT_NEAR(capture->peak(), MixWorld::kToneLevel, 0.01);
    world.server().setProcessRunningOutput(world.appA, false);
    run(0.2); // what the ring still held is written
    // The level is taken only after the ring has emptied, so that from here on each tick sees
    // silence and the fall is purely the decay.
    const float before = capture->peak();
    run(1.0);
    // One second holds ten meter ticks, and 0.7 to the tenth power is about 0.028. The tight
    // tolerance means that one tick more or less fails the test.
    EXPECT_NEAR(capture->peak(), before * std::pow(0.7f, 10.0f), 1e-6);
    EXPECT_LT(capture->peak(), 0.03f * before / MixWorld::kToneLevel);
    capture->stop();
    // Stopping sets the peak to zero at once and does not let it decay further.
    EXPECT_EQ(capture->peak(), 0.0f);
}

} // namespace
} // namespace olbrix::test
