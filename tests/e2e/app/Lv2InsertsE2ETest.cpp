// Installed LV2 plug-ins in Main's chain, heard where a listener hears them: app A's 1 kHz tone at
// -12 dBFS through Main to the speakers, in virtual time.
#include "audio/ChainPresetStore.h"
#include "support/InsertFixture.h"
#include "support/Lv2Installed.h"
#include "support/SignalAnalysis.h"

namespace olbrix::test {
namespace {

// Checks inserts by ratio: a test engages the mix, measures the dry tone, edits the chain through
// the controller and expects a level in decibels against that dry value. Loads and recalls finish
// asynchronously, so settle() comes before their final status line or slots are read. After an
// edit, run() lets virtual time pass so that the next measurement holds only sound made since.
// Resetting the plugins member midway takes the plug-ins away from a later recall.
class Lv2InsertsHeard : public InsertFixture {
protected:
    void SetUp() override
    {
        InsertFixture::SetUp();
        if (!Lv2Installed::any())
            GTEST_SKIP() << "swh-lv2 and x42-plugins are not installed (scripts/setup.sh installs them)";
    }

    // Measures one speaker channel over the last quarter second. The tests run at least half a
    // second after an edit, which keeps the edit itself outside this window.
    double heard(std::size_t channel) const
    {
        return toneAmplitude(
            world.heard(world.speakers, 0.25, channel), MixWorld::kSampleRate, MixWorld::kFrequencyA);
    }
    void engage()
    {
        addA();
        chain->engage();
        // A failed ASSERT returns from this helper only; the calling test would still go on to its
        // measurements.
        ASSERT_TRUE(chain->isEngaged());
        run(0.5);
    }
    void set(const QUuid& slot, const char* symbol, float value)
    {
        // The parameter is written on the loaded unit itself, so the slot must have finished
        // loading before this is called.
        const auto unit = chain->loadedUnit(slot, "main");
        ASSERT_TRUE(unit);
        auto* parameter = unit->parameterTree().parameter(std::string_view(symbol));
        ASSERT_TRUE(parameter) << symbol;
        parameter->setValue(value);
    }

    // Uninstalled by resetting it.
    std::optional<Lv2Installed> plugins { std::in_place };
};

TEST_F(Lv2InsertsHeard, AMonoAmpLoadedWhileEngagedLowersBothSpeakersBySixDecibelsAndBypassRestoresThem)
{
    engage();
    const double dryLeft = heard(0);
    const double dryRight = heard(1);
    ASSERT_NEAR(dryLeft, MixWorld::kToneLevel, 0.015);

    const auto amp = Lv2Installed::descriptor(kSwhAmp);
    chain->addPlugin(amp, "main");
    // Read before settle(), while the load is still pending; the "Added" line replaces it once the
    // load has finished.
    EXPECT_EQ(chain->statusLine(), "Loading Simple amplifier…");
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Added Simple amplifier to Main.");
    const QUuid slot = slotIDs().at(0);
    set(slot, "gain", -6.0F);
    run(0.5);
    // Dividing by the dry level cancels the tone's own level: -6 dB means about 0.501 of what was
    // heard before.
    EXPECT_NEAR(decibels(heard(0) / dryLeft), -6.0, 0.1);
    EXPECT_NEAR(decibels(heard(1) / dryRight), -6.0, 0.1) << "the mono plug-in runs on both channels";

    chain->toggleBypass(slot, "main");
    run(0.5);
    EXPECT_NEAR(decibels(heard(0) / dryLeft), 0.0, 0.1);
    EXPECT_NEAR(decibels(heard(1) / dryRight), 0.0, 0.1);
    chain->toggleBypass(slot, "main");
    run(0.5);
    EXPECT_NEAR(decibels(heard(0) / dryLeft), -6.0, 0.1);

    chain->removeSlot(slot, "main");
    run(0.5);
    EXPECT_NEAR(decibels(heard(0) / dryLeft), 0.0, 0.1);
}

TEST_F(Lv2InsertsHeard, AnEqBandSavedInAPresetComesBackAfterDetuning)
{
    engage();
    const double dry = heard(0);
    const QUuid eq = load(Lv2Installed::descriptor(kX42EqStereo));
    ASSERT_FALSE(eq.isNull()) << chain->statusLine().toStdString();
    set(eq, "sec1", 1.0F);
    set(eq, "freq1", 1000.0F);
    set(eq, "gain1", -12.0F);
    run(1.0);
    const double tuned = decibels(heard(0) / dry);
    EXPECT_NEAR(tuned, -12.0, 0.2);
    chain->savePreset("Notch");
    EXPECT_EQ(chain->statusLine(), "Saved chain 'Notch'.");
    // The file names the plug-in by its URI, never by the codes derived from it.
    const ChainPreset saved = ChainPresetStore().load(QStringLiteral("Notch"));
    ASSERT_EQ(saved.slotList.size(), 1U);
    EXPECT_EQ(saved.slotList[0].componentFormat, EffectFormat::lv2);
    EXPECT_EQ(saved.slotList[0].componentID, QString::fromUtf8(kX42EqStereo));

    set(eq, "freq1", 250.0F);
    set(eq, "gain1", 6.0F);
    run(1.0);
    // With tuned near -12 dB this asks for more than about -6 dB, so the recall below has a clear
    // change to undo.
    EXPECT_GT(decibels(heard(0) / dry), tuned + 6.0);

    chain->loadPreset("Notch");
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Recalled 'Notch' — 1 insert(s).");
    run(1.0);
    EXPECT_NEAR(decibels(heard(0) / dry), tuned, 0.1);
}

TEST_F(Lv2InsertsHeard, APresetNamingAPluginNoLongerInstalledFailsAndChangesNothing)
{
    engage();
    const double dry = heard(0);
    const QUuid amp = load(Lv2Installed::descriptor(kSwhAmp));
    set(amp, "gain", -20.0F);
    chain->savePreset("Quiet");
    set(amp, "gain", -6.0F);
    run(0.5);
    // Taken with the amp at -6 dB while the preset holds -20 dB, so a recall that got through even
    // in part would show in the chain or in the level.
    const auto chainBefore = chain->destination("main")->chain;

    plugins.reset(); // the plug-in is removed from the machine
    chain->loadPreset("Quiet");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(chain->statusLine().startsWith("Recall failed: ")) << chain->statusLine().toStdString();
    EXPECT_EQ(chain->destination("main")->chain, chainBefore);
    run(0.5);
    EXPECT_NEAR(decibels(heard(0) / dry), -6.0, 0.1) << "the loaded amp plays on";
}

} // namespace
} // namespace olbrix::test
