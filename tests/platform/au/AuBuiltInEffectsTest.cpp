/*
 * Runs the built-in audio effects on synthetic signals and compares the output with values
 * computed from their settings. Most tests follow one path: make a unit by subtype, set
 * parameters, prepare it, process a signal in place block by block, then measure the result. The
 * order matters, because a gain set before preparation holds from the first sample, while one set
 * afterwards is ramped. A parameterized suite holds every listed effect to the same rules for
 * bypass, saved state and refusal to render, and the last test drives a unit through the graph's
 * processor interface.
 */
#include "AuSignals.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/au/PropertyListSerialization.h"
#include "platform/au/effects/CompressorUnit.h"
#include "platform/au/effects/DelayUnit.h"
#include "platform/au/effects/GainUnit.h"
#include "platform/au/effects/LimiterUnit.h"
#include "platform/au/effects/ParametricEQUnit.h"
#include "platform/au/effects/ReverbUnit.h"
#include "platform/au/effects/TremoloUnit.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace au::test {
namespace {

constexpr double kRate = 48000;

// Builds a built-in effect on this thread through its component's own instantiator.
std::shared_ptr<AudioUnit> makeBuiltIn(FourCharCode subtype)
{
    for (auto& component : builtInEffects()) {
        if (component.description.subtype != subtype)
            continue;
        // The callback writes to this local by reference, so the unit is returned only because the
        // instantiator calls back before it returns.
        std::shared_ptr<AudioUnit> made;
        component.instantiator(
            [&made](std::shared_ptr<AudioUnit> unit, std::optional<Error>) { made = unit; });
        return made;
    }
    // No component has this subtype; callers that do not check would dereference null.
    return nullptr;
}

// Fixes the format and the largest block before allocating, since the render resources are
// allocated for those values. Blocks passed to process() must not exceed maxFrames.
void prepare(AudioUnit& unit, double rate = kRate, std::uint32_t channels = 2, std::uint32_t maxFrames = 512)
{
    unit.setRenderFormat(rate, channels);
    unit.setMaximumFramesToRender(maxFrames);
    unit.allocateRenderResources();
}

void set(AudioUnit& unit, ParameterAddress address, float value)
{
    auto* parameter = unit.parameterTree().parameter(address);
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
    // parameter unset.
    ASSERT_NE(parameter, nullptr);
    parameter->setValue(value);
}

TEST(AuGain, ScalesTheLevelByTheSetAmount)
{
    for (const float db : { -12.0f, -6.0f, 0.0f, 3.5f, 12.0f }) {
        SCOPED_TRACE(db);
        auto unit = makeBuiltIn(kSubtypeTrim);
        set(*unit, GainUnit::kGain, db);
        prepare(*unit);
        // 9600 frames hold exactly 88 periods of 440 Hz, so the level is measured over whole
        // cycles. It is measured from frame 0, so the gain must be in full effect at once.
        auto signal = Signal::sine(2, 9600, 440, 0.1, kRate);
        const double before = sineLevelDb(signal.channels[1], 0, 9600);
        ASSERT_TRUE(processInBlocks(*unit, signal, 512));
        EXPECT_NEAR(sineLevelDb(signal.channels[1], 0, 9600) - before, db, 0.001);
    }
}

TEST(AuGain, AChangeWhileRunningRampsInsteadOfJumping)
{
    auto unit = makeBuiltIn(kSubtypeTrim);
    prepare(*unit);
    // The empty signal is only a holder; its channels are replaced by two of constant 1.0, so each
    // output sample equals the gain applied to it.
    Signal ones(1, 0);
    ones.channels.assign(2, std::vector<float>(256, 1.0f));
    set(*unit, GainUnit::kGain, -20.0f);
    ASSERT_TRUE(processInBlocks(*unit, ones, 256));
    // From unity down to 0.1 across the block, never below the target.
    EXPECT_LT(ones.channels[0][0], 1.0f);
    // The first sample has already moved, but only slightly: an even ramp from 1.0 to 0.1 over 256
    // frames takes about 0.0035 a frame.
    EXPECT_GT(ones.channels[0][0], 0.99f);
    // -20 dB is a factor of 10^(-20/20) = 0.1, reached on the last frame of the block.
    EXPECT_NEAR(ones.channels[0][255], 0.1f, 1e-5);
    Signal again(1, 0);
    again.channels.assign(2, std::vector<float>(256, 1.0f));
    ASSERT_TRUE(processInBlocks(*unit, again, 256));
    // The next block starts at the target, so the ramp neither restarts nor carries on past it.
    EXPECT_NEAR(again.channels[0][0], 0.1f, 1e-6);
}

TEST(AuParametricEQ, RaisesTheCentreByItsGainAndLeavesAFarToneAlone)
{
    struct Case {
        float centre;
        float gain;
        float q;
        double tone;
        double expected;
    };
    // At its centre the filter must give its full gain whatever the Q; the last two cases place
    // the tone far away, where the change must stay within 0.1 dB of none.
    const Case cases[] = {
        { 1000, 9, 1, 1000, 9 },
        { 1000, -12, 2, 1000, -12 },
        { 4000, 6, 1.5f, 4000, 6 },
        { 4000, 12, 1, 60, 0 },
        { 150, -9, 2, 9000, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre << " Hz " << c.gain << " dB, tone " << c.tone);
        auto unit = makeBuiltIn(kSubtypeParametricEQ);
        set(*unit, ParametricEQUnit::kFrequency, c.centre);
        set(*unit, ParametricEQUnit::kGain, c.gain);
        set(*unit, ParametricEQUnit::kQ, c.q);
        prepare(*unit);
        auto signal = Signal::sine(2, 48000, c.tone, 0.05, kRate);
        const double before = sineLevelDb(signal.channels[0], 24000, 48000);
        ASSERT_TRUE(processInBlocks(*unit, signal, 480));
        // Settled: measure the second half, a whole number of periods of every tone used.
        EXPECT_NEAR(sineLevelDb(signal.channels[0], 24000, 48000) - before, c.expected, 0.1);
    }
}

TEST(AuDelay, ShiftsAnImpulseByExactlyItsDelay)
{
    struct Case {
        double rate;
        float ms;
        std::size_t frames;
    };
    // The frame counts are rate * ms / 1000: 48000 * 10 / 1000 = 480, 44100 * 20 / 1000 = 882 and
    // 96000 * 1.5 / 1000 = 144. All exceed the block of 100, so the echo has to survive from one
    // process call to a later one.
    for (const auto& c : { Case { 48000, 10, 480 }, Case { 44100, 20, 882 }, Case { 96000, 1.5f, 144 } }) {
        SCOPED_TRACE(c.frames);
        auto unit = makeBuiltIn(kSubtypeDelay);
        set(*unit, DelayUnit::kTime, c.ms);
        set(*unit, DelayUnit::kFeedback, 0);
        set(*unit, DelayUnit::kMix, 100);
        prepare(*unit, c.rate, 2, 128);
        auto signal = Signal::impulse(2, 4096, 0.75f, 7);
        ASSERT_TRUE(processInBlocks(*unit, signal, 100));
        for (const auto& channel : signal.channels) {
            // With the mix at 100 the dry impulse at frame 7 must vanish too; in the first case
            // only frame 487 may differ from zero. The comparison is exact, so no interpolation
            // may smear the echo.
            for (std::size_t i = 0; i < channel.size(); ++i)
                ASSERT_EQ(channel[i], i == 7 + c.frames ? 0.75f : 0.0f) << "frame " << i;
        }
    }
}

TEST(AuDelay, FeedbackRepeatsTheEchoAtEachDelayQuieterEachTime)
{
    auto unit = makeBuiltIn(kSubtypeDelay);
    set(*unit, DelayUnit::kTime, 1);
    set(*unit, DelayUnit::kFeedback, 50);
    set(*unit, DelayUnit::kMix, 100);
    prepare(*unit);
    auto signal = Signal::impulse(1, 200, 1.0f);
    // The signal has one channel, so the stereo format from prepare() is replaced and the
    // resources allocated anew before processing.
    unit->setRenderFormat(kRate, 1);
    unit->allocateRenderResources();
    ASSERT_TRUE(processInBlocks(*unit, signal, 64));
    // 1 ms is 48 frames. The first echo comes at full level, and each pass through the 50 %
    // feedback halves the next: 1, 0.5, 0.25.
    EXPECT_FLOAT_EQ(signal.channels[0][48], 1.0f);
    EXPECT_FLOAT_EQ(signal.channels[0][96], 0.5f);
    EXPECT_FLOAT_EQ(signal.channels[0][144], 0.25f);
    EXPECT_FLOAT_EQ(signal.channels[0][100], 0.0f);
}

TEST(AuCompressor, LowersALoudSineByWhatItsRatioGives)
{
    struct Case {
        float threshold;
        float ratio;
        double amplitude;
    };
    // The last case peaks at -20 dB, below its threshold of -10 dB, and must come out unchanged.
    for (const auto& c :
        { Case { -20, 4, 0.5 }, Case { -30, 2, 0.8 }, Case { -12, 10, 0.9 }, Case { -10, 4, 0.1 } }) {
        SCOPED_TRACE(
            testing::Message() << c.threshold << " dB " << c.ratio << ":1 amplitude " << c.amplitude);
        auto unit = makeBuiltIn(kSubtypeCompressor);
        set(*unit, CompressorUnit::kThreshold, c.threshold);
        set(*unit, CompressorUnit::kRatio, c.ratio);
        set(*unit, CompressorUnit::kAttack, 0.1f);
        set(*unit, CompressorUnit::kRelease, 1000);
        // The short attack and long release, set before this, keep the gain nearly constant
        // between the sine's peaks, so the settled level can be compared with the static curve.
        prepare(*unit);
        auto signal = Signal::sine(2, 48000, 1000, c.amplitude, kRate);
        const double in = 20 * std::log10(c.amplitude);
        // Above the threshold only 1/ratio of the excess remains. For -20 dB, 4:1 and amplitude
        // 0.5, the input is -6.02 dB, the excess 13.98 dB and the result -20 + 3.5 = -16.5 dB.
        const double expected = in > c.threshold ? c.threshold + (in - c.threshold) / c.ratio : in;
        ASSERT_TRUE(processInBlocks(*unit, signal, 256));
        // Only the last fifth is measured, after the gain has settled. Peak and sine level must
        // agree with the same figure, which a badly distorted wave would not manage.
        EXPECT_NEAR(peakDb(signal.channels[0], 38400, 48000), expected, 0.15);
        EXPECT_NEAR(sineLevelDb(signal.channels[1], 38400, 48000), expected, 0.15);
    }
}

TEST(AuCompressor, ReportsALatencyEqualToTheDelayAtItsOutput)
{
    for (const float lookAhead : { 0.0f, 1.0f, 5.0f, 12.5f }) {
        for (const double rate : { 44100.0, 48000.0 }) {
            SCOPED_TRACE(testing::Message() << lookAhead << " ms at " << rate);
            auto unit = makeBuiltIn(kSubtypeCompressor);
            set(*unit, CompressorUnit::kLookAhead, lookAhead);
            prepare(*unit, rate);
            // Far below the threshold, so only the delay acts.
            auto signal = Signal::impulse(2, 2048, 0.01f, 3);
            // Blocks of 333 do not divide 2048, so the run ends in a short block, and the longer
            // delays cross block boundaries.
            ASSERT_TRUE(processInBlocks(*unit, signal, 333));
            const auto& out = signal.channels[0];
            const auto peak = std::size_t(std::max_element(out.begin(), out.end()) - out.begin());
            EXPECT_FLOAT_EQ(out[peak], 0.01f);
            // The impulse went in at frame 3, so its shift is counted from there.
            EXPECT_EQ(double(peak - 3), std::round(unit->latency() * rate));
            // The delay is a whole number of frames, so the latency may differ from the setting by
            // half a frame. 5 ms at 44100 Hz is 220.5 frames, right on that limit, hence the tiny
            // extra allowance.
            EXPECT_NEAR(unit->latency(), lookAhead / 1000.0, 0.5 / rate + 1e-12);
        }
    }
}

TEST(AuLimiter, KeepsEveryOutputSampleUnderTheCeiling)
{
    auto unit = makeBuiltIn(kSubtypeLimiter);
    set(*unit, LimiterUnit::kCeiling, -3);
    prepare(*unit);
    auto signal = Signal::sine(2, 24000, 220, 2.0, kRate);
    // The spike is four times the peak of the sine, which is itself already over the ceiling.
    for (std::size_t i = 5000; i < 5010; ++i)
        signal.channels[1][i] = 8.0f; // a spike on one channel only
    ASSERT_TRUE(processInBlocks(*unit, signal, 512));
    // -3 dB is a factor of about 0.708.
    const float ceiling = std::pow(10.0f, -3.0f / 20.0f);
    for (const auto& channel : signal.channels) {
        for (const float sample : channel)
            ASSERT_LE(std::fabs(sample), ceiling * 1.0001f);
    }
    // The level must also stay close to the ceiling: a limiter that turned everything far down, or
    // never recovered from the spike, would pass the check above but fail here.
    EXPECT_GT(peakDb(signal.channels[0], 12000, 24000), -3.5);
}

TEST(AuLimiter, PassesAQuietSignalUnchangedAfterItsLatency)
{
    auto unit = makeBuiltIn(kSubtypeLimiter);
    prepare(*unit);
    const auto latency = std::size_t(std::lround(unit->latency() * kRate));
    // 72 frames at 48000 Hz are 1.5 ms.
    EXPECT_EQ(latency, 72u);
    auto signal = Signal::noise(2, 4000, 3);
    auto input = signal;
    for (auto& channel : signal.channels) {
        for (auto& sample : channel)
            sample *= 0.5f;
    }
    // The reference is taken after the halving, so it holds exactly what the limiter is given.
    input = signal;
    ASSERT_TRUE(processInBlocks(*unit, signal, 512));
    // Output frame i is input frame i - 72. Equality is exact, so a quiet signal must meet a gain
    // of precisely 1; the first 72 frames have no input to compare with.
    for (std::size_t i = latency; i < 4000; ++i)
        ASSERT_EQ(signal.channels[0][i], input.channels[0][i - latency]);
}

TEST(AuReverb, AnImpulseLeavesADecayingTailAndZeroMixIsDry)
{
    auto unit = makeBuiltIn(kSubtypeReverb);
    set(*unit, ReverbUnit::kMix, 100);
    prepare(*unit);
    auto signal = Signal::impulse(2, 48000, 1.0f);
    ASSERT_TRUE(processInBlocks(*unit, signal, 512));
    const auto energy = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += double(signal.channels[0][i]) * signal.channels[0][i];
        return sum;
    };
    EXPECT_EQ(energy(0, 1000), 0.0); // nothing before the shortest comb
    EXPECT_GT(energy(2400, 9600), 0.0);
    // The later window is over three times as long, 24000 frames against 7200, and must still hold
    // less than a tenth of the energy.
    EXPECT_LT(energy(24000, 48000), energy(2400, 9600) / 10);
    // Both inputs are the same impulse, so the difference comes from the reverb treating its two
    // channels differently.
    EXPECT_NE(signal.channels[0], signal.channels[1]);

