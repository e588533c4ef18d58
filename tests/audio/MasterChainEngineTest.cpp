/*
 * Renders a MasterChainEngine offline and reads the output samples to check mixing, insert order,
 * latency and underrun counting. A test fills the ring that addInput returns, may set insert
 * units, then calls the fixture's render, which starts a stopped chain and pulls one cycle.
 * Expected values can be worked out by hand: ring samples times input gain, summed, then passed
 * through the units in order. Inputs, units and underrun counts outlast a stop, while units are
 * attached to an engine only as long as the chain runs.
 */
#include "audio/MasterChainEngine.h"

#include "audio/DomainError.h"
#include "platform/au/BuiltInEffects.h"
#include "support/BuiltInEffects.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

using namespace olbrix;

namespace {

// A processor whose effect shows its place in a chain: y = x * factor + offset.
class AffineEffect : public engine::EffectProcessor {
public:
    AffineEffect(float factor, float offset, double latency = 0.0)
        : m_factor(factor)
        , m_offset(offset)
        , m_latency(latency)
    {
    }
    void prepare(double, std::uint32_t, std::uint32_t) override { }
    void process(float* const* planes, std::uint32_t channels, std::uint32_t frames) override
    {
        for (std::uint32_t c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < frames; ++i)
                planes[c][i] = planes[c][i] * m_factor + m_offset;
    }
    // Only stored and reported: process ignores the flag, so a bypassed unit leaves the audio
    // unchanged only if its caller skips process.
    bool shouldBypass() const override { return m_bypass; }
    void setShouldBypass(bool b) override { m_bypass = b; }
    double latencySeconds() const override { return m_latency; }

private:
    float m_factor;
    float m_offset;
    double m_latency;
    std::atomic<bool> m_bypass { false };
};

MasterChainEngine::Unit affine(float factor, float offset, double latency = 0.0)
{
    return engine::EffectNode::make(std::make_shared<AffineEffect>(factor, offset, latency));
}

void fill(AudioRingBuffer& ring, std::int64_t frames, float left, float right)
{
    // Samples are interleaved, left then right, while write is given frames, so 100 frames put 200
    // floats in the block.
    std::vector<float> block;
    for (std::int64_t i = 0; i < frames; ++i) {
        block.push_back(left);
        block.push_back(right);
    }
    ring.write(block.data(), frames);
}

class ChainEngine : public ::testing::Test {
protected:
    MasterChainEngine chain { 48000.0, 2, 32768, 4096, false };

    std::unique_ptr<engine::PCMBuffer> render(std::uint32_t frames = 512)
    {
        // Starting here rather than in SetUp lets a test add inputs and units to a stopped chain
        // first, and lets render restart the chain after a stop. 8192 covers the largest cycle a
        // test here asks for.
        if (!chain.isRunning())
            chain.startOffline(8192);
        return chain.renderOffline(frames);
    }
};

float at(const engine::PCMBuffer& buffer, std::uint32_t channel, std::uint32_t frame)
{
    return buffer.floatChannelData()[channel][frame];
}

} // namespace

TEST_F(ChainEngine, APartlyFilledRingPlaysWhatItHasThenSilenceWithoutAnUnderrun)
{
    auto ring = chain.addInput("sys->main", 1.0f);
    fill(*ring, 100, 0.25f, -0.5f);
    const auto out = render(512);
    EXPECT_FLOAT_EQ(at(*out, 0, 0), 0.25f);
    EXPECT_FLOAT_EQ(at(*out, 1, 99), -0.5f);
    EXPECT_EQ(at(*out, 0, 100), 0.0f);
    EXPECT_EQ(at(*out, 1, 511), 0.0f);
    EXPECT_EQ(chain.underrunCount(), 0u);
}

TEST_F(ChainEngine, AnEmptyRingIsSilentAndCountsOneUnderrunForItsInputOnly)
{
    auto fed = chain.addInput("a->main", 1.0f);
    auto starved = chain.addInput("b->main", 1.0f);
    (void)starved;
    fill(*fed, 1024, 0.1f, 0.1f);
    render(512);
    render(512);
    EXPECT_EQ(chain.underrunCount(), 2u); // b twice, a never
    const auto out = render(512); // both empty now
    EXPECT_EQ(at(*out, 0, 0), 0.0f);
    // The third cycle adds one for each input, making a 1 and b 3; removing b takes its 3 out of
    // the total.
    EXPECT_EQ(chain.underrunCount(), 4u);
    chain.removeInput("b->main");
    EXPECT_EQ(chain.underrunCount(), 1u);
    chain.resetUnderrunCount();
    EXPECT_EQ(chain.underrunCount(), 0u);
}

