#include "ui/shell/SingleInstance.h"

#include "core/AppIdentity.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace olbrix {
namespace {

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QString name(const char* leaf) const { return m_dir.filePath(QString::fromUtf8(leaf)); }

private:
    QTemporaryDir m_dir;
};

TEST_F(SingleInstanceTest, SecondLaunchAsksTheFirstToActivateAndStandsDown)
{
    SingleInstance first(name("instance"));
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.isListening());

    SingleInstance second(name("instance"));
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.isListening());
    EXPECT_TRUE(waitFor([&] { return activations == 1; }));

    SingleInstance third(name("instance"));
    EXPECT_FALSE(third.claim());
    EXPECT_TRUE(waitFor([&] { return activations == 2; }));
}

TEST_F(SingleInstanceTest, InstancesUnderOtherNamesDoNotMeet)
{
    SingleInstance a(name("a"));
    SingleInstance b(name("b"));
    EXPECT_TRUE(a.claim());
    EXPECT_TRUE(b.claim());
}

TEST_F(SingleInstanceTest, AQuitInstanceLeavesTheWayFree)
{
    {
        SingleInstance first(name("instance"));
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(name("instance"));
    EXPECT_TRUE(next.claim());
}

TEST_F(SingleInstanceTest, SocketLeftByACrashDoesNotBlockTheNextLaunch)
{
    const QByteArray path = name("instance").toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd); // bound, never listened, not unlinked: what a crash leaves
    ASSERT_TRUE(QFileInfo::exists(name("instance")));

    SingleInstance next(name("instance"));
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(next.isListening());
}

TEST_F(SingleInstanceTest, EmptyNameSkipsTheRule)
{
    SingleInstance a(QString {});
    SingleInstance b(QString {});
    EXPECT_TRUE(a.claim());
    EXPECT_TRUE(b.claim());
    EXPECT_FALSE(a.isListening());
}

TEST(SingleInstanceNameTest, DefaultNameIsThePrefixInTheUsersRuntimeFolder)
{
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    const QFileInfo info(SingleInstance::defaultServerName());
    EXPECT_TRUE(info.fileName().startsWith(QString::fromUtf8(kApplicationPrefix)));
    EXPECT_EQ(info.absolutePath(), QFileInfo(runtime).absoluteFilePath());
}

} // namespace
} // namespace olbrix
