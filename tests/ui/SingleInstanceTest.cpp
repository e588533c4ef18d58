/*
 * Drives single-instance claims over real local sockets: a first claim listens, a later one under
 * the same name hands over its request and stands down, and clients that flood, stall or crowd are
 * dropped. The listening instance works from the event loop of the test's thread, so a test has to
 * pump that loop through waitFor for anything to be accepted, read or answered. Launches that
 * expect an answer therefore run on a second thread, while those that must go unanswered run on
 * the test's own thread or meet a server that never replies.
 */
#include "ui/shell/SingleInstance.h"

#include "core/AppIdentity.h"
#include "support/ResidentMemory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace olbrix {
namespace {

using test::kResidentSizeReadable;
using test::residentBytes;

// Pumps this thread's events until the condition holds or the time is up. The condition is tested
// before the deadline on each pass, so one that already holds returns true without handling any
// event, and one that comes true in the last slice still counts.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // The 20 ms bound makes a steady stream of events give way, so that the condition and the
        // deadline are looked at again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    // Gives a full path inside this test's own temporary folder, so the same leaf used in two
    // tests names two different sockets.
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

    // The running instance answers from its own event loop, which runs on another thread here.
    std::atomic<bool> secondRaised = false;
    // The second instance is created, used and destroyed on the launch thread, because its claim
    // waits there while this thread stays free to answer.
    std::thread launch([&] {
        SingleInstance second(name("instance"));
        EXPECT_FALSE(second.claim());
        EXPECT_FALSE(second.isListening());
        secondRaised = second.runningInstanceRaised();
    });
    // Pumping has to come before the join: joining first would stop the loop that hears the
    // request, and the launch could only run into its time-out.
    EXPECT_TRUE(waitFor([&] { return activations == 1; }));
    launch.join();
    EXPECT_TRUE(secondRaised) << "the answer came back";

    // Unanswered, the launch says so rather than that the window came forward.
    SingleInstance third(
        name("instance"), nullptr, SingleInstance::kMessageTimeout, std::chrono::milliseconds(200));
    // Claimed on the same thread as the first instance, so nothing can answer during the call and
    // the 200 ms for the answer run out. The claim still fails, since the name is taken whether or
    // not an answer comes.
    EXPECT_FALSE(third.claim());
    EXPECT_FALSE(third.runningInstanceRaised()) << "this thread's loop never ran to answer";
    // The unanswered request was not lost. It waits in the socket until this loop runs again, and
    // then raises the count from 1 to 2.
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
        // The inner scope destroys the first instance before the next one claims the same name.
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
    // Strictly less leaves at least one byte of the zeroed address after the path, which ends it
    // as a string.
    ASSERT_LT(size_t(path.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd); // bound, never listened, not unlinked: what a crash leaves
    // The check makes sure the leftover is really there. A socket file on disk makes a plain bind
    // to the same path fail even though nobody listens behind it.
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
    // With an empty name a claim succeeds without a server being opened, which is why both
    // instances can hold one at once.
    EXPECT_FALSE(a.isListening());
}

// A client in another process: sends `head`, then garbage up to 10 MiB in all, and says how much
// the system took before the instance dropped the connection.
constexpr const char* kFloodingClient = R"(
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
sent = 0
try:
    s.sendall(sys.argv[2].encode())
    sent = len(sys.argv[2])
    chunk = bytes([0xff]) * 65536
    while sent < 10 * 1024 * 1024:
        sent += s.send(chunk)
except (BrokenPipeError, ConnectionResetError):
    pass
print(sent)
)";

