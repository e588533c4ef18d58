/*
 * Checks which values of HOME are accepted as a home folder and which reason is given for the
 * others. Each case sets HOME through a scoped object, asks UserFolders, and has the former value
 * restored before the next case begins.
 */
#include "core/UserFolders.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace olbrix {
namespace {

// Sets HOME for one case and puts the test environment's back.
class HomeAside {
public:
    // The old value is read in the initialiser list, before the body changes HOME.
    explicit HomeAside(const std::optional<QByteArray>& value)
        : m_saved(qgetenv("HOME"))
        , m_wasSet(qEnvironmentVariableIsSet("HOME"))
    {
        if (value)
            qputenv("HOME", *value);
        else
            qunsetenv("HOME");
    }
    ~HomeAside()
    {
        if (m_wasSet)
            qputenv("HOME", m_saved);
        else
            qunsetenv("HOME");
    }

private:
    QByteArray m_saved;
    // qgetenv gives an empty array for an unset variable as well as an empty one, so this flag
    // tells the destructor which to restore.
    bool m_wasSet;
};

TEST(UserFolders, OnlyAnAbsoluteFolderOtherThanTheRootIsAHome)
{
    QTemporaryDir dir;
    // An existing path that is a file, for the case of a home that is no folder.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QByteArray folder = QFile::encodeName(dir.path());
    // nullopt unsets HOME and an empty array sets it to nothing, yet both give the same reason. A
    // doubled slash still counts as the root.
    const struct {
        std::optional<QByteArray> home;
        bool usable;
        QString why;
    } cases[] = {
        { folder, true, {} },
        { std::nullopt, false, QStringLiteral("HOME is not set") },
        { QByteArray(), false, QStringLiteral("HOME is not set") },
        { QByteArray("/"), false, QStringLiteral("HOME is the root folder, which is no user's") },
        { QByteArray("//"), false, QStringLiteral("HOME is the root folder, which is no user's") },
        { QByteArray("relative/home"), false,
            QStringLiteral("HOME (\u201crelative/home\u201d) is no absolute path") },
        { folder + "/missing", false,
            QStringLiteral("HOME (\u201c") + dir.path() + QStringLiteral("/missing\u201d) is no folder") },
        { QFile::encodeName(plain.fileName()), false,
            QStringLiteral("HOME (\u201c") + plain.fileName() + QStringLiteral("\u201d) is no folder") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home ? c.home->toStdString() : "unset");
        // Must be named and live to the end of the loop body, as its destructor restores HOME.
        const HomeAside aside(c.home);
        EXPECT_EQ(UserFolders::home().has_value(), c.usable);
        if (!c.usable) {
            EXPECT_EQ(UserFolders::whyNoHome(), c.why);
        }
    }
}

} // namespace
} // namespace olbrix
