#include "platform/engine/Engine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/InputNode.h"
#include "platform/engine/MixerNode.h"
#include "platform/engine/OutputNode.h"
#include "platform/engine/SourceNode.h"
#include "platform/realtime/Section.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>
#include <vector>

using namespace engine;
using namespace olbrix::test;

namespace {

const AudioFormat kStereo = *AudioFormat::standard(48000.0, 2);

std::int32_t setDevice(IOUnit& unit, std::uint32_t id, std::uint32_t scope = kAudioUnitScope_Global,
    std::uint32_t size = sizeof(std::uint32_t))
{
    return unit.setProperty(kAudioOutputUnitProperty_CurrentDevice, scope, 0, &id, size);
}

std::shared_ptr<SourceNode> tone(double frequency, double level)
{
    auto phase = std::make_shared<double>(0.0);
    return SourceNode::make(kStereo, [=](bool&, double, std::uint32_t frames, AudioBufferList& out) {
        for (std::uint32_t i = 0; i < frames; ++i, *phase += frequency / 48000.0) {
            const float v = float(level * std::sin(2.0 * std::numbers::pi * *phase));
            static_cast<float*>(out.buffers[0].data)[i] = v;
            static_cast<float*>(out.buffers[1].data)[i] = v;
        }
        return 0;
    });
}

std::vector<float> heardLeft(EmulatedWorld& world, hal::ObjectID device, double seconds)
{
    return channel(world.server().monitorSeconds(device, seconds), world.server().monitorChannels(device), 0);
}

} // namespace

