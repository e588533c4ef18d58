/*
 * Runs real LV2 plug-ins as audio units and checks their sound, parameters, saved state, latency,
 * instance count and handling of bad samples. A test makes a unit with makeLv2, sets ports by
 * symbol with setLv2, calls prepareLv2 and then renders a Signal in place, in blocks of 512
 * frames, either directly or through gainAt, which returns the level change per channel. Changing
 * the rate or channel count of a prepared unit means releasing its render resources first and
 * preparing it again. The state tests compare whole fullState dictionaries, or the sound before
 * and after a recall.
 */
#include "AuSignals.h"
#include "platform/au/lv2/Lv2FaultWatch.h"
#include "platform/au/lv2/Lv2SampleGuard.h"
#include "platform/oslog/LogCapture.h"
#include "support/Lv2Plugins.h"

#include <cmath>
#include <gtest/gtest.h>

namespace au::test {
namespace {

using namespace olbrix::test;

// Also the rate at which gainAt generates its tones, so gainAt only fits a unit prepared at this
// rate. In one prepared at 96000 a 1 kHz tone would count as 2 kHz.
constexpr double kLv2Rate = 48000;

// Rate, channels and largest block are settled before the resources are allocated for them. The
// default of 512 frames matches the block size used throughout these tests; larger blocks need a
// larger maxFrames.
void prepareLv2(
    AudioUnit& unit, std::uint32_t channels = 2, double rate = kLv2Rate, std::uint32_t maxFrames = 512)
{
    unit.setRenderFormat(rate, channels);
    unit.setMaximumFramesToRender(maxFrames);
    unit.allocateRenderResources();
}

void setLv2(AudioUnit& unit, const char* symbol, float value)
{
    // The assertion below returns from this helper only, not from the test that called it. With a
    // misspelt symbol the test is marked as failed but runs on with the port unchanged.
    auto* parameter = unit.parameterTree().parameter(std::string_view(symbol));
    ASSERT_NE(parameter, nullptr) << symbol;
    parameter->setValue(value);
}

// The level change a unit makes to a 1 kHz tone, per channel, measured over the last half second
// of two (so smoothing plug-ins have settled).
std::vector<double> gainAt(AudioUnit& unit, double frequency, std::uint32_t channels = 2)
{
    // Two seconds make 96000 frames. The level before is taken over frames 48000 to 96000 and the
    // level after over 72000 to 96000; a steady sine has the same level in both windows, so their
    // difference is the gain.
    const std::size_t frames = std::size_t(kLv2Rate) * 2;
    auto signal = Signal::sine(channels, frames, frequency, 0.25, kLv2Rate);
    // Measured ahead of processing, because the unit overwrites the signal in place.
    const double before = sineLevelDb(signal.channels[0], frames / 2, frames);
    // Not an ASSERT, since those need a function that returns void.
    EXPECT_TRUE(processInBlocks(unit, signal, 512));
    std::vector<double> gains;
    for (const auto& channel : signal.channels)
        gains.push_back(sineLevelDb(channel, frames * 3 / 4, frames) - before);
    return gains;
}

// A saved state of fil4's own properties holding `value` under one key, as lilv writes one, and
// `more` statements after it.
std::string ownState(const std::string& value, const std::string& more = {})
{
    // No lv2:appliesTo is written, which the state check allows. Whatever is in more comes after
    // the full stop, so it can define a node that value only mentions, as the looping list does
    // with _:l.
    return std::string("@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                       "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                       "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                       "<urn:olbrix:lv2-state> a pset:Preset ;\n  state:state [ "
                       "<http://gareus.org/oss/lv2/fil4#key> ")
        + value + " ] .\n" + more;
}

class Lv2Unit : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (installedLv2().empty())
            GTEST_SKIP() << "no LV2 plug-ins installed (scripts/setup.sh installs swh-lv2 and x42-plugins)";
    }
};

TEST_F(Lv2Unit, AMonoAmpLowersBothChannelsOfAStereoChainBySixDecibels)
{
    auto unit = makeLv2(kSwhAmp);
    ASSERT_NE(unit, nullptr);
    setLv2(*unit, "gain", -6.0F);
    prepareLv2(*unit);
    EXPECT_EQ(unit->instanceCount(), 2U); // dual mono
    // Both channels are measured, as an instance that missed the setting would leave its channel
    // at 0 dB. At -6 dB the tone's peak of 0.25 falls to about 0.125.
    for (const double gain : gainAt(*unit, 1000))
        EXPECT_NEAR(gain, -6.0, 0.1);
}

TEST_F(Lv2Unit, ABypassedUnitLeavesTheBlockUntouched)
{
    auto unit = makeLv2(kSwhAmp);
    ASSERT_NE(unit, nullptr);
    // Far from 0 dB on purpose: at a tenth of the level, a bypass that did not work could not go
    // unnoticed.
    setLv2(*unit, "gain", -20.0F);
    prepareLv2(*unit);
    unit->setShouldBypassEffect(true);
    auto signal = Signal::noise(2, 4096, 7);
    const auto original = signal.channels;
    ASSERT_TRUE(processInBlocks(*unit, signal, 512));
    // Exact equality, with no tolerance: bypass must not even round a sample.
    EXPECT_EQ(signal.channels, original);
}

TEST_F(Lv2Unit, ParametersFollowThePortsAndControlOutputsAreReadOnly)
{
    auto unit = makeLv2(kX42EqStereo);
    ASSERT_NE(unit, nullptr);
    const auto& tree = unit->parameterTree();
    const auto* section = tree.parameter(std::string_view("sec1"));
    const auto* frequency = tree.parameter(std::string_view("freq1"));
    const auto* gain = tree.parameter(std::string_view("gain1"));
    const auto* peak = tree.parameter(std::string_view("peak"));
    ASSERT_TRUE(section && frequency && gain && peak);
    EXPECT_EQ(section->unit(), ParameterUnit::boolean);
    EXPECT_EQ(frequency->unit(), ParameterUnit::hertz);
    EXPECT_TRUE(frequency->traits().isLogarithmic);
    EXPECT_EQ(gain->unit(), ParameterUnit::decibels);
    EXPECT_FLOAT_EQ(gain->minValue(), -18.0F);
    EXPECT_FLOAT_EQ(gain->maxValue(), 18.0F);
    EXPECT_TRUE(peak->traits().isReadOnly);
    EXPECT_FALSE(gain->traits().isReadOnly);

    // The peak meter (in dB) reports what the render thread saw.
    prepareLv2(*unit);
    // A peak of 0.5 is 20·log10(0.5), about -6.02 dB, and no gain has been set on this unit, so
    // the meter should show the input's own level.
    auto signal = Signal::sine(2, 9600, 1000, 0.5, kLv2Rate);
    ASSERT_TRUE(processInBlocks(*unit, signal, 512));
    EXPECT_NEAR(peak->value(), -6.0F, 0.5F);
}

TEST_F(Lv2Unit, AnEqStateRecalledAfterDetuningRestoresTheSound)
{
    auto unit = makeLv2(kX42EqMono);
    ASSERT_NE(unit, nullptr);
    setLv2(*unit, "sec1", 1.0F);
    setLv2(*unit, "freq1", 1000.0F);
    setLv2(*unit, "gain1", -12.0F);
    prepareLv2(*unit);
    const double tuned = gainAt(*unit, 1000)[0];
    EXPECT_NEAR(tuned, -12.0, 0.1);
    const auto saved = unit->fullState();
    ASSERT_TRUE(saved);

    // The band moves down to 300 Hz and now boosts, so 1 kHz is no longer cut by 12 dB. Requiring
    // more than 3 dB of change, to above about -9 dB, proves that the recall below has something
    // to undo.
    setLv2(*unit, "freq1", 300.0F);
    setLv2(*unit, "gain1", 6.0F);
    EXPECT_GT(gainAt(*unit, 1000)[0], tuned + 3.0);

    // Recalled into a fresh unit, as a preset does, and into the detuned one.
    auto fresh = makeLv2(kX42EqMono);
    // The fresh unit gets its state before it has render resources, the detuned one further down
    // while it is prepared. Both orders have to work.
    fresh->setFullState(*saved);
    prepareLv2(*fresh);
    EXPECT_NEAR(gainAt(*fresh, 1000)[0], tuned, 0.1);
    unit->setFullState(*saved);
    EXPECT_NEAR(gainAt(*unit, 1000)[0], tuned, 0.1);
}

TEST_F(Lv2Unit, TheFullStateHoldsTheUriEveryControlInputAndThePluginsOwnProperties)
{
    auto eq = makeLv2(kX42EqStereo);
    ASSERT_NE(eq, nullptr);
    const auto state = eq->fullState();
    ASSERT_TRUE(state);
    EXPECT_EQ(*state->at("uri").as<std::string>(), kX42EqStereo);
    const auto* parameters = state->at("parameters").as<PropertyDictionary>();
    ASSERT_NE(parameters, nullptr);
    EXPECT_TRUE(parameters->contains("gain1"));
    EXPECT_FALSE(parameters->contains("peak")); // an output is not state
    ASSERT_TRUE(state->contains("properties")); // fil4 has the state interface
    // The properties are kept as Turtle text, and this URI is the subject under which the saved
    // state stands in it.
    EXPECT_NE(state->at("properties").as<std::string>()->find("urn:olbrix:lv2-state"), std::string::npos);

    auto amp = makeLv2(kSwhAmp);
    ASSERT_NE(amp, nullptr);
    // A plug-in without the state interface leaves the key out altogether, rather than storing an
    // empty text.
    EXPECT_FALSE(amp->fullState()->contains("properties"));
}

// A state is restored whole or not at all: a refused one names its reason and changes nothing.
TEST_F(Lv2Unit, AStateThatCannotComeBackWholeIsRefusedAndChangesNothing)
{
    auto eq = makeLv2(kX42EqStereo);
    ASSERT_NE(eq, nullptr);
    setLv2(*eq, "gain1", -3.0F);
    prepareLv2(*eq); // so that its own properties are in the state too
    const auto before = *eq->fullState();
    // Works on a copy, so each case is the good state with a single key replaced, or removed when
    // value is nullopt. The refusal can then only come from that key.
    const auto with = [&before](const char* key, std::optional<PropertyValue> value) {
        auto state = before;
        if (value)
            state.insert_or_assign(key, std::move(*value));
        else
            state.erase(key);
        return state;
    };
    // Pairs a good gain1 of 9.0 with a bad freq1. If values were applied one by one as they are
    // read, gain1 could already have moved from -3 to 9 when freq1 is refused, and the comparison
    // with before would show it.
    const auto parameters = [](PropertyValue bad) {
        return PropertyValue(
            PropertyDictionary { { "gain1", PropertyValue(9.0) }, { "freq1", std::move(bad) } });
    };
    const struct {
        const char* what;
        PropertyDictionary state;
        std::string reason;
    } refused[] = {
        { "another plug-in's", *makeLv2(kSwhAmp)->fullState(), "the state belongs to another effect" },
        { "no URI", with("uri", std::nullopt), "the state belongs to another effect" },
        { "no parameters", with("parameters", std::nullopt), "the state holds no parameters" },
        { "parameters as a list", with("parameters", PropertyValue(PropertyArray {})),
            "the state's parameters are no dictionary" },
        { "a value not a number", with("parameters", parameters(PropertyValue("loud"))),
            "the parameter \u201cfreq1\u201d is not a number" },
        { "a value not finite", with("parameters", parameters(PropertyValue(std::nan("")))),
            "the parameter \u201cfreq1\u201d is not a number" },
        { "its own state unreadable", with("properties", PropertyValue("not a saved state")),
            "the plug-in's own state is not valid Turtle (line 1: " },
        { "its own state no text", with("properties", PropertyValue(1.0)),
            "the plug-in's own state is no text" },
        // These took the process down inside lilv.
        { "a literal typed with an undeclared prefix",
            with("properties", PropertyValue("<urn:a> <urn:b> \"0\"^^x:int .\n")),
            "the plug-in's own state uses the undeclared prefix “x:”" },
        { "a vector without its child type",
            with("properties", PropertyValue(ownState("[ a atom:Vector ; rdf:value ( 1 2 ) ]"))),
            "the plug-in's own state lacks “childType”" },
        { "a vector of strings",
            with("properties",
                PropertyValue(
                    ownState("[ a atom:Vector ; atom:childType atom:String ; rdf:value ( \"a\" ) ]"))),
            "the plug-in's own state has a vector without a fixed-size child type" },
        { "a list that loops",
            with("properties",
                PropertyValue(
                    ownState("[ a atom:Tuple ; rdf:value _:l ]", "_:l rdf:first 1 ; rdf:rest _:l .\n"))),
            "the plug-in's own state has a list that loops" },
        { "a sequence event without its atom",
            with("properties",
                PropertyValue(ownState("[ a atom:Sequence ; rdf:value ( [ atom:frameTime 1 ] ) ]"))),
            "the plug-in's own state lacks “value”" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        try {
            eq->setFullState(c.state);
            // Reached only when nothing was thrown. It does not end the test, so the remaining
            // cases are still tried.
            ADD_FAILURE() << "applied";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), kErrorStateNotApplied);
            if (c.reason.ends_with(' '))
                EXPECT_TRUE(error.description().starts_with(c.reason)) << error.description();
            else
                EXPECT_EQ(error.description(), c.reason);
        }
        // Repeated after each case, so a change is reported under the state that caused it.
        EXPECT_EQ(eq->fullState(), before);
    }

