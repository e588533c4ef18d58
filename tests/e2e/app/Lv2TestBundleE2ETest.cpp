// The small LV2 plug-ins built in the test tree (tests/helpers/lv2bundle) in Main's chain, heard at
// the speakers: app A's 1 kHz tone at -12 dBFS, in virtual time, rendered by the engine inside its
// real-time section (so an allocation or lock on the audio thread stops the test).
#include "platform/au/ComponentManager.h"
#include "platform/au/lv2/Lv2Source.h"
#include "support/InsertFixture.h"
#include "support/SignalAnalysis.h"

#include <chrono>
#include <thread>

namespace olbrix::test {
namespace {

class Lv2TestBundleHeard : public InsertFixture {
protected:
    void SetUp() override
    {
        InsertFixture::SetUp();
        addA();
        chain->engage();
        ASSERT_TRUE(chain->isEngaged());
        run(0.5);
        dry = heard(0);
        ASSERT_NEAR(dry, MixWorld::kToneLevel, 0.015);
    }

    static const std::vector<au::Component>& bundle()
    {
        static const std::vector<au::Component> components = au::lv2::Source(
            { std::string(OLBRIX_TEST_LV2_PATH), oslog::Logger("org.olbrix.olbrix", "lv2") })
                                                                 .scan();
        return components;
    }

    static AudioUnitDescriptor descriptor(const char* uri)
    {
        for (const auto& d : AudioUnitCatalog::installedEffects()) {
            if (d.componentFormat == EffectFormat::lv2 && d.id == QString::fromUtf8(uri))
                return d;
        }
        throw std::runtime_error("test plug-in not in the catalogue");
    }

    double heard(std::size_t channel) const
    {
        return toneAmplitude(
            world.heard(world.speakers, 0.25, channel), MixWorld::kSampleRate, MixWorld::kFrequencyA);
    }

    au::ComponentManager::Registration registration { au::ComponentManager::shared().addSource(
        [] { return bundle(); }) };
    double dry = 0;
};

// Virtual time runs far faster than the worker's wall clock: the mix plays on, a quarter second at
// a time, until the worker's gain is heard (or ten wall-clock seconds have passed).
TEST_F(Lv2TestBundleHeard, AWorkerPluginIsHeardOnceItsWorkIsDone)
{
    const QUuid slot = load(descriptor("urn:olbrix:test:worker-gain"));
    ASSERT_FALSE(slot.isNull());
    const auto unit = chain->loadedUnit(slot, MasterChainController::mainID);
    ASSERT_TRUE(unit);
    unit->parameterTree().parameter(std::string_view("level"))->setValue(0.5F);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    double level = 0;
    while (std::chrono::steady_clock::now() < until) {
        run(0.25);
        level = decibels(heard(0) / dry);
        if (std::fabs(level + 6.0) < 0.1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NEAR(level, -6.0, 0.1);
    run(0.5);
    EXPECT_NEAR(decibels(heard(1) / dry), -6.0, 0.1) << "dual mono: both channels";
    EXPECT_EQ(unit->parameterTree().parameter(std::string_view("onRunThread"))->value(), 0.0F);
}

TEST_F(Lv2TestBundleHeard, ASideChainPluginPlaysItsMainInputWithTheSideChainSilent)
{
    for (const char* uri : { "urn:olbrix:test:side-chain", "urn:olbrix:test:side-chain-group" }) {
        SCOPED_TRACE(uri);
        const auto d = descriptor(uri);
        EXPECT_TRUE(d.hasSilentSideChain);
        const QUuid slot = load(d);
        ASSERT_FALSE(slot.isNull());
        run(0.5);
        EXPECT_NEAR(decibels(heard(0) / dry), 0.0, 0.05);
        EXPECT_NEAR(decibels(heard(1) / dry), 0.0, 0.05);
        chain->removeSlot(slot, MasterChainController::mainID);
        run(0.25);
    }
}

} // namespace
} // namespace olbrix::test
