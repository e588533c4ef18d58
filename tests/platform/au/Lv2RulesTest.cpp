/*
 * Checks the rules that decide how an LV2 plug-in is identified, whether it can be used, how its
 * ports meet the host's channels, what range a control gets and what is done to bad output. Each
 * rule is a plain function over facts or sample buffers, so the tests need no installed plug-in:
 * they build the facts by hand, mostly in tables, and compare the results. The rules are
 * independent of each other, and only the helpers `port` and `facts` are shared between tests.
 */
#include "platform/au/lv2/Lv2ChannelMap.h"
#include "platform/au/lv2/Lv2Identity.h"
#include "platform/au/lv2/Lv2PortRange.h"
#include "platform/au/lv2/Lv2SampleGuard.h"
#include "platform/au/lv2/Lv2Usability.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace au::lv2 {
namespace {

TEST(Lv2Identity, CodesAreTheFnvHashOfTheUriSplitInTwo)
{
    // Published FNV-1a 64-bit values: they must never change, or saved chains lose their effects.
    EXPECT_EQ(uriHash(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(uriHash("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(uriHash("foobar"), 0x85944171f73967e8ULL);
    // The upper 32 bits of the hash become the subtype and the lower 32 the manufacturer:
    // 0x85944171f73967e8 gives 0x85944171 and 0xf73967e8. The type is the same for all plug-ins
    // tested here, so these two halves carry the identity.
    const auto description = componentDescription("foobar");
    EXPECT_EQ(description.type, kTypeEffect);
    EXPECT_EQ(description.subtype, 0x85944171U);
    EXPECT_EQ(description.manufacturer, 0xf73967e8U);
    EXPECT_EQ(description.flags, 0U);
    EXPECT_NE(componentDescription("http://plugin.org.uk/swh-plugins/amp"),
        componentDescription("http://plugin.org.uk/swh-plugins/amp2"));
}

// Fields not set here keep the defaults of `PortFacts`; the range test fills in the bounds
// afterwards.
PortFacts port(std::uint32_t index, PortKind kind, bool isInput, const char* symbol, bool isOptional = false)
{
    PortFacts made;
    made.index = index;
    made.kind = kind;
    made.isInput = isInput;
    made.symbol = symbol;
    made.isOptional = isOptional;
    return made;
}

// Inputs come first, then outputs, numbered without a gap, so a port's index is also its place in
// `ports`. The helpers below rely on that order.
PluginFacts facts(std::uint32_t inputs, std::uint32_t outputs)
{
    PluginFacts made;
    made.libraryPath = "/usr/lib/lv2/x.lv2/x.so";
    made.libraryExists = true;
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < inputs; ++i)
        made.ports.push_back(port(index++, PortKind::audio, true, "in"));
    for (std::uint32_t i = 0; i < outputs; ++i)
        made.ports.push_back(port(index++, PortKind::audio, false, "out"));
    return made;
}

TEST(Lv2Usability, OneOrTwoAudioInputsAndOutputsEveryRequiredFeatureAndAConnectablePort)
{
    // An empty `reason` means the plug-in can be used; otherwise the text must match word for
    // word.
    struct Case {
        const char* what;
        PluginFacts facts;
        std::optional<std::string> reason;
    };
    auto withFeature = [](const char* feature) {
        auto f = facts(2, 2);
        f.requiredFeatures.push_back(feature);
        return f;
    };
    // Index 2 follows the two audio ports that facts(1, 1) numbered 0 and 1.
    auto withPort = [](PortKind kind, bool optional) {
        auto f = facts(1, 1);
        f.ports.push_back(port(2, kind, true, "extra", optional));
        return f;
    };
    auto withoutBinary = facts(1, 1);
    withoutBinary.libraryExists = false;
    // `main` inputs, then `sideChains` side-chain inputs, then two outputs.
    auto withSideChains = [](std::uint32_t main, std::uint32_t sideChains) {
        // The first `main` inputs stay unmarked. withSideChains(2, 2) thus has four audio inputs
        // and is accepted, where facts(4, 2) is refused, because only main inputs count towards
        // the limit.
        auto f = facts(main + sideChains, 2);
        for (std::uint32_t i = main; i < main + sideChains; ++i)
            f.ports[i].isSideChain = true;
        return f;
    };
    // The refusal says "main audio inputs" in the rows with side-chains and plain "audio inputs"
    // in those without. A port of unknown type is accepted when it is optional, since it may be
    // left unconnected; a required one is refused by its symbol.
    const Case cases[] = {
        { "mono", facts(1, 1), std::nullopt },
        { "stereo", facts(2, 2), std::nullopt },
        { "mono to stereo", facts(1, 2), std::nullopt },
        { "stereo to mono", facts(2, 1), std::nullopt },
        { "generator", facts(0, 2), "has 0 audio inputs (1 or 2 needed)" },
        { "surround in", facts(4, 2), "has 4 audio inputs (1 or 2 needed)" },
        { "analyser", facts(1, 0), "has 0 audio outputs (1 or 2 needed)" },
        { "three out", facts(1, 3), "has 3 audio outputs (1 or 2 needed)" },
        { "urid map", withFeature("http://lv2plug.in/ns/ext/urid#map"), std::nullopt },
        { "options", withFeature("http://lv2plug.in/ns/ext/options#options"), std::nullopt },
        { "bounded block", withFeature("http://lv2plug.in/ns/ext/buf-size#boundedBlockLength"),
            std::nullopt },
        { "map path", withFeature("http://lv2plug.in/ns/ext/state#mapPath"), std::nullopt },
        { "hard real time", withFeature("http://lv2plug.in/ns/lv2core#hardRTCapable"), std::nullopt },
        { "in place broken", withFeature("http://lv2plug.in/ns/lv2core#inPlaceBroken"), std::nullopt },
        { "worker", withFeature("http://lv2plug.in/ns/ext/worker#schedule"), std::nullopt },
        { "inline display", withFeature("http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw"),
            "requires http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw, which OLBRIX does not "
            "provide" },
        { "stereo with a side-chain pair", withSideChains(2, 2), std::nullopt },
        { "mono with a side-chain", withSideChains(1, 1), std::nullopt },
        { "side-chain only", withSideChains(0, 2), "has 0 main audio inputs (1 or 2 needed)" },
        { "surround with a side-chain", withSideChains(4, 1), "has 4 main audio inputs (1 or 2 needed)" },
        { "fixed block", withFeature("http://lv2plug.in/ns/ext/buf-size#fixedBlockLength"),
            "requires http://lv2plug.in/ns/ext/buf-size#fixedBlockLength, which OLBRIX does not provide" },
        { "control port", withPort(PortKind::control, false), std::nullopt },
        { "atom port", withPort(PortKind::atom, false), std::nullopt },
        { "cv port", withPort(PortKind::cv, false), std::nullopt },
        { "unknown optional port", withPort(PortKind::other, true), std::nullopt },
        { "unknown port", withPort(PortKind::other, false),
            "port \"extra\" is of a type OLBRIX cannot connect" },
        { "no binary", withoutBinary, "its binary /usr/lib/lv2/x.lv2/x.so is missing" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.facts), c.reason) << c.what;
}

TEST(Lv2ChannelMap, GroupsAsWideAsThePluginOneInstanceEach)
{
    using G = ChannelMap::Group;
    // A group is its first channel and its number of channels.
    struct Case {
        std::uint32_t inputs, outputs, channels;
        std::vector<G> groups;
    };
    // The wider side of the plug-in sets the group's width: 1 in and 2 out over two channels is
    // one group { 0, 2 }, not two instances. The last group takes what remains, so 2/2 over three
    // channels gives { 0, 2 } and { 2, 1 }.
    const Case cases[] = {
        { 1, 1, 1, { { 0, 1 } } },
        { 1, 1, 2, { { 0, 1 }, { 1, 1 } } },
        { 2, 2, 2, { { 0, 2 } } },
        { 2, 2, 1, { { 0, 1 } } },
        { 2, 2, 3, { { 0, 2 }, { 2, 1 } } },
        { 1, 2, 2, { { 0, 2 } } },
        { 2, 1, 2, { { 0, 2 } } },
        { 1, 1, 8, { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 1 }, { 7, 1 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(channelMap(c.inputs, c.outputs, c.channels).groups, c.groups)
            << c.inputs << "/" << c.outputs << " over " << c.channels;
}

TEST(Lv2ChannelMap, NarrowGroupsRepeatTheirLastChannelAndWidePortsTheirLastOutput)
{
    // The plug-in has two inputs but the group one channel, so both ports read channel 0. There is
    // nothing to average, as no channel would be lost.
    const auto stereoOnMono = channelMap(2, 2, 1);
    const auto& only = stereoOnMono.groups[0];
    EXPECT_EQ(stereoOnMono.inputChannel(only, 0), 0U);
    EXPECT_EQ(stereoOnMono.inputChannel(only, 1), 0U);
    EXPECT_FALSE(stereoOnMono.inputAveragesGroup(only));

    // The other way round: two channels meet a single input, so the group is averaged into it, and
    // each channel then takes an output of its own.
    const auto monoToStereo = channelMap(1, 2, 2);
    EXPECT_TRUE(monoToStereo.inputAveragesGroup(monoToStereo.groups[0]));
    EXPECT_EQ(monoToStereo.outputPort(0), 0U);
    EXPECT_EQ(monoToStereo.outputPort(1), 1U);

    // With one output port, the second channel of the group repeats port 0 instead of asking for a
    // port 1 that does not exist.
    const auto stereoToMono = channelMap(2, 1, 2);
    EXPECT_EQ(stereoToMono.inputChannel(stereoToMono.groups[0], 1), 1U);
    EXPECT_EQ(stereoToMono.outputPort(0), 0U);
    EXPECT_EQ(stereoToMono.outputPort(1), 0U);

    // The result is a channel of the whole signal, not a place within the group: the second group
    // starts at channel 2 and has no other, so both ports read 2.
    const auto threeOnStereo = channelMap(2, 2, 3);
    EXPECT_EQ(threeOnStereo.inputChannel(threeOnStereo.groups[1], 0), 2U);
    EXPECT_EQ(threeOnStereo.inputChannel(threeOnStereo.groups[1], 1), 2U);
}

TEST(Lv2PortRange, MissingBoundsAndDefaultsGetSaneValues)
{
    // NaN marks a value the plug-in did not state.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    enum Kind { plain, toggle, rate };
    struct Case {
        const char* what;
        float minimum, maximum, defaultValue;
        Kind kind;
        PortRange range;
    };
    // Missing bounds become 0 and 1, and a missing default becomes the minimum, 20 in the third
    // row. Where the maximum is not above the minimum, it is set to the minimum plus one before
    // the default is brought inside: 5, 1, 3 becomes 5 to 6 with default 5. A range given as a
    // fraction of the sample rate is multiplied by it, so 0.5 at 48000 becomes 24000.
    const Case cases[] = {
        { "given", -70, 70, 0, plain, { -70, 70, 0 } },
        { "no bounds", nan, nan, nan, plain, { 0, 1, 0 } },
        { "no default", 20, 20000, nan, plain, { 20, 20000, 20 } },
        { "default outside", 0, 10, 12, plain, { 0, 10, 10 } },
        { "empty range", 5, 5, 5, plain, { 5, 6, 5 } },
        { "inverted range", 5, 1, 3, plain, { 5, 6, 5 } },
        { "toggle", nan, nan, 1, toggle, { 0, 1, 1 } },
        { "fraction of the rate", 0, 0.5F, 0.25F, rate, { 0, 24000, 12000 } },
    };
    for (const auto& c : cases) {
        auto facts = port(0, PortKind::control, true, "x");
        facts.minimum = c.minimum;
        facts.maximum = c.maximum;
        facts.defaultValue = c.defaultValue;
        facts.isToggled = c.kind == toggle;
        facts.isSampleRate = c.kind == rate;
        EXPECT_EQ(portRange(facts, 48000), c.range) << c.what;
    }
}

TEST(Lv2SampleGuard, SubnormalsAreFlushedAndANonFiniteSampleSilencesTheBlock)
{
    // The smallest subnormal float; such values can slow arithmetic down a great deal on some
    // processors.
    const float tiny = std::numeric_limits<float>::denorm_min();
    std::vector<float> left { 0.5F, tiny, -tiny, 0.0F };
    std::vector<float> right { 0.25F, std::numeric_limits<float>::min(), -0.25F, 1.0F };
    float* planes[] = { left.data(), right.data() };
    // Subnormals are reported but do not silence the block: the other samples keep their values.
    EXPECT_EQ(cleanBlock(planes, 2, 4), std::uint32_t(kFaultDenormal));
    EXPECT_EQ(left, (std::vector<float> { 0.5F, 0.0F, 0.0F, 0.0F }));
    EXPECT_EQ(right[1], std::numeric_limits<float>::min()); // the smallest normal number stays

    // The first call cleaned the buffers in place, so a second finds nothing to report.
    EXPECT_EQ(cleanBlock(planes, 2, 4), std::uint32_t(kFaultNone));
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
             -std::numeric_limits<float>::infinity() }) {
        // The bad sample is in the second channel only, yet the first must fall silent too, as the
        // block is judged as a whole.
        std::vector<float> a { 0.5F, 0.5F, 0.5F };
        std::vector<float> b { 0.5F, bad, tiny };
        float* both[] = { a.data(), b.data() };
        // Tests the one bit, because the block also holds a subnormal and its flag may be set
        // alongside.
        EXPECT_NE(cleanBlock(both, 2, 3) & kFaultNonFinite, 0U);
        EXPECT_EQ(a, (std::vector<float> { 0, 0, 0 }));
        EXPECT_EQ(b, (std::vector<float> { 0, 0, 0 }));
    }
}

// Beyond +60 dBFS no effect means to play: the block is silenced; at the limit it plays on.
TEST(Lv2SampleGuard, AFiniteSampleBeyondSixtyDecibelsAboveFullScaleSilencesTheBlock)
{
    // The limit is a magnitude of 1000, as 20 * log10(1000) is 60 dB. It applies to both signs,
    // and 1000 itself still passes. The largest float is finite, so it counts as runaway and not
    // as non-finite.
    const struct {
        float sample;
        std::uint32_t found;
    } cases[] = {
        { 1e30F, kFaultRunaway },
        { -1000.5F, kFaultRunaway },
        { std::numeric_limits<float>::max(), kFaultRunaway },
        { 1000.0F, kFaultNone },
        { -999.0F, kFaultNone },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        std::vector<float> a { 0.5F, 0.5F };
        std::vector<float> b { c.sample, 0.25F };
        float* both[] = { a.data(), b.data() };
        EXPECT_EQ(cleanBlock(both, 2, 2), c.found);
        const bool silenced = c.found != kFaultNone;
        // At or below the limit both channels must come back unchanged: a loud sample is neither
        // clipped nor scaled.
        EXPECT_EQ(a, silenced ? (std::vector<float> { 0, 0 }) : (std::vector<float> { 0.5F, 0.5F }));
        EXPECT_EQ(b, silenced ? (std::vector<float> { 0, 0 }) : (std::vector<float> { c.sample, 0.25F }));
    }
}

} // namespace
} // namespace au::lv2
