// The mix under real clocks for a long time: the default world, one application's 1 kHz tone
// tapped into Main and played to each output for an hour of virtual time (set
// OLBRIX_CLOCK_BENCH_MINUTES for another length). Prints, per output, the discontinuities heard,
// the underruns and short-read frames after the first second, the added latency and how far it
// moved, and the loop's correction. Not a speed figure: "xRealTime" only tells how long it takes.
#include "e2e/audio/ClockWorld.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

double benchSeconds()
{
    if (const char* text = std::getenv("OLBRIX_CLOCK_BENCH_MINUTES"))
        if (const double minutes = std::atof(text); minutes > 0)
            return minutes * 60.0;
    return 3600.0;
}

const QString kOutputs[] = { olbrix::test::ClockWorld::kSpeakers, olbrix::test::ClockWorld::kUSB,
    olbrix::test::ClockWorld::kHeadphones, olbrix::test::ClockWorld::kHDMI };

void BM_ClockDrift(benchmark::State& state)
{
    const QString output = kOutputs[state.range(0)];
    const double seconds = benchSeconds();
    olbrix::test::ClockWorld::Listening run;
    for (auto _ : state) {
        olbrix::test::ClockWorld world;
        run = world.listen(output, seconds);
    }
    state.SetLabel(output.toStdString());
    state.counters["minutes"] = seconds / 60.0;
    state.counters["discontinuities"] = run.discontinuities;
    state.counters["underruns"] = double(run.underruns);
    state.counters["shortReadFrames"] = double(run.shortReadFrames);
    state.counters["addedMs"] = double(run.startFrames) / olbrix::test::ClockWorld::kRate * 1e3;
    state.counters["latencyDriftFrames"] = double(run.worstDriftFrames);
    state.counters["toneErrorDb"] = run.worstToneErrorDb;
    state.counters["correctionPPM"] = run.correctionPPM;
    state.counters["xRealTime"]
        = benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
    std::printf("%-24s %5.0f min: %d discontinuities, %llu underruns, %llu short-read frames, added "
                "latency %.2f ms, moved at most %ld frames (%.3f ms), tone error %.1f dB below, loop %+.1f ppm\n",
        output.toStdString().c_str(), seconds / 60.0, run.discontinuities, (unsigned long long)run.underruns,
        (unsigned long long)run.shortReadFrames, double(run.startFrames) / 48.0, run.worstDriftFrames,
        double(run.worstDriftFrames) / 48.0, run.worstToneErrorDb, run.correctionPPM);
}

} // namespace

BENCHMARK(BM_ClockDrift)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