    set(*unit, ReverbUnit::kMix, 0);
    // The unit is neither rebuilt nor prepared again. Exact equality from frame 0 means the new
    // mix applies at once and nothing left of the impulse's tail leaks in.
    auto dry = Signal::noise(2, 4096, 5);
    const auto input = dry;
    ASSERT_TRUE(processInBlocks(*unit, dry, 512));
    EXPECT_EQ(dry.channels, input.channels);
}

TEST(AuTremolo, SwingsTheLevelAtItsRate)
{
    auto unit = makeBuiltIn(kSubtypeTremolo);
    set(*unit, TremoloUnit::kRate, 10);
    set(*unit, TremoloUnit::kDepth, 100);
    prepare(*unit);
    Signal ones(1, 0);
    ones.channels.assign(2, std::vector<float>(9600, 1.0f));
    ASSERT_TRUE(processInBlocks(*unit, ones, 512));
    // 10 Hz at 48000 Hz is a period of 4800 frames. The swing starts at full level, reaches
    // silence after half a period (2400) and is back at 4800; a quarter in (1200) it is halfway.
    EXPECT_NEAR(ones.channels[0][0], 1.0f, 1e-6);
    EXPECT_NEAR(ones.channels[0][2400], 0.0f, 1e-4);
    EXPECT_NEAR(ones.channels[0][4800], 1.0f, 1e-4);
    EXPECT_NEAR(ones.channels[1][1200], 0.5f, 1e-3);
}