TEST_F(ChainEngine, ACycleBeyondTheRenderLimitTakesOnlyTheLimitFromTheRing)
{
    auto ring = chain.addInput("x", 1.0f);
    fill(*ring, 8192, 0.5f, 0.5f);
    // The offline start allows 8192 frames, but the constructor's limit of 4096 caps what one
    // cycle takes, so half of the written frames stay in the ring.
    const auto out = render(8192);
    EXPECT_FLOAT_EQ(at(*out, 0, 4095), 0.5f);
    EXPECT_EQ(at(*out, 0, 4096), 0.0f);
    EXPECT_EQ(at(*out, 1, 8191), 0.0f);
    EXPECT_EQ(ring->fillLevelFrames(), 4096);
}

TEST_F(ChainEngine, InputsAreSummedAtTheirGainsAndGainChangesActWithinTheNextCycle)
{
    auto a = chain.addInput("a", 0.5f);
    auto b = chain.addInput("b", 1.0f);
    fill(*a, 2048, 0.4f, 0.4f);
    fill(*b, 2048, 0.1f, 0.1f);
    // 0.4 * 0.5 + 0.1 * 1.0 = 0.3, already at frame 0: a gain given to addInput applies without a
    // ramp.
    EXPECT_FLOAT_EQ(at(*render(), 0, 0), 0.3f);
    chain.setGain("b", 2.0f);
    // Ramped over the next cycle (no step), whole at its last frame.
    const auto ramp = render();
    EXPECT_GT(at(*ramp, 0, 0), 0.3f);
    EXPECT_LT(at(*ramp, 0, 0), 0.31f);
    // b now adds 0.1 * 2.0, so the sum settles at 0.2 + 0.2 = 0.4.
    EXPECT_FLOAT_EQ(at(*ramp, 0, 511), 0.4f);
    EXPECT_FLOAT_EQ(at(*render(), 0, 0), 0.4f);
    EXPECT_FLOAT_EQ(chain.gain("b"), 2.0f);
    EXPECT_EQ(chain.gain("none"), 0.0f);
    // Setting a gain for an unknown ID is ignored and does not create an input, as the list below
    // shows.
    chain.setGain("none", 3.0f);
    EXPECT_EQ(chain.inputIDs(), (std::vector<std::string> { "a", "b" }));
}

TEST_F(ChainEngine, AddingAnExistingInputReturnsItsRingAndKeepsItsGain)
{
    auto first = chain.addInput("a", 0.5f);
    auto again = chain.addInput("a", 2.0f);
    EXPECT_EQ(first, again);
    EXPECT_FLOAT_EQ(chain.gain("a"), 0.5f);
    // ring() refers to the main input, which the fixture's chain is built without, so it is null
    // although "a" exists.
    EXPECT_EQ(chain.ring(), nullptr);
}

TEST(ChainEngineDefaultInput, TheMainInputIsNeverRemoved)
{
    MasterChainEngine chain(48000.0, 2, 1024, 512, true);
    ASSERT_NE(chain.ring(), nullptr);
    chain.removeInput(MasterChainEngine::mainInputID);
    chain.removeInput("absent");
    EXPECT_EQ(chain.inputIDs(), (std::vector<std::string> { "main" }));
    EXPECT_EQ(chain.ring()->capacityFrames(), 1024);
}

TEST_F(ChainEngine, InsertsRunInChainOrderAndAreSplicedInPlaceWhileRunning)
{
    auto ring = chain.addInput("a", 1.0f);
    fill(*ring, 8192, 0.25f, 0.25f);
    // Scaling and offsetting do not commute, so the sample tells the order: 0.25 * 2 + 0.1 = 0.6
    // here, and (0.25 + 0.1) * 2 = 0.7 once swapped.
    auto doubler = affine(2.0f, 0.0f);
    auto offset = affine(1.0f, 0.1f);
    chain.setUnits({ doubler, offset });
    EXPECT_EQ(doubler->engine(), nullptr); // stopped: nothing attached yet
    EXPECT_FLOAT_EQ(at(*render(), 0, 0), 0.6f);
    const auto* attachedTo = doubler->engine();
    ASSERT_NE(attachedTo, nullptr);

    chain.setUnits({ offset, doubler });
    // The same engine pointer shows that the unit is still attached to the running engine after
    // the reorder, not to a new one.
    EXPECT_EQ(doubler->engine(), attachedTo);
    EXPECT_FLOAT_EQ(at(*render(), 0, 0), 0.7f);

    chain.setBypass(offset, true);
    // With offset bypassed only the doubling is left, 0.25 * 2.
    EXPECT_FLOAT_EQ(at(*render(), 0, 0), 0.5f);
    chain.setBypass(offset, false);

    chain.setUnits({ offset });
    // A unit dropped from the list is detached at once, without waiting for a stop.
    EXPECT_EQ(doubler->engine(), nullptr);
    EXPECT_FLOAT_EQ(at(*render(), 0, 0), 0.35f);
    chain.setUnits({});
    EXPECT_FLOAT_EQ(at(*render(), 0, 0), 0.25f);
}