    // This state names gain1 and an unknown control only. The equality below therefore also asks
    // that the controls it leaves out end up with the values they had in before.
    auto later = with("parameters",
        PropertyValue(PropertyDictionary {
            { "gain1", PropertyValue(-3.0) }, { "no such control", PropertyValue(1.0) } }));
    eq->setFullState(later);
    EXPECT_EQ(eq->fullState(), before) << "a later version's control is ignored";
}

TEST_F(Lv2Unit, ALimiterReportsItsLatencyAtTheRenderRate)
{
    auto unit = makeLv2(kX42LimiterStereo);
    ASSERT_NE(unit, nullptr);
    // Without render resources the unit reports no latency, so a host has to ask after preparing
    // it.
    EXPECT_EQ(unit->latency(), 0.0);
    prepareLv2(*unit);
    const double atRate = unit->latency();
    EXPECT_GT(atRate, 0.0);
    EXPECT_LT(atRate, 0.1);
    // Re-made at another rate, the same look-ahead in time.
    unit->deallocateRenderResources();
    prepareLv2(*unit, 2, 96000);
    // Latency is in seconds. Were the same number of frames kept at 96000, the time would be
    // halved; the tolerance of 0.0002 s is about 19 frames at that rate, which leaves room for
    // rounding.
    EXPECT_NEAR(unit->latency(), atRate, 0.0002);
}

