#include "support/PrivatePipeWire.h"

#include <gtest/gtest.h>

namespace {

// One private daemon for the whole executable, with two stereo sinks and a mono source.
class PipeWireEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_daemon = std::make_unique<olbrix::test::PrivatePipeWire>();
        ASSERT_TRUE(m_daemon->start()) << m_daemon->error().toStdString();
        ASSERT_TRUE(m_daemon->createSink("sinkA", "Sink A"));
        ASSERT_TRUE(m_daemon->createSink("sinkB", "Sink B"));
        ASSERT_TRUE(m_daemon->createSource("micA", "Mic A"));
    }
    void TearDown() override { m_daemon.reset(); }

private:
    std::unique_ptr<olbrix::test::PrivatePipeWire> m_daemon;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PipeWireEnvironment);

} // namespace