// The parameter is the effect's subtype. A new effect gets these checks once its subtype is added
// to the list that instantiates the suite.
class EveryBuiltIn : public testing::TestWithParam<FourCharCode> { };

TEST_P(EveryBuiltIn, BypassPassesTheInputBitExactly)
{
    auto unit = makeBuiltIn(GetParam());
    ASSERT_NE(unit, nullptr);
    prepare(*unit);
    // Noise is run through first so that delay lines and gain followers hold something; bypass
    // must keep all of it out of the output.
    auto warm = Signal::noise(2, 2048, 11);
    ASSERT_TRUE(processInBlocks(*unit, warm, 512));
    unit->setShouldBypassEffect(true);
    auto signal = Signal::noise(2, 4096, 12);
    const auto input = signal;
    ASSERT_TRUE(processInBlocks(*unit, signal, 512));
    // Comparing bytes is stricter than comparing floats, for which 0.0 and -0.0 are equal.
    for (std::size_t c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(signal.channels[c].data(), input.channels[c].data(), 4096 * sizeof(float)), 0);
}

TEST_P(EveryBuiltIn, RestoresItsParametersFromItsFullState)
{
    auto source = makeBuiltIn(GetParam());
    auto& tree = source->parameterTree();
    ASSERT_GT(tree.size(), 0u);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        auto& p = tree.at(i);
        // A point 37 % into the range is meant to miss the default, or the restore would prove
        // nothing; the check against defaultValue() below confirms it. A range of -20 to 20 would
        // give -5.2.
        p.setValue(p.minValue() + 0.37f * (p.maxValue() - p.minValue()));
    }
    const auto state = source->fullState();
    ASSERT_TRUE(state);
    // The state goes through its binary form and back, so the values must survive serialization
    // and not just a copy in memory.
    const auto bytes = PropertyListSerialization::binaryData(*state);
    ASSERT_TRUE(bytes);
    const auto read = PropertyListSerialization::propertyList(*bytes);
    ASSERT_TRUE(read && read->as<PropertyDictionary>());

    auto fresh = makeBuiltIn(GetParam());
    fresh->setFullState(*read->as<PropertyDictionary>());
    for (std::size_t i = 0; i < tree.size(); ++i) {
        SCOPED_TRACE(tree.at(i).identifier());
        // Values are compared exactly: no rounding is allowed on the way out and back.
        EXPECT_EQ(fresh->parameterTree().at(i).value(), tree.at(i).value());
        EXPECT_NE(fresh->parameterTree().at(i).value(), fresh->parameterTree().at(i).defaultValue());
    }
    EXPECT_EQ(fresh->fullState(), state);
}

