#include "app/capture/ToneProducer.h"

#include "audio/AudioSink.h"
#include "platform/dispatch/MainPump.h"
#include "support/SignalAnalysis.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace olbrix {
namespace {

// A sink that takes its time over every block and notes any write still running, or starting,
// once its producer claimed to have stopped.
class SlowSink final : public AudioSink {
public:
    int64_t write(const float* samples, int64_t frames) override
    {
        lateWrites += producerStopped.load();
        writing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        {
            std::lock_guard lock(mutex);
            received.insert(received.end(), samples, samples + frames * 2);
        }
        ++blocks;
        writing = false;
        lateWrites += producerStopped.load();
        return frames;
    }

    std::atomic<bool> writing { false };
    std::atomic<bool> producerStopped { false };
    std::atomic<int> lateWrites { 0 };
    std::atomic<int> blocks { 0 };
    std::mutex mutex;
    std::vector<float> received;
};

TEST(ToneProducer, StopReturnsOnlyOnceTheLastBlockHasLanded)
{
    for (int round = 0; round < 5; ++round) {
        auto sink = std::make_shared<SlowSink>();
        ToneProducer producer("org.olbrix.olbrix.test-tone", sink);
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return sink->blocks >= 3 + round; }));
        // Stop in the middle of a block, the moment a careless stop would leave a writer behind.
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return sink->writing.load(); }));
        producer.stop();
        sink->producerStopped = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        EXPECT_EQ(sink->lateWrites, 0) << "round " << round;

        std::lock_guard lock(sink->mutex);
        EXPECT_EQ(sink->received.size() % (2 * ToneProducer::kBlockFrames), 0u);
        const auto left = test::channel(sink->received, 2, 0);
        EXPECT_NEAR(test::toneAmplitude(left, 48000.0, 1000.0), 0.4, 0.01);
        EXPECT_EQ(test::countDiscontinuities(left), 0) << "the phase runs on from block to block";
    }
}

} // namespace
} // namespace olbrix
