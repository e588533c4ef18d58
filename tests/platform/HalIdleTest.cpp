// A physical device cycles only while something needs it: a started I/O procedure, a playing
// process, or a running aggregate that sends it its output. In between a listener hears silence.

#include "platform/hal/Hal.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <functional>
#include <gtest/gtest.h>

using olbrix::test::EmulatedWorld;

namespace {

// One way to make the interface needed. Calling begin creates the need and returns the closure
// that ends it, so the test can place time before, between and after the two. The closure must run
// while its world still exists, because some closures hold a reference to it.
struct Use {
    const char* name;
    // Makes the USB interface (idle in the test world) needed; returns what undoes it.
    std::function<std::function<void()>(EmulatedWorld&)> begin;
};

// The undo closure keeps the pointer, not the ID behind it, so the pointed-to variable must
// outlive this call. Undoing stops the procedure before destroying it.
std::function<void()> startProc(EmulatedWorld& world, hal::IOProcID* proc)
{
    static dispatch::Queue queue("test.idle");
    EXPECT_EQ(hal::createIOProcIDWithBlock(proc, world.usb, queue, [](auto, auto, auto, auto, auto) {}),
        hal::kNoError);
    EXPECT_EQ(hal::deviceStart(world.usb, *proc), hal::kNoError);
    return [&world, proc] {
        hal::deviceStop(world.usb, *proc);
        hal::destroyIOProcID(world.usb, *proc);
    };
}

const Use kUses[] = {
    { "a started I/O procedure",
        [](EmulatedWorld& world) {
            // Static because the returned closure still reads it after this lambda has ended.
            static hal::IOProcID proc = nullptr;
            return startProc(world, &proc);
        } },
    { "a device held running without a procedure",
        [](EmulatedWorld& world) -> std::function<void()> {
            // A null procedure ID holds the device itself running, so stopping takes null too and
            // there is nothing to destroy.
            EXPECT_EQ(hal::deviceStart(world.usb, nullptr), hal::kNoError);
            return [&world] { hal::deviceStop(world.usb, nullptr); };
        } },
    { "a process playing to it",
        [](EmulatedWorld& world) -> std::function<void()> {
            EXPECT_TRUE(world.server().setProcessOutputDevice(world.player, world.usb));
            return [&world] { world.server().setProcessOutputDevice(world.player, 0); };
        } },
    { "a running aggregate with it as a sub-device",
        [](EmulatedWorld&) -> std::function<void()> {
            // The procedure belongs to the aggregate, never to the interface, so cycles counted on
            // the interface can come only through its role as sub-device.
            const hal::Dictionary desc { { "name", "Idle" }, { "uid", "agg.idle" }, { "private", true },
                { "subdevices", hal::PropertyArray { hal::Dictionary { { "uid", "test.usb" } } } } };
            static hal::ObjectID aggregate = 0;
            EXPECT_EQ(hal::createAggregateDevice(desc, &aggregate), hal::kNoError);
            static hal::IOProcID proc = nullptr;
            static dispatch::Queue queue("test.idle.aggregate");
            EXPECT_EQ(
                hal::createIOProcIDWithBlock(&proc, aggregate, queue, [](auto, auto, auto, auto, auto) {}),
                hal::kNoError);
            EXPECT_EQ(hal::deviceStart(aggregate, proc), hal::kNoError);
            // Captures nothing since the IDs are static. It undoes in reverse: stop, destroy the
            // procedure, then the aggregate it belonged to.
            return [] {
                hal::deviceStop(aggregate, proc);
                hal::destroyIOProcID(aggregate, proc);
                hal::destroyAggregateDevice(aggregate);
            };
        } },
};

} // namespace

TEST(HalIdle, ADeviceNobodyNeedsDoesNotCycleAndOneUseStartsItUntilItEnds)
{
    for (const Use& use : kUses) {
        SCOPED_TRACE(use.name);
        // A new world for each use starts the cycle counts at zero, so one use cannot carry over
        // into the next.
        EmulatedWorld world;
        world.advance(0.5);
        EXPECT_EQ(world.server().cycleCount(world.usb), 0u);
        EXPECT_EQ(world.server().cycleCount(world.microphone), 0u);
        EXPECT_GT(world.server().cycleCount(world.speakers), 0u) << "the player plays to the speakers";

        const auto end = use.begin(world);
        // 48000 / 256 is 187.5, so with a tolerance of 2 the counts 186 to 189 pass.
        world.advance(1.0);
        // 256-frame cycles at 48 kHz (+ its drift) for one second.
        EXPECT_NEAR(double(world.server().cycleCount(world.usb)), 48000.0 / 256.0, 2.0);

        end();
        // Read after the undo, then compared exactly: a single further cycle in the next second
        // fails.
        const std::uint64_t stopped = world.server().cycleCount(world.usb);
        world.advance(1.0);
        EXPECT_EQ(world.server().cycleCount(world.usb), stopped);
    }
}

TEST(HalIdle, AListenerHearsSilenceFromADeviceThatStoppedCycling)
{
    EmulatedWorld world;
    ASSERT_TRUE(world.server().setProcessOutputDevice(world.player, world.usb));
    world.advance(1.0);
    EXPECT_NEAR(olbrix::test::peak(world.server().monitorSeconds(world.usb, 0.2)), 0.25, 0.01);
    const std::uint64_t heard = world.server().monitorHeardFrames(world.usb);

    ASSERT_TRUE(world.server().setProcessRunningOutput(world.player, false));
    // Half a second at 48 kHz is 24000 frames; the tolerance of 300 allows for slightly more than
    // one 256-frame cycle.
    world.advance(0.5);
    // Time goes on for the listener: half a second more heard, all of it silent by now.
    EXPECT_NEAR(double(world.server().monitorHeardFrames(world.usb) - heard), 24000.0, 300.0);
    EXPECT_EQ(olbrix::test::peak(world.server().monitorSeconds(world.usb, 0.2)), 0.0f);
}
