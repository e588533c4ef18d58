// An input device heard through Main at its output, end to end in virtual time: the delay it adds
// over its own capture, measured at the output and against Main's figure, and the cycles that ran
// dry, for an input at the mix's rate and one converted from 44.1 kHz, at several device cycles,
// on a clock of its own or on the output's.
#include "support/MixFixture.h"
#include "support/SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace olbrix::test {
namespace {

struct InputCase {
    const char* name;
    double rate;
    std::uint32_t cycle; // both devices' cycle, at their own rates
    double driftPPM;
    bool onTheOutputsClock;
};

void PrintTo(const InputCase& c, std::ostream* out)
{
    *out << c.name;
}

class InputRoad : public MixFixture, public ::testing::WithParamInterface<InputCase> {
protected:
    static constexpr std::uint32_t kSharedClock = 77;
    static constexpr double kPresentationFrames = 240 + 48;
    static constexpr double kTone = 1000.0;

    hal::ObjectID addOutput(const InputCase& c)
    {
        hal::DeviceDescription desc;
        desc.uid = "road.out";
        desc.name = "Road Output";
        desc.outputStreams = { 2 };
        desc.bufferFrames = c.cycle;
        desc.latencyFrames = 240;
        desc.safetyOffsetFrames = 48;
        desc.clockDomain = c.onTheOutputsClock ? kSharedClock : 0;
        return world.server().addDevice(desc);
    }

    hal::ObjectID addInput(const InputCase& c)
    {
        hal::DeviceDescription desc;
        desc.uid = "road.in";
        desc.name = "Road Input";
        desc.nominalSampleRate = c.rate;
        desc.driftPPM = c.driftPPM;
        desc.bufferFrames = c.cycle;
        desc.inputStreams = { c.rate == MixWorld::kSampleRate ? 2u : 1u };
        desc.clockDomain = c.onTheOutputsClock ? kSharedClock : 0;
        return world.server().addDevice(desc);
    }
};

// Both devices are added at the same moment, so their cycles stand on grids from there. The tone
// is switched on half an input cycle before one of its cycles, which is the first to capture it;
// the delay heard is from that cycle to the tone's first frame at the output (the listener hears
// the output's presentation latency later, which Main's figure also holds).
TEST_P(InputRoad, AnInputAddsAboutOneCycleAndRunsNeverDry)
{
    const InputCase c = GetParam();
    world.server().setProcessRunningOutput(world.appA, false);
    world.server().setProcessRunningOutput(world.appB, false);
    const double added = world.server().now();
    const hal::ObjectID output = addOutput(c);
    const hal::ObjectID input = addInput(c);
    chain->setOutputs({ QStringLiteral("road.out") }, "main");
    chain->addChannel(InputDeviceSource { input }, QStringLiteral("Road Input"));
    chain->engage();
    ASSERT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
    run(1.0);
    EXPECT_EQ(chain->underruns(), 0u) << "none before its first block, none after";
    EXPECT_EQ(chain->shortReadFrames(), 0u);
    const double figure = chain->latencyMs();

    const double inputCycle = double(c.cycle) / (c.rate * (1.0 + c.driftPPM * 1e-6));
    const double next = std::floor((world.server().now() - added) / inputCycle) + 1.0;
    world.advance(added + (next + 0.5) * inputCycle - world.server().now());
    const double captured = added + (next + 1.0) * inputCycle;
    world.server().setInputSignal(input, hal::SineSignal { kTone, MixWorld::kToneLevel });
    const std::uint64_t before = world.server().monitorHeardFrames(output);
    run(0.5);
    const std::uint64_t frames = world.server().monitorHeardFrames(output) - before;
    const auto heard = channel(world.server().monitor(output, frames), 2, 0);
    const auto onset = std::find_if(heard.begin(), heard.end(), [](float s) { return std::fabs(s) > 0.02f; });
    ASSERT_NE(onset, heard.end()) << "the input is heard through Main";
    const double heardAt
        = added + double(before + std::uint64_t(onset - heard.begin())) / MixWorld::kSampleRate;
    const double heardMs = (heardAt - captured) * 1000.0;
    const double presentationMs = kPresentationFrames / 48.0;
    const double cycleMs = c.cycle / 48.0;
    std::cout << "[ measured ] " << c.name << ": figure " << figure << " ms (output " << presentationMs
              << " ms), heard after " << heardMs << " ms, " << chain->underruns() << " underruns, "
              << chain->shortReadFrames() << " frames short\n";
    EXPECT_NEAR(heardMs + presentationMs, figure, 0.5) << "what is heard is what Main's figure says";
    // One output cycle, the edge's resampler look-ahead and headroom, a converter's hold.
    EXPECT_LE(heardMs, cycleMs + (c.rate == MixWorld::kSampleRate ? 1.0 : 1.5));
    EXPECT_EQ(chain->underruns(), 0u);
    EXPECT_EQ(chain->shortReadFrames(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cycles, InputRoad,
    ::testing::Values(InputCase { "LineIn48kAt128", 48000.0, 128, 0.0, false },
        InputCase { "LineIn48kAt512", 48000.0, 512, 0.0, false },
        InputCase { "LineIn48kAt4096", 48000.0, 4096, 0.0, false },
        InputCase { "UsbMic44kAt128", 44100.0, 128, -45.0, false },
        InputCase { "UsbMic44kAt512", 44100.0, 512, -45.0, false },
        InputCase { "UsbMic44kAt4096", 44100.0, 4096, -45.0, false },
        InputCase { "LineIn48kOnTheOutputsClockAt128", 48000.0, 128, 0.0, true },
        InputCase { "LineIn48kOnTheOutputsClockAt512", 48000.0, 512, 0.0, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace olbrix::test
