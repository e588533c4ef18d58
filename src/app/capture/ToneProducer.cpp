#include "app/capture/ToneProducer.h"

#include "audio/AudioSink.h"
#include "audio/ToneGenerator.h"
#include "platform/dispatch/TimerSource.h"

#include <chrono>
#include <vector>

namespace olbrix {

// What the tone queue touches: allocated once per producer, so a tick only renders and copies.
struct ToneProducer::Block {
    std::shared_ptr<AudioSink> sink;
    ToneGenerator generator { kFrequency, kAmplitude, kSampleRate };
    std::vector<float> samples = std::vector<float>(std::size_t(kBlockFrames) * 2);

    void tick()
    {
        generator.render(kBlockFrames, 2, samples.data());
        sink->write(samples.data(), kBlockFrames);
    }
};

ToneProducer::ToneProducer(const std::string& queueLabel, std::shared_ptr<AudioSink> sink)
    : m_queue(queueLabel)
{
    auto block = std::make_shared<Block>();
    block->sink = std::move(sink);
    // The first block lands before the constructor returns (no other thread touches the sink yet),
    // so a consumer started right after finds audio at its first cycle.
    block->tick();
    const auto interval = std::chrono::milliseconds(10);
    m_timer = std::make_unique<dispatch::TimerSource>(m_queue, interval, [block] { block->tick(); });
    m_timer->start(interval);
}

ToneProducer::~ToneProducer()
{
    stop();
}

void ToneProducer::stop()
{
    if (!m_timer)
        return;
    m_timer->cancel();
    // A tick under way finishes on the queue; waiting for it keeps the ring single-producer when
    // the next producer starts right after.
    m_queue.sync([] {});
    m_timer.reset();
}

} // namespace olbrix
