// The test programs' own promise: each test starts with user folders of its own, empty.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Hidden and system files are listed too, at any depth, so a leftover dot file is also found.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// Run twice, in either order or repeated: each finds nothing of the other's.
void leaveSomethingBehindAndFindNothing(const QString& mark)
{
    // The home folder must lie in the temporary folder, which keeps the files written below out of
    // the real user's home.
    const QString home = QDir::homePath();
    EXPECT_TRUE(home.startsWith(QDir::tempPath())) << home.toStdString();
    // These checks for emptiness have to come before anything is written, or the test would find
    // its own files.
    EXPECT_EQ(filesUnder(home), QStringList());
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
    for (const auto location : { QStandardPaths::GenericDataLocation, QStandardPaths::MusicLocation,
             QStandardPaths::GenericConfigLocation, QStandardPaths::GenericCacheLocation }) {
        const QString folder = QStandardPaths::writableLocation(location);
        EXPECT_TRUE(folder.startsWith(home)) << folder.toStdString();
        // A failed assertion returns from this function at once, so no file is opened in a folder
        // that could not be made.
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/left-by-") + mark);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QSettings settings;
    EXPECT_TRUE(settings.fileName().startsWith(home)) << settings.fileName().toStdString();
    settings.setValue(QStringLiteral("left-by"), mark);
    // Writes the setting to disk now, so that status() reports on the write itself.
    settings.sync();
    EXPECT_EQ(settings.status(), QSettings::NoError);
}

TEST(TestFolders, OneTestLeavesFilesAndSettings)
{
    leaveSomethingBehindAndFindNothing(QStringLiteral("one"));
}

TEST(TestFolders, AnotherFindsNoneOfThem)
{
    leaveSomethingBehindAndFindNothing(QStringLiteral("another"));
}

} // namespace
