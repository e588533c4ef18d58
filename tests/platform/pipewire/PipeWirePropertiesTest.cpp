#include "platform/hal/pipewire/PipeWireProperties.h"

#include <gtest/gtest.h>

namespace {

using namespace hal::pipewire;

// What a device or an aggregate says lies between an I/O cycle's output and the listener: its own
// latency only. The cycle the graph's driver holds a buffer holds a program's own stream alike, so it
// is no part of what playing through the mix adds.
TEST(PipeWireProperties, OutputsCountTheirLatencyButNotTheCycleEveryStreamIsHeld)
{
    HalObjects objects;
    DeviceObject sink;
    sink.id = 10;
    sink.isOutput = true;
    sink.bufferFrames = 1024;
    sink.latencyFrames = 300;
    DeviceObject mic;
    mic.id = 11;
    mic.bufferFrames = 1024;
    mic.latencyFrames = 40;
    objects.devices = { sink, mic };
    AggregateObject mix;
    mix.id = 20;
    mix.bufferFrames = 4096;
    AggregateObject::SubDevice sinkA;
    sinkA.uid = "sinkA";
    mix.subDevices = { sinkA };
    AggregateObject tapOnly;
    tapOnly.id = 21;
    tapOnly.bufferFrames = 4096;
    AggregateObject pair = mix;
    pair.id = 22;
    AggregateObject::SubDevice sinkB;
    sinkB.uid = "sinkB";
    pair.subDevices.push_back(sinkB);
    objects.aggregates = { mix, tapOnly, pair };

    struct Case {
        hal::ObjectID object;
        hal::PropertySelector selector;
        hal::PropertyScope scope;
        std::uint32_t frames;
    };
    const Case cases[] = {
        { 10, hal::kSelectorSafetyOffset, hal::kScopeOutput, 0 },
        { 10, hal::kSelectorSafetyOffset, hal::kScopeInput, 0 },
        { 10, hal::kSelectorLatency, hal::kScopeOutput, 300 }, // the sink's own way to the listener
        { 11, hal::kSelectorSafetyOffset, hal::kScopeInput, 0 }, // a capture cycle reads its own cycle
        { 11, hal::kSelectorSafetyOffset, hal::kScopeOutput, 0 },
        { 11, hal::kSelectorLatency, hal::kScopeInput, 40 },
        { 20, hal::kSelectorSafetyOffset, hal::kScopeOutput, 0 },
        { 20, hal::kSelectorSafetyOffset, hal::kScopeInput, 0 },
        { 21, hal::kSelectorSafetyOffset, hal::kScopeOutput, 0 }, // plays nothing
        { 22, hal::kSelectorSafetyOffset, hal::kScopeOutput, 0 },
    };
    for (const Case& c : cases) {
        hal::PropertyData data;
        ASSERT_EQ(describe(objects, c.object, { c.selector, c.scope, hal::kElementMain }, 0, nullptr, &data),
            hal::kNoError);
        std::uint32_t frames = 0;
        std::uint32_t size = sizeof frames;
        ASSERT_EQ(data.copyOut(&size, &frames), hal::kNoError);
        EXPECT_EQ(frames, c.frames) << "object " << c.object << " selector " << c.selector << " scope "
                                    << c.scope;
    }
}

} // namespace