TEST(EngineOutput, TheCurrentDevicePropertyTakesOnlyAnOutputDevice)
{
    EmulatedWorld world;
    Engine engine;
    IOUnit& unit = engine.outputNode()->audioUnit();
    std::uint32_t id = world.usb;
    EXPECT_EQ(
        unit.setProperty(1234, kAudioUnitScope_Global, 0, &id, sizeof id), kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(setDevice(unit, world.usb, 1), kAudioUnitErr_InvalidScope);
    EXPECT_EQ(setDevice(unit, world.usb, kAudioUnitScope_Global, 2), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(setDevice(unit, world.microphone), kAudioUnitErr_InvalidPropertyValue) << "input only";
    EXPECT_EQ(setDevice(unit, 424242), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(engine.outputNode()->currentDevice(), world.speakers) << "the default output until one is set";

    EXPECT_EQ(setDevice(unit, world.usb), 0);
    std::uint32_t read = 0;
    std::uint32_t size = sizeof read;
    EXPECT_EQ(
        unit.getProperty(kAudioOutputUnitProperty_CurrentDevice, kAudioUnitScope_Global, 0, &read, size), 0);
    EXPECT_EQ(read, world.usb);
    EXPECT_EQ(engine.outputNode()->presentationLatency(), 0.0) << "the USB interface reports no latency";
    EXPECT_EQ(setDevice(unit, world.speakers), 0);
    EXPECT_DOUBLE_EQ(engine.outputNode()->presentationLatency(), 120.0 / 48000.0);
}

TEST(EngineOutput, TheOutputDevicesCyclePullsTheGraphUntilTheEngineStops)
{
    EmulatedWorld world;
    world.server().setProcessRunningOutput(world.player, false);
    Engine engine;
    auto source = tone(880.0, 0.5);
    engine.attach(source);
    engine.connect(source, engine.mainMixerNode(), kStereo);
    engine.start();
    ASSERT_TRUE(engine.isRunning());
    world.advance(0.5);
    const auto heard = heardLeft(world, world.speakers, 0.25);
    EXPECT_NEAR(estimateFrequency(heard, 48000.0), 880.0, 0.5);
    EXPECT_NEAR(peak(heard), 0.5f, 0.005f);
    EXPECT_EQ(countDiscontinuities(heard), 0);

    engine.stop();
    world.advance(0.5);
    EXPECT_EQ(peak(heardLeft(world, world.speakers, 0.25)), 0.0f);
    EXPECT_EQ(engine.plansAlive(), 1u);
}

TEST(EngineOutput, ADeviceThatWillNotStartFailsTheEngineStart)
{
    EmulatedWorld world;
    hal::FaultRule refuseStart;
    refuseStart.call = hal::Call::deviceStart;
    refuseStart.status = hal::kPermissionsError;
    world.server().injectFault(refuseStart);
    Engine engine;
    auto source = tone(440.0, 0.1);
    engine.attach(source);
    engine.connect(source, engine.mainMixerNode(), kStereo);
    try {
        engine.start();
        FAIL() << "the start should fail";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.code(), hal::kPermissionsError);
    }
    EXPECT_FALSE(engine.isRunning());
}

TEST(EngineInput, TheTapHandsEachCycleOnInPartsOfItsSizeWithinTheIOBlockWithItsTimes)
{
    EmulatedWorld world;
    Engine engine;
    InputNode& input = *engine.inputNode();
    EXPECT_EQ(input.currentDevice(), world.microphone) << "the default input";
    ASSERT_EQ(setDevice(input.audioUnit(), world.usb), 0);
    EXPECT_EQ(setDevice(input.audioUnit(), world.speakers), kAudioUnitErr_InvalidPropertyValue)
        << "output only";
    const auto format = input.inputFormat(0);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->channelCount(), 2u);
    EXPECT_EQ(format->sampleRate(), 48000.0);
    EXPECT_FALSE(input.inputFormat(1));

    // The interface runs 256-frame cycles: a tap of 128 takes each in two parts, within the cycle.
    struct Part {
        std::uint32_t frames;
        double sampleTime;
        std::uint64_t hostTime;
    };
    std::vector<Part> parts;
    parts.reserve(1024);
    bool wrongShape = false;
    bool outsideTheBlock = false;
    float level = 0.0f;
    input.installTap(
        0, 128, std::nullopt, [&](const PCMBuffer& buffer, double sampleTime, std::uint64_t hostTime) {
            if (buffer.format().channelCount() != 2 || parts.size() == parts.capacity())
                wrongShape = true;
            else
                parts.push_back({ buffer.frameLength(), sampleTime, hostTime });
            // Within the device's I/O block, never handed on to another thread or queue later.
            bool inBlock = false;
            for (const auto* section = realtime::Section::current(); section; section = section->outer())
                inBlock = inBlock || std::string_view(section->name()) == "device I/O block";
            outsideTheBlock = outsideTheBlock || !inBlock;
            level = std::max(level, std::fabs(buffer.floatChannelData()[1][100]));
        });
    const auto noBlock = [](const PCMBuffer&, double, std::uint64_t) {};
    EXPECT_THROW(input.installTap(0, 128, std::nullopt, noBlock), EngineError);
    EXPECT_THROW(input.installTap(1, 128, std::nullopt, noBlock), EngineError);
    engine.start();
    world.advance(0.25);
    // Nothing is left to hand on once the server's step returns.
    const std::uint64_t cycles = world.server().cycleCount(world.usb);
    ASSERT_GT(cycles, 40u);
    ASSERT_EQ(parts.size(), 2 * cycles);
    EXPECT_FALSE(wrongShape);
    EXPECT_FALSE(outsideTheBlock);
    EXPECT_GT(level, 0.0f);
    const double partNs = 128 * 1e9 / 48000.0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ASSERT_EQ(parts[i].frames, 128u) << "part " << i;
        ASSERT_EQ(parts[i].sampleTime, 128.0 * double(i)) << "part " << i;
        if (i > 0) {
            ASSERT_NEAR(double(parts[i].hostTime - parts[i - 1].hostTime), partNs, 1.0) << "part " << i;
        }
    }
    input.removeTap(0);
    engine.stop();
}

TEST(EngineInput, ATapMustMatchTheInputFormat)
{
    EmulatedWorld world;
    Engine engine;
    InputNode& input = *engine.inputNode();
    const auto wrongRate = AudioFormat::standard(48000.0, 1); // the microphone runs at 44.1 kHz
    const auto noBlock = [](const PCMBuffer&, double, std::uint64_t) {};
    EXPECT_THROW(input.installTap(0, 512, wrongRate, noBlock), EngineError);
    EXPECT_THROW(input.installTap(0, 0, std::nullopt, noBlock), EngineError);
    EXPECT_FALSE(input.hasTap());
}

TEST(EngineOutput, AnUnpluggedOutputFallsSilentAndStopsCleanly)
{
    EmulatedWorld world;
    Engine engine;
    ASSERT_EQ(setDevice(engine.outputNode()->audioUnit(), world.usb), 0);
    auto source = tone(440.0, 0.25);
    engine.attach(source);
    engine.connect(source, engine.mainMixerNode(), kStereo);
    engine.start();
    world.advance(0.2);
    ASSERT_TRUE(world.server().removeDevice(world.usb));
    world.advance(0.2);
    EXPECT_EQ(engine.outputNode()->presentationLatency(), 0.0);
    engine.stop();
    EXPECT_FALSE(engine.isRunning());
    world.advance(0.1);
}
