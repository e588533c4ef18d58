/*
 * Puts the crash record through several program runs over one temporary folder, with each
 * PluginCrashRecord object playing one run. An object that goes away without endCleanly leaves
 * running-plugins.json behind, and the next object on that folder hands its plugins over through
 * takeEndedRun and holds them as suspects. The tests see state pass between runs only through that
 * folder, so they look at a fresh object or at which files exist.
 */
#include "app/chain/PluginCrashRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

const RecordedPlugin kReverb { QStringLiteral("lv2"), QStringLiteral("urn:test:reverb"),
    QStringLiteral("Reverb") };
const RecordedPlugin kDelay { QStringLiteral("lv2"), QStringLiteral("urn:test:delay"),
    QStringLiteral("Delay") };

class PluginCrashRecordTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return QDir(folder.path()).filePath(QString::fromLatin1(name)); }
    void write(const char* name, const QByteArray& bytes) const
    {
        // Leaving the function closes the file and so flushes it, which puts the bytes on disk
        // before the test builds the record that reads them.
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    QTemporaryDir folder;
};

TEST_F(PluginCrashRecordTest, ACleanEndLeavesNothingToName)
{
    {
        PluginCrashRecord run(folder.path());
        run.setRunning({ kReverb, kDelay });
        EXPECT_TRUE(QFile::exists(file("running-plugins.json")));
        // An empty list removes the file instead of storing an empty one, so a run that ends with
        // no plugin loaded looks like a clean end.
        run.setRunning({});
        EXPECT_FALSE(QFile::exists(file("running-plugins.json")));
        run.setRunning({ kReverb });
        run.endCleanly();
    }
    PluginCrashRecord next(folder.path());
    EXPECT_TRUE(next.takeEndedRun().empty());
    EXPECT_TRUE(next.suspects().empty());
    EXPECT_FALSE(next.takeFailure());
}

TEST_F(PluginCrashRecordTest, PluginsRunningWhenARunEndedStaySuspectedUntilLoadedByHand)
{
    // The temporary is destroyed at the semicolon without endCleanly, so the destructor must leave
    // the file in place.
    PluginCrashRecord(folder.path()).setRunning({ kReverb, kDelay }); // the run ends here
    PluginCrashRecord second(folder.path());
    EXPECT_EQ(second.takeEndedRun(), (std::vector<RecordedPlugin> { kReverb, kDelay }));
    EXPECT_FALSE(QFile::exists(file("running-plugins.json")));
    second.clearSuspect(kDelay.format, kDelay.id);

    // A third start, after a clean end: nothing new to name, the reverb still suspected.
    PluginCrashRecord third(folder.path());
    EXPECT_TRUE(third.takeEndedRun().empty());
    EXPECT_TRUE(third.isSuspect(kReverb.format, kReverb.id));
    EXPECT_FALSE(third.isSuspect(kDelay.format, kDelay.id));
    EXPECT_FALSE(third.isSuspect(QStringLiteral("builtin"), kReverb.id))
        << "the format is part of the identity";
    third.clearSuspect(kReverb.format, kReverb.id);
    EXPECT_FALSE(QFile::exists(file("suspect-plugins.json")));
}

TEST_F(PluginCrashRecordTest, AnUnreadableRecordIsSaidAndSuspectsNothing)
{
    // The second case gives its length because its first byte is zero, where a constructor that
    // measures the string would stop.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "cut short", QByteArray("{\"plugins\": [ {\"format\": \"lv2\", \"id\"") },
        { "not JSON", QByteArray("\x00\x01\x02", 3) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("running-plugins.json", c.bytes);
        PluginCrashRecord start(folder.path());
        EXPECT_TRUE(start.takeEndedRun().empty());
        const auto failure = start.takeFailure();
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->contains(QStringLiteral("running-plugins.json"))) << failure->toStdString();
        EXPECT_FALSE(start.takeFailure()) << "said once";
        // The unreadable file goes too, so a later start does not report it again.
        EXPECT_FALSE(QFile::exists(file("running-plugins.json")));
    }
}

TEST_F(PluginCrashRecordTest, WithoutAFolderNothingIsKept)
{
    // Braces are needed here: with parentheses the line would declare a function.
    PluginCrashRecord none { QString() };
    none.setRunning({ kReverb });
    EXPECT_TRUE(none.takeEndedRun().empty());
    EXPECT_FALSE(none.takeFailure());
}

} // namespace
} // namespace olbrix
