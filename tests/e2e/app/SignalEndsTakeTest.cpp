// A take under way when the process gets a termination signal: each signal a desktop sends ends
// the run the way Quit does, the file finalised and readable whole. The take runs in a child
// (tests/helpers/CaptureChild.cpp) under the shell's quit-signal bridge.
#include "support/AudioFileProbe.h"

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace olbrix::test {
namespace {

// Each case gets its own child process. A failed ASSERT returns from the whole test, so the
// signals after it go untried.
TEST(SignalEndsTake, SigintSighupAndSigtermEachFinaliseTheTakeAndQuitCleanly)
{
    const struct {
        int signal;
        const char* format;
        const char* codec;
    } cases[] = {
        { SIGINT, "wav", "pcm_f32le" },
        { SIGHUP, "caf", "pcm_f32le" },
        { SIGTERM, "m4a", "aac" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + ", " + c.format);
        // Declared before the child so that it is destroyed after it: on an early return QProcess
        // first kills a child still running, and then the folder goes.
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("OLBRIX_LOG_QUIET"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(OLBRIX_CAPTURE_CHILD), { QString::fromLatin1(c.format) });
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray said;
        // Output may arrive in pieces, so it is gathered until a line is complete. The loop also
        // ends when the child exits or stays quiet for 30 seconds, and the comparison below then
        // fails before any signal is sent.
        while (!said.contains('\n') && child.waitForReadyRead(30000))
            said += child.readAllStandardOutput();
        ASSERT_EQ(said, "recording\n") << child.readAllStandardError().toStdString();

        ::kill(static_cast<pid_t>(child.processId()), c.signal);
        ASSERT_TRUE(child.waitForFinished(30000));
        // A process killed by a signal's default action is reported as CrashExit, so this shows
        // that the child handled the signal itself.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        // "done <frames> <file>", the file's name holding spaces.
        const QString done = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        ASSERT_EQ(done.section(u' ', 0, 0), QStringLiteral("done")) << done.toStdString();
        const qint64 frames = done.section(u' ', 1, 1).toLongLong();
        const QString file = done.section(u' ', 2);
        EXPECT_GE(frames, 24000) << "half a second at least was recorded";

        const auto probed = probeAudioFile(file);
        ASSERT_TRUE(probed) << file.toStdString();
        EXPECT_EQ(probed->codecName, QString::fromLatin1(c.codec));
        // AAC codes fixed blocks with padding, so its length is held only to the tolerance below:
        // 0.03 s, or 1440 frames at 48 kHz.
        if (probed->codecName != QStringLiteral("aac")) {
            ASSERT_TRUE(probed->durationFrames) << "the header states the length";
            EXPECT_EQ(*probed->durationFrames, frames);
        }
        EXPECT_NEAR(probed->durationSeconds, double(frames) / 48000.0, 0.03);
        const auto decoded = decodeWithFfmpeg(file);
        ASSERT_TRUE(decoded);
        // Decoded samples are interleaved stereo: 24000 frames come as 48000 values.
        EXPECT_NEAR(double(decoded->size()) / 2.0, double(frames), 48000 * 0.03);
    }
}

} // namespace
} // namespace olbrix::test