TEST_F(ChainEngine, LatencyCountsOnlyInsertsThatAreNotBypassed)
{
    // The latency with no inserts is the baseline, so the test need not know its value.
    const double presentation = chain.totalLatencySeconds();
    auto slow = affine(1.0f, 0.0f, 0.010);
    auto slower = affine(1.0f, 0.0f, 0.002);
    chain.setUnits({ slow, slower });
    EXPECT_NEAR(chain.totalLatencySeconds(), presentation + 0.012, 1e-12);
    chain.setBypass(slow, true);
    EXPECT_NEAR(chain.totalLatencySeconds(), presentation + 0.002, 1e-12);
    chain.setBypass(slower, true);
    EXPECT_DOUBLE_EQ(chain.totalLatencySeconds(), presentation);
}

TEST_F(ChainEngine, StopKeepsInputsUnitsAndCountsForTheNextStart)
{
    auto ring = chain.addInput("a", 1.0f);
    auto unit = affine(2.0f, 0.0f);
    chain.setUnits({ unit });
    // The ring is empty here, which gives the one underrun that must survive the stop.
    render();
    EXPECT_EQ(chain.underrunCount(), 1u);
    chain.stop();
    EXPECT_FALSE(chain.isRunning());
    EXPECT_FALSE(chain.isOffline());
    EXPECT_EQ(unit->engine(), nullptr);
    chain.stop();
    fill(*ring, 512, 0.2f, 0.2f);
    // render starts the chain again; the frames written while it was stopped play through the kept
    // unit, 0.2 * 2 = 0.4.
    EXPECT_FLOAT_EQ(at(*render(), 0, 0), 0.4f);
    EXPECT_EQ(chain.underrunCount(), 1u);
}

TEST_F(ChainEngine, RenderingOfflineWhileStoppedIsRefused)
{
    EXPECT_THROW(chain.renderOffline(512), DomainError);
    auto kept = engine::PCMBuffer::make(*engine::AudioFormat::standard(48000.0, 2), 512);
    EXPECT_THROW(chain.renderOffline(512, *kept), DomainError);
    // Once started, the frame count is still checked: zero is refused, and so is a cycle longer
    // than the buffer.
    chain.startOffline(512);
    EXPECT_THROW(chain.renderOffline(0), DomainError);
    EXPECT_THROW(chain.renderOffline(1024, *kept), DomainError) << "more than the buffer holds";
}

TEST_F(ChainEngine, CyclesRenderedIntoOneKeptBufferFollowTheRing)
{
    auto ring = chain.addInput("a", 1.0f);
    fill(*ring, 512, 0.25f, -0.5f);
    fill(*ring, 512, 0.125f, 0.0f);
    chain.startOffline(512);
    auto kept = engine::PCMBuffer::make(*engine::AudioFormat::standard(48000.0, 2), 512);
    // Fetched once and reused: the second render has to refill the same memory, so left shows the
    // new cycle.
    const float* left = kept->floatChannelData()[0];
    chain.renderOffline(512, *kept);
    EXPECT_FLOAT_EQ(left[511], 0.25f);
    EXPECT_FLOAT_EQ(kept->floatChannelData()[1][0], -0.5f);
    chain.renderOffline(512, *kept);
    EXPECT_FLOAT_EQ(left[0], 0.125f);
    EXPECT_EQ(kept->frameLength(), 512u);
    EXPECT_EQ(kept->floatChannelData()[0], left) << "the same buffer, filled again";
}

TEST_F(ChainEngine, BuiltInEffectsPlayInTheChainAndReportTheirLatency)
{
    auto trim = test::trimNode(-6.0f);
    auto compressor = test::builtInEffectNode(au::kSubtypeCompressor);
    ASSERT_TRUE(trim && compressor);
    auto ring = chain.addInput("a", 1.0f);
    fill(*ring, 8192, 0.5f, 0.5f);
    chain.setUnits({ trim });
    render(512); // the trim settles on its first block
    // -6 dB is a factor of 10^(-6/20) = 0.501187.
    EXPECT_NEAR(at(*render(512), 0, 0), 0.5f * 0.501187f, 1e-4);

    // Read with the trim in place, so the compressor's own latency is the only expected
    // difference.
    const double presentation = chain.totalLatencySeconds();
    chain.setUnits({ trim, compressor });
    EXPECT_GT(compressor->processor().latencySeconds(), 0.0);
    EXPECT_NEAR(chain.totalLatencySeconds(), presentation + compressor->processor().latencySeconds(), 1e-12);
    chain.setBypass(compressor, true);
    EXPECT_TRUE(compressor->processor().shouldBypass());
    EXPECT_DOUBLE_EQ(chain.totalLatencySeconds(), presentation);
}
