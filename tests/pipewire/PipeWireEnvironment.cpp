#include "support/PrivatePipeWire.h"

#include <gtest/gtest.h>
#include <iostream>

namespace {

bool makeDevices(olbrix::test::PrivatePipeWire& daemon)
{
    return daemon.createSink("sinkA", "Sink A") && daemon.createSink("sinkB", "Sink B")
        && daemon.createSource("micA", "Mic A");
}

// One private daemon for the whole executable, with two stereo sinks and a mono source.
class PipeWireEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_daemon = std::make_unique<olbrix::test::PrivatePipeWire>();
        ASSERT_TRUE(m_daemon->start()) << m_daemon->error().toStdString();
        ASSERT_TRUE(makeDevices(*m_daemon));
    }
    void TearDown() override { m_daemon.reset(); }

private:
    std::unique_ptr<olbrix::test::PrivatePipeWire> m_daemon;
};

// Every test starts on the daemon as the environment made it: one that a failed test left stopped,
// without its session manager (WirePlumber 0.4.13 has been seen to crash when a sink comes and goes
// within a moment) or without one of its devices is started again afresh. A session manager that
// ended during a test is named with the test.
class DaemonAsMade : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        auto* daemon = olbrix::test::PrivatePipeWire::sharedIfAny();
        if (!daemon || isAsMade(*daemon))
            return;
        if (!daemon->start() || !makeDevices(*daemon))
            ADD_FAILURE() << "the private daemon could not be made again: " << daemon->error().toStdString();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        auto* daemon = olbrix::test::PrivatePipeWire::sharedIfAny();
        if (daemon && daemon->isRunning() && !daemon->isSessionManagerRunning())
            std::cout << "[ daemon   ] during " << test.test_suite_name() << "." << test.name() << ": "
                      << daemon->error().toStdString() << "\n";
    }
    static bool isAsMade(olbrix::test::PrivatePipeWire& daemon)
    {
        if (!daemon.isRunning() || !daemon.isSessionManagerRunning())
            return false;
        const auto dump = daemon.run(QStringLiteral("pw-dump"), {});
        return dump && dump->contains("\"node.name\": \"sinkA\"")
            && dump->contains("\"node.name\": \"sinkB\"") && dump->contains("\"node.name\": \"micA\"");
    }
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PipeWireEnvironment);
[[maybe_unused]] auto* const g_asMade = [] {
    auto* listener = new DaemonAsMade;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return listener;
}();

} // namespace
