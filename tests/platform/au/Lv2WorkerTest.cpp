// The worker extension and side-chain inputs, with the small plug-ins built in the test tree
// (tests/helpers/lv2bundle) and, where scripts/setup.sh installs one, a real plug-in.
#include "AuSignals.h"
#include "platform/au/lv2/Lv2Source.h"
#include "platform/oslog/LogCapture.h"
#include "platform/realtime/Section.h"
#include "support/Lv2Plugins.h"

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace au::test::worker {
namespace {

using namespace olbrix::test;

constexpr const char* kWorkerGain = "urn:olbrix:test:worker-gain";
constexpr const char* kSideChainPair = "urn:olbrix:test:side-chain";
constexpr const char* kSideChainGroup = "urn:olbrix:test:side-chain-group";
constexpr double kRate = 48000;
constexpr std::uint32_t kBlock = 256;

const std::vector<Component>& testPlugins()
{
    static const std::vector<Component> components
        = lv2::Source({ std::string(OLBRIX_TEST_LV2_PATH), oslog::Logger("org.olbrix.olbrix", "lv2") })
              .scan();
    return components;
}

std::shared_ptr<lv2::Unit> makeTest(const char* uri)
{
    const auto component = findLv2(testPlugins(), uri);
    return component ? makeLv2(*component) : nullptr;
}

void prepare(AudioUnit& unit, std::uint32_t channels)
{
    unit.setRenderFormat(kRate, channels);
    unit.setMaximumFramesToRender(kBlock);
    unit.allocateRenderResources();
}

float value(const AudioUnit& unit, const char* symbol)
{
    const auto* parameter = unit.parameterTree().parameter(std::string_view(symbol));
    return parameter ? parameter->value() : std::nanf("");
}

// Renders blocks of a 1 kHz tone as the audio thread does (inside a real-time section, so an
// allocation, free or lock there aborts the test) until a block's peak is `wanted` (within 1 %),
// giving the worker a millisecond between blocks, for at most two seconds. The blocks rendered.
int renderUntilPeak(AudioUnit& unit, float wanted)
{
    Signal tone = Signal::sine(1, kBlock * 4, 1000, 1.0, kRate);
    std::vector<float> block(kBlock);
    for (int rendered = 1; rendered <= 2000; ++rendered) {
        const std::size_t at = std::size_t(rendered % 4) * kBlock;
        std::copy_n(tone.channels[0].begin() + std::ptrdiff_t(at), kBlock, block.begin());
        float* channels[] = { block.data() };
        {
            const realtime::Section section("engine render");
            if (unit.process(channels, kBlock) != RenderStatus::ok)
                return -1;
        }
        float peak = 0;
        for (const float sample : block)
            peak = std::max(peak, std::fabs(sample));
        if (std::fabs(peak - wanted) <= 0.01F * std::max(wanted, 0.01F))
            return rendered;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

class Lv2Worker : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(testPlugins().empty()) << "the test bundle did not scan"; }
};

TEST_F(Lv2Worker, TheWorkRunsOffTheAudioThreadAndItsResponseChangesALaterBlock)
{
    auto unit = makeTest(kWorkerGain);
    ASSERT_NE(unit, nullptr);
    unit->parameterTree().parameter(std::string_view("level"))->setValue(0.5F);
    prepare(*unit, 1);
    EXPECT_GT(renderUntilPeak(*unit, 0.5F), 0) << "the worker's gain never arrived";
    EXPECT_EQ(value(*unit, "onRunThread"), 0.0F);

    // A new level is new work; the old gain is freed by the worker too.
    unit->parameterTree().parameter(std::string_view("level"))->setValue(0.25F);
    const int blocks = renderUntilPeak(*unit, 0.25F);
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(value(*unit, "onRunThread"), 0.0F);
    // end_run follows every run (the port shows the count before this block's).
    EXPECT_GE(value(*unit, "endRuns"), float(blocks));
}

// A file its state names is loaded by the worker the restore is given, at once, and the file's
// path is what the next saved state keeps, so a preset brings it back.
TEST_F(Lv2Worker, AFileSetThroughTheStateIsLoadedAtOnceAndKeptByTheNextState)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("impulse.txt").toStdString();
    std::ofstream(path) << "0.125\n";

    auto unit = makeTest(kWorkerGain);
    ASSERT_NE(unit, nullptr);
    prepare(*unit, 1);
    auto state = *unit->fullState();
    state.insert_or_assign("properties",
        PropertyValue("@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                      "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                      "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                      "<urn:olbrix:lv2-state> a pset:Preset ;\n  state:state [ "
                      "<urn:olbrix:test:worker-gain#file> \""
            + path + "\"^^atom:Path ] .\n"));
    unit->setFullState(state);
    EXPECT_EQ(renderUntilPeak(*unit, 0.125F), 1) << "the file's gain plays from the first block";

    const auto saved = unit->fullState();
    ASSERT_TRUE(saved && saved->contains("properties"));
    EXPECT_NE(saved->at("properties").as<std::string>()->find("impulse.txt"), std::string::npos)
        << *saved->at("properties").as<std::string>();

    auto recalled = makeTest(kWorkerGain);
    ASSERT_NE(recalled, nullptr);
    recalled->setFullState(*saved);
    prepare(*recalled, 1);
    EXPECT_EQ(renderUntilPeak(*recalled, 0.125F), 1);
}

TEST_F(Lv2Worker, SideChainPluginsAreListedAndPlayTheirMainInputWithTheSideChainSilent)
{
    for (const char* uri : { kSideChainPair, kSideChainGroup }) {
        SCOPED_TRACE(uri);
        const auto component = findLv2(testPlugins(), uri);
        ASSERT_TRUE(component);
        EXPECT_TRUE(component->hasSilentSideChain);
        auto unit = makeLv2(*component);
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(unit->hasSilentSideChain());
        prepare(*unit, 2);
        // The plug-in adds its side-chain to its input: silence leaves the input as it was.
        auto signal = Signal::noise(2, kBlock * 8, 11);
        const auto input = signal.channels;
        ASSERT_TRUE(processInBlocks(*unit, signal, kBlock));
        EXPECT_EQ(signal.channels, input);
    }
    EXPECT_FALSE(findLv2(testPlugins(), kWorkerGain)->hasSilentSideChain);
}

// Installed by scripts/setup.sh: x42's IR convolver loads its impulse file in its worker. With
// the package's own delta impulse, set through the state as a preset would, it plays its input.
TEST_F(Lv2Worker, AnInstalledConvolverLoadsTheImpulseItsStateNamesAndSounds)
{
    constexpr const char* kConvolver = "http://gareus.org/oss/lv2/zeroconvolv#CfgMono";
    const std::string impulse = "/usr/lib/lv2/zeroconvo.lv2/ir/delta-48k.wav";
    const auto component = findLv2(installedLv2(), kConvolver);
    if (!component || !std::ifstream(impulse))
        GTEST_SKIP() << "x42-plugins' convolver is not installed (scripts/setup.sh installs x42-plugins)";
    auto unit = makeLv2(*component);
    ASSERT_NE(unit, nullptr);
    auto state = *unit->fullState();
    state.insert_or_assign("properties",
        PropertyValue("@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                      "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                      "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                      "<urn:olbrix:lv2-state> a pset:Preset ;\n  state:state [ "
                      "<http://gareus.org/oss/lv2/zeroconvolv#ir> \""
            + impulse + "\"^^atom:Path ] .\n"));
    unit->setFullState(state);
    prepare(*unit, 1);
    EXPECT_GT(renderUntilPeak(*unit, 1.0F), 0) << "the impulse never played";
    const auto saved = unit->fullState();
    ASSERT_TRUE(saved && saved->contains("properties"));
    EXPECT_NE(saved->at("properties").as<std::string>()->find("delta-48k.wav"), std::string::npos);
}

} // namespace
} // namespace au::test::worker