// Hostile clients meet an instance that reads one short message each, with a time-out, and holds
// no more of what they send than that message: memory stays flat under a 10 MiB flood.
TEST_F(SingleInstanceTest, AClientSendingTenMebibytesIsDroppedWithoutGrowingTheProcess)
{
    SingleInstance instance(name("instance"));
    ASSERT_TRUE(instance.claim());
    int activations = 0;
    QObject::connect(&instance, &SingleInstance::activationRequested, [&] { ++activations; });

    // Both cases are followed by the same flood. The first must cause no activation, and the
    // second exactly one, however much follows the message.
    const struct {
        const char* what;
        const char* head;
        int activations;
    } cases[] = {
        { "garbage", "GET / HTTP/1.1\r\n", 0 },
        { "the message, then garbage", "activate\n", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The baseline is taken anew for each case, so growth left from the first is not charged
        // to the second.
        const qint64 before = residentBytes();
        qint64 most = before;
        QProcess client;
        client.start(QStringLiteral("python3"),
            { QStringLiteral("-c"), QString::fromLatin1(kFloodingClient), name("instance"),
                QString::fromLatin1(c.head) });
        ASSERT_TRUE(client.waitForStarted(10000));
        // The instance reads from this thread's loop, so the wait for the client to exit has to
        // pump events. A blocking wait on the process would keep the instance from dropping it.
        ASSERT_TRUE(waitFor(
            [&] {
                // Sampled on each pass, because memory that grew during the flood could be
                // released again before the client ends.
                most = std::max(most, residentBytes());
                return client.state() == QProcess::NotRunning;
            },
            30000))
            << "the client was never dropped";
        // The script catches a broken pipe and a reset, so being dropped still ends in exit code
        // 0. Another code means the script itself failed.
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        const qint64 sent = client.readAllStandardOutput().trimmed().toLongLong();
        EXPECT_GT(sent, 0);
        // The client counts what the system accepted, socket buffers included, so the figure may
        // exceed what the instance read. A client left to finish would report at least 10485760
        // bytes.
        EXPECT_LT(sent, 10 * 1024 * 1024) << "dropped before the end";
        if (kResidentSizeReadable) {
            EXPECT_LT(most - before, 4 * 1024 * 1024) << "resident memory grew by " << (most - before);
        }
        EXPECT_TRUE(waitFor([&] { return instance.clientCount() == 0; }));
        EXPECT_EQ(activations, c.activations);
        // One instance serves both cases, so the count starts again from zero.
        activations = 0;
    }
}

TEST_F(SingleInstanceTest, AClientThatSaysTooLittleIsDroppedAtTheTimeOutAndTooManyAtOnce)
{
    // The third argument shortens the time a client has to deliver its message to 100 ms.
    SingleInstance instance(name("instance"), nullptr, std::chrono::milliseconds(100));
    ASSERT_TRUE(instance.claim());
    int activations = 0;
    QObject::connect(&instance, &SingleInstance::activationRequested, [&] { ++activations; });

    QLocalSocket halting;
    halting.connectToServer(name("instance"));
    ASSERT_TRUE(halting.waitForConnected(5000));
    // Five of the nine characters of the message, without the line end, so the request stays
    // incomplete until the time-out.
    halting.write("activ");
    EXPECT_TRUE(waitFor([&] { return halting.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(waitFor([&] { return instance.clientCount() == 0; }));
    EXPECT_EQ(activations, 0);

    // Within the time-out the message may come in pieces.
    SingleInstance patient(name("patient"));
    ASSERT_TRUE(patient.claim());
    int patientActivations = 0;
    QObject::connect(&patient, &SingleInstance::activationRequested, [&] { ++patientActivations; });
    QLocalSocket piecemeal;
    piecemeal.connectToServer(name("patient"));
    ASSERT_TRUE(piecemeal.waitForConnected(5000));
    piecemeal.write("activ");
    // Waiting until the client is counted makes sure its connection was accepted before the
    // remaining four characters are sent.
    ASSERT_TRUE(waitFor([&] { return patient.clientCount() == 1; }));
    piecemeal.write("ate\n");
    EXPECT_TRUE(waitFor([&] { return patientActivations == 1; }));
    EXPECT_TRUE(waitFor([&] { return patient.clientCount() == 0; }));

    // One too many pushes out the one heard longest.
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    // The bound is inclusive, so one connection more than the maximum is opened.
    for (int i = 0; i <= SingleInstance::kMaximumClients; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(name("patient"));
        ASSERT_TRUE(silent.back()->waitForConnected(5000));
        // Waiting after each connection fixes the order in which they are taken in, which decides
        // who is the oldest. In the last round the count already stands at the maximum, so this
        // wait proves nothing about the newcomer; the wait for the front socket below does.
        ASSERT_TRUE(waitFor(
            [&] { return patient.clientCount() == std::min(i + 1, SingleInstance::kMaximumClients); }));
    }
    EXPECT_TRUE(waitFor([&] { return silent.front()->state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(silent.back()->state(), QLocalSocket::ConnectedState);
    // The second oldest is still connected, so one newcomer costs exactly one place.
    EXPECT_EQ(silent[1]->state(), QLocalSocket::ConnectedState);
}

// Idle connections holding every place never keep a later launch from being heard and answered.
TEST_F(SingleInstanceTest, ALaunchIsHeardAndAnsweredWhileIdleConnectionsHoldEveryPlace)
{
    SingleInstance running(name("instance"));
    ASSERT_TRUE(running.claim());
    int activations = 0;
    QObject::connect(&running, &SingleInstance::activationRequested, [&] { ++activations; });
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < SingleInstance::kMaximumClients; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(name("instance"));
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    // A client can see itself connected while it is still queued in the system, so the instance's
    // own count shows that the places are really taken.
    ASSERT_TRUE(waitFor([&] { return running.clientCount() == SingleInstance::kMaximumClients; }));

    std::atomic<bool> finished = false;
    std::atomic<bool> raised = false;
    std::thread launch([&] {
        SingleInstance later(name("instance"));
        EXPECT_FALSE(later.claim());
        raised = later.runningInstanceRaised();
        // Set last, after the result has been stored. Waiting for this flag rather than for the
        // activation keeps the loop running until the launch is through with the answer.
        finished = true;
    });
    EXPECT_TRUE(waitFor([&] { return finished.load(); }, 10000));
    launch.join();
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(raised);
}

// An instance that takes the request and never answers is not said to have come forward.
TEST_F(SingleInstanceTest, ALaunchUnansweredSaysTheWindowDidNotComeForward)
{
    // A bare server holds the name and lets clients connect, but nothing here reads or replies, so
    // the later launch waits out its 300 ms.
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(name("instance")));
    SingleInstance later(
        name("instance"), nullptr, SingleInstance::kMessageTimeout, std::chrono::milliseconds(300));
    EXPECT_FALSE(later.claim());
    EXPECT_FALSE(later.runningInstanceRaised());
    EXPECT_FALSE(later.isListening()) << "the name stays the running instance's";
}

TEST(SingleInstanceNameTest, DefaultNameIsThePrefixInTheUsersRuntimeFolder)
{
    // The expected folder is read from the environment, so the outcome depends on the variable the
    // test program is started with.
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    const QFileInfo info(SingleInstance::defaultServerName());
    EXPECT_TRUE(info.fileName().startsWith(QString::fromUtf8(kApplicationPrefix)));
    EXPECT_EQ(info.absolutePath(), QFileInfo(runtime).absoluteFilePath());
}

} // namespace
} // namespace olbrix