TEST_P(EveryBuiltIn, RefusesAStateItCannotApplyWholeAndIgnoresOnlyParametersItDoesNotKnow)
{
    auto unit = makeBuiltIn(GetParam());
    // Trim is paired with Delay and all others with Trim, so the foreign state never comes from
    // the same effect.
    auto other = makeBuiltIn(GetParam() == kSubtypeTrim ? kSubtypeDelay : kSubtypeTrim);
    const auto before = *unit->fullState();
    const std::string first = unit->parameterTree().at(0).identifier();
    const std::string last = unit->parameterTree().at(unit->parameterTree().size() - 1).identifier();
    // The first parameter would be set before the bad last one is met (they are one for Trim).
    const auto firstThenBad = [&first, &last](PropertyValue bad) {
        PropertyDictionary parameters { { first, PropertyValue(-1.0) } };
        // insert_or_assign matters where first and last are the same parameter: a plain insert
        // would keep the valid -1.0 and the state would no longer be bad.
        parameters.insert_or_assign(last, std::move(bad));
        return PropertyValue(std::move(parameters));
    };
    // Starts from the unit's own state and swaps only the parameters, so the refusal cannot come
    // from the state belonging to another effect.
    const auto withParameters = [&before](PropertyValue parameters) {
        auto state = before;
        state.insert_or_assign("parameters", std::move(parameters));
        return state;
    };
    const struct {
        const char* what;
        PropertyDictionary state;
        // Null stands for the message that names the last parameter, which differs per effect and
        // is put together in the handler below. Infinity is refused with the same words as text.
        const char* reason;
    } refused[] = {
        { "another effect's", *other->fullState(), "the state belongs to another effect" },
        { "no parameters", PropertyDictionary {}, "the state holds no parameters" },
        { "parameters as a list", withParameters(PropertyValue(PropertyArray {})),
            "the state's parameters are no dictionary" },
        { "one value not a number", withParameters(firstThenBad(PropertyValue("not a number"))), nullptr },
        { "one value infinite",
            withParameters(firstThenBad(PropertyValue(std::numeric_limits<double>::infinity()))), nullptr },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        try {
            unit->setFullState(c.state);
            // Reached only if the state was accepted.
            ADD_FAILURE() << "applied";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), kErrorStateNotApplied);
            if (c.reason)
                EXPECT_EQ(error.description(), c.reason);
            else
                EXPECT_EQ(error.description(), "the parameter \u201c" + last + "\u201d is not a number");
        }
        // A refusal must leave nothing behind: had the valid -1.0 been applied before the bad
        // value was found, the state would differ here.
        EXPECT_EQ(unit->fullState(), before);
    }

    unit->setFullState(withParameters(PropertyValue(PropertyDictionary { { "no such parameter", PropertyValue(1.0) } })));
    EXPECT_EQ(unit->fullState(), before) << "a later version's parameter is ignored";
}

