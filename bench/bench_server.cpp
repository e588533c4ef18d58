// How fast the emulated audio server runs a busy world in virtual time, as a multiple of real time.

#include "platform/hal/DefaultWorld.h"
#include "platform/hal/FakePids.h"
#include "platform/hal/Hal.h"

#include <benchmark/benchmark.h>

namespace {

// Four outputs with one playing process each, a system-mix tap read through its aggregate, and an
// I/O procedure on the USB interface's input, for 60 s.
void emulateMinute(benchmark::State& state)
{
    for (auto _ : state) {
        auto server = hal::EmulatedServer::makeInstalled({});
        hal::buildDefaultWorld(*server);
        const char* outputs[]
            = { "BuiltInSpeakerDevice", "USBAudioInterface:2i2", "HDMIDisplayAudio", "BluetoothHeadphones" };
        hal::FakePids pids(7000);
        double frequency = 300.0;
        for (const char* uid : outputs) {
            frequency += 100.0;
            server->spawnProcess({ pids.next(), "org.example.bench", "Bench",
                hal::SineSignal { frequency, 0.1 }, server->deviceForUID(uid), true, false });
        }
        auto tap = hal::TapDescription::stereoGlobalTapButExcludeProcesses({ server->ownProcess() });
        tap.muteBehavior = hal::TapMuteBehavior::mutedWhenTapped;
        hal::ObjectID tapID = 0;
        hal::createProcessTap(tap, &tapID);
        const hal::Dictionary description { { "uid", "bench.tap" }, { "private", true },
            { "taps", hal::PropertyArray { hal::Dictionary { { "uid", tap.uuid } } } } };
        hal::ObjectID aggregate = 0;
        hal::createAggregateDevice(description, &aggregate);
        dispatch::Queue queue("bench.io");
        float sink = 0;
        const hal::IOBlock block = [&sink](auto, const hal::AudioBufferList* in, auto, auto, auto) {
            if (in->mNumberBuffers)
                sink += static_cast<const float*>(in->mBuffers[0].mData)[0];
        };
        hal::IOProcID tapProc = nullptr;
        hal::IOProcID inputProc = nullptr;
        const hal::ObjectID usb = server->deviceForUID("USBAudioInterface:2i2");
        hal::createIOProcIDWithBlock(&tapProc, aggregate, queue, block);
        hal::createIOProcIDWithBlock(&inputProc, usb, queue, block);
        hal::deviceStart(aggregate, tapProc);
        hal::deviceStart(usb, inputProc);

        server->advance(60.0);

        hal::deviceStop(aggregate, tapProc);
        hal::deviceStop(usb, inputProc);
        benchmark::DoNotOptimize(sink);
        hal::installServer(nullptr);
    }
    // Seconds of audio emulated per second of wall time.
    state.counters["x_realtime"]
        = benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(emulateMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