TEST_F(Lv2Unit, AStereoPluginRunsOnceForAPairAndAMonoChainFeedsBothItsInputs)
{
    auto stereo = makeLv2(kX42EqStereo);
    ASSERT_NE(stereo, nullptr);
    prepareLv2(*stereo);
    EXPECT_EQ(stereo->instanceCount(), 1U);
    stereo->deallocateRenderResources();
    // One channel still takes one stereo instance. The gain measured below shows that the mono
    // chain gets the plug-in's sound back at the right level.
    prepareLv2(*stereo, 1);
    EXPECT_EQ(stereo->instanceCount(), 1U);
    setLv2(*stereo, "gain", -6.0F); // the master gain
    for (const double gain : gainAt(*stereo, 1000, 1))
        EXPECT_NEAR(gain, -6.0, 0.1);
    stereo->deallocateRenderResources();
    // Three channels need a second instance: the first two make a pair, and the third is left for
    // another.
    prepareLv2(*stereo, 3);
    EXPECT_EQ(stereo->instanceCount(), 2U);
}

TEST_F(Lv2Unit, SamplesThatAreNotNumbersNeverLeaveTheUnitAndAreReportedOnce)
{
    auto unit = makeLv2(kSwhAmp);
    ASSERT_NE(unit, nullptr);
    setLv2(*unit, "gain", 70.0F); // ×3162: a huge input overflows to infinity
    prepareLv2(*unit);
    // Created ahead of the first loud block so that no report can slip by before the capture
    // starts.
    oslog::LogCapture log("lv2");
    Signal loud(2, 512);
    // The input itself is finite. Times 3162 it would be about 3.2e39, beyond the largest float of
    // about 3.4e38, so the overflow happens inside the plug-in.
    for (auto& channel : loud.channels)
        std::fill(channel.begin(), channel.end(), 1e36F);
    ASSERT_TRUE(processInBlocks(*unit, loud, 512));
    // The entire block must be zero on both channels, not just the samples that overflowed.
    for (const auto& channel : loud.channels)
        for (const float sample : channel)
            ASSERT_EQ(sample, 0.0F);
    EXPECT_NE(unit->faults() & lv2::kFaultNonFinite, 0U);

    // Quiet input plays again at once.
    auto tone = Signal::sine(2, 512, 1000, 0.001, kLv2Rate);
    ASSERT_TRUE(processInBlocks(*unit, tone, 512));
    EXPECT_GT(std::fabs(tone.channels[0][100]), 0.0F);

    // A check between the two loud blocks gives the second fault its own chance to be logged. With
    // a single check at the end, both could fall into one line and "reported once" would prove
    // nothing.
    lv2::FaultWatch::shared().checkNow();
    ASSERT_TRUE(processInBlocks(*unit, loud, 512));
    lv2::FaultWatch::shared().checkNow();
    const auto lines = log.messages();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0],
        "Simple amplifier produced samples that are not numbers; its blocks were silenced (reported once)");
}

} // namespace
} // namespace au::test