TEST_P(EveryBuiltIn, RefusesToProcessUntilAllocatedOrBeyondItsSlice)
{
    auto unit = makeBuiltIn(GetParam());
    // 600 frames are more than the 512 prepared below, while the calls with 256 would fit; those
    // are refused only for want of resources.
    auto signal = Signal::noise(2, 600, 1);
    const auto input = signal;
    float* pointers[] = { signal.channels[0].data(), signal.channels[1].data() };
    EXPECT_EQ(unit->process(pointers, 256), RenderStatus::notAllocated);
    prepare(*unit, kRate, 2, 512);
    EXPECT_EQ(unit->process(pointers, 600), RenderStatus::tooManyFrames);
    // Both refused calls must have left the buffers as they were, since processing is in place.
    EXPECT_EQ(signal.channels, input.channels);
    unit->deallocateRenderResources();
    EXPECT_EQ(unit->process(pointers, 256), RenderStatus::notAllocated);
}

// The last argument names each test after its subtype code. GoogleTest accepts only letters,
// digits and underscores there, and names must be unique, so a new code has to meet that.
INSTANTIATE_TEST_SUITE_P(All, EveryBuiltIn,
    testing::Values(kSubtypeTrim, kSubtypeParametricEQ, kSubtypeLimiter, kSubtypeDelay, kSubtypeCompressor,
        kSubtypeReverb, kSubtypeTremolo),
    [](const auto& info) { return fourCharCodeText(info.param); });

