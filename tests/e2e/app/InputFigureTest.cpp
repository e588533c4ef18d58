// A hardware input in Main, heard at the speakers against the figure the window shows: the input's
// sound and a program's played straight to the speakers are both known functions of world time, so
// what the mix adds over the direct road is the difference of their lags, to the frame.
#include "platform/hal/Generator.h"
#include "support/MixFixture.h"
#include "support/SignalAnalysis.h"

#include <cmath>
#include <iostream>

namespace olbrix::test {
namespace {

// Both noises can arrive at the same output, and they differ so that each can be found there by
// correlation with its own reference.
const hal::NoiseSignal kInputNoise { 0.25, 11 };
const hal::NoiseSignal kDirectNoise { 0.25, 12 };
constexpr std::uint64_t kWindow = 24000;

struct InputFigureCase {
    const char* name;
    std::uint32_t inputCycle;
    std::uint32_t inputLatency;
    std::uint32_t channels;
    double driftPPM = 0.0;
    bool alsoOutput = false;
    double rate = 48000.0;
    bool addedWhileEngaged = false;
    bool playsToItself = false;
};

void PrintTo(const InputFigureCase& c, std::ostream* out)
{
    *out << c.name;
}

class InputFigure : public MixFixture, public ::testing::WithParamInterface<InputFigureCase> {
protected:
    // Lag, in frames, of `signal` in the last `kWindow` frames `at` played.
    long lagAt(const hal::NoiseSignal& signal, hal::ObjectID at)
    {
        // What was heard is compared with the same signal generated for the same stretch of world
        // time: it ends now and starts 24000 frames, half a second, earlier. The offset between
        // the two is the delay of that road.
        const auto heard = world.heard(at, double(kWindow) / MixWorld::kSampleRate);
        const double end = world.server().now();
        std::vector<float> reference(kWindow * 2, 0.0f);
        hal::makeGenerator(signal)->addStereo(end - double(kWindow) / MixWorld::kSampleRate,
            1.0 / MixWorld::kSampleRate, std::uint32_t(kWindow), 1.0f, reference.data());
        return crossCorrelationLag(channel(reference, 2, 0), heard, 8192);
    }
};

TEST_P(InputFigure, AnInputIsHeardAsLateAsMainsFigureSays)
{
    const InputFigureCase c = GetParam();
    world.server().setProcessSignal(world.appA, kDirectNoise);
    // App B is silent unless a case needs a mix that is already running, where it is the source
    // that keeps Main busy before the input joins.
    world.server().setProcessRunningOutput(world.appB, false);
    hal::DeviceDescription desc;
    desc.uid = "figure.in";
    desc.name = "Figure Input";
    desc.inputStreams = { c.channels };
    desc.bufferFrames = c.inputCycle;
    desc.latencyFrames = c.inputLatency;
    desc.inputSignal = kInputNoise;
    desc.driftPPM = c.driftPPM;
    desc.nominalSampleRate = c.rate;
    if (c.alsoOutput)
        desc.outputStreams = { 2 };
    const hal::ObjectID input = world.server().addDevice(desc);
    chain->setOutputs({ c.playsToItself ? QStringLiteral("figure.in") : qs(MixWorld::speakersUID) }, "main");
    if (c.addedWhileEngaged) {
        addB();
        world.server().setProcessRunningOutput(world.appB, true);
        chain->engage();
        run(1.0);
    }
    chain->addChannel(InputDeviceSource { input }, QStringLiteral("Figure Input"));
    if (!c.addedWhileEngaged)
        chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
    run(2.0);

    // When the interface plays to itself, app A moves to that device too, so both roads end at the
    // same output. The second that follows is longer than the half-second window, which therefore
    // holds nothing from before the move.
    const hal::ObjectID out = c.playsToItself ? input : world.speakers;
    if (c.playsToItself)
        world.server().setProcessOutputDevice(world.appA, input);
    run(1.0);
    // The delay that both roads share at the output cancels in the difference, leaving what the
    // mix adds.
    const long added = lagAt(kInputNoise, out) - lagAt(kDirectNoise, out);
    // Main's figure includes the output's presentation latency, which the direct road passes as
    // well, so it is taken off. For the speakers that is 288 frames, or 6 ms: a figure of 20 ms is
    // 960 frames and leaves 672 to compare.
    const double presentationFrames = c.playsToItself ? c.inputLatency : 240 + 48;
    const double figureFrames = chain->latencyMs() * MixWorld::kSampleRate / 1000.0 - presentationFrames;
    std::cout << "[ measured ] " << c.name << ": heard " << added << " frames after the direct road, figure "
              << figureFrames << " frames\n";
    // A converted input is placed through the converter's fractional delay.
    EXPECT_NEAR(double(added), figureFrames, c.rate == MixWorld::kSampleRate ? 1.0 : 2.0);
}

// InterfaceToItself needs alsoOutput as well as playsToItself, since without output streams the
// device could not be Main's destination.
INSTANTIATE_TEST_SUITE_P(Inputs, InputFigure,
    ::testing::Values(InputFigureCase { "MonoMicAt512", 512, 90, 1 },
        InputFigureCase { "LineAt512", 512, 0, 2 }, InputFigureCase { "LineAt256", 256, 0, 2 },
        InputFigureCase { "InterfaceAt256", 256, 40, 2, 35.0, true },
        InputFigureCase { "DriftingMicAt512", 512, 90, 1, 35.0, false },
        InputFigureCase { "UsbMic44kAt512", 512, 0, 1, -45.0, false, 44100.0 },
        InputFigureCase { "MicAddedWhileEngaged", 512, 90, 1, 0.0, false, 48000.0, true },
        InputFigureCase { "InterfaceToItself", 256, 40, 2, 35.0, true, 48000.0, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace olbrix::test
