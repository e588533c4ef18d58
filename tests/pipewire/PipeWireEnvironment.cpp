#include "support/PrivatePipeWire.h"

#include <gtest/gtest.h>

namespace {

// One private daemon for the whole executable, with two stereo sinks and a mono source.
class PipeWireEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        daemon_ = std::make_unique<olbrix::test::PrivatePipeWire>();
        ASSERT_TRUE(daemon_->start()) << daemon_->error().toStdString();
        ASSERT_TRUE(daemon_->createSink("sinkA", "Sink A"));
        ASSERT_TRUE(daemon_->createSink("sinkB", "Sink B"));
        ASSERT_TRUE(daemon_->createSource("micA", "Mic A"));
    }
    void TearDown() override { daemon_.reset(); }

private:
    std::unique_ptr<olbrix::test::PrivatePipeWire> daemon_;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PipeWireEnvironment);

} // namespace