TEST(AuRenderFormat, RejectsFormatsNoEffectCanProcess)
{
    auto unit = makeBuiltIn(kSubtypeTrim);
    EXPECT_THROW(unit->setRenderFormat(48000, 0), Error);
    // Nine channels are too many, while the eight set at the end are accepted.
    EXPECT_THROW(unit->setRenderFormat(48000, 9), Error);
    EXPECT_THROW(unit->setRenderFormat(0, 2), Error);
    // NaN compares false with everything, so a plain test for rate <= 0 would let it through.
    EXPECT_THROW(unit->setRenderFormat(std::nan(""), 2), Error);
    // The setter takes zero without complaint; it is the allocation that refuses it, and the unit
    // must then not count as allocated.
    unit->setMaximumFramesToRender(0);
    EXPECT_THROW(unit->allocateRenderResources(), Error);
    EXPECT_FALSE(unit->renderResourcesAllocated());
    // The failed calls must not spoil the unit: with valid values it can still be allocated.
    unit->setRenderFormat(44100, 8);
    unit->setMaximumFramesToRender(64);
    EXPECT_NO_THROW(unit->allocateRenderResources());
}

} // namespace
} // namespace au::test

namespace au::test {
namespace {

TEST(AuAsGraphProcessor, PreparesForTheGraphsFormatAndLeavesAForeignChannelCountAlone)
{
    std::shared_ptr<engine::EffectProcessor> processor = makeBuiltIn(kSubtypeTrim);
    // The cast holds because makeBuiltIn() returns an AudioUnit; it gives access to parameters and
    // format that the graph's interface does not offer here.
    auto& unit = static_cast<AudioUnit&>(*processor);
    unit.parameterTree().parameter(GainUnit::kGain)->setValue(-6.0f);
    // One call sets rate, channels and block size and allocates. The gain was set before it, so it
    // applies without a ramp.
    processor->prepare(44100, 1, 256);
    EXPECT_EQ(unit.sampleRate(), 44100);
    EXPECT_EQ(unit.channelCount(), 1u);
    EXPECT_TRUE(unit.renderResourcesAllocated());

    std::vector<float> left(256, 1.0f), right(256, 1.0f);
    float* planes[] = { left.data(), right.data() };
    // The unit was prepared for one channel, so a block of two passes through untouched instead of
    // being processed in part.
    processor->process(planes, 2, 256);
    EXPECT_EQ(left[10], 1.0f);
    processor->process(planes, 1, 256);
    // -6 dB is 10^(-6/20) = 0.501187. The right plane was not handed over this time and keeps its
    // 1.0.
    EXPECT_NEAR(left[10], 0.501187f, 1e-5);
    EXPECT_EQ(right[10], 1.0f);

    processor->setShouldBypass(true);
    EXPECT_TRUE(unit.shouldBypassEffect());
    EXPECT_EQ(processor->latencySeconds(), 0.0);
}

} // namespace
} // namespace au::test
