// Cost of one destination render cycle: 512 frames at 48 kHz through N inputs and M built-in
// inserts, rendered offline; and the same with three installed LV2 plug-ins (swh amp, x42 EQ, x42
// limiter). A producer writes one 512-frame block into every ring per cycle. "matched" is how each
// input reads its ring: 0 directly; 1 through its rate matcher with the producer on the output's
// clock (a tap on the output's own device, or anything on PipeWire's one driver: what the live mix
// runs there); 2 through its rate matcher with the producer on another clock (resampled), one that
// runs 100 ppm fast, so that the matcher's loop corrects ("correctionPpm", the first input's
// correction at the end: +100 once settled). "xRealTime" is how many times faster than the cycle
// plays. BM_DestinationCycle renders into a buffer made for
// each cycle (the engine's allocating call), BM_DestinationCycleInPlace into one buffer kept across
// cycles, as a device cycle does.
#include "audio/MasterChainEngine.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/engine/EffectNode.h"
#include "support/BuiltInEffects.h"
#include "support/Lv2Plugins.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kCycle = 512;
constexpr double kRate = 48000.0;

std::vector<olbrix::MasterChainEngine::Unit> inserts(int count)
{
    static const au::FourCharCode order[]
        = { au::kSubtypeTrim, au::kSubtypeParametricEQ, au::kSubtypeCompressor, au::kSubtypeLimiter,
              au::kSubtypeDelay, au::kSubtypeReverb, au::kSubtypeTremolo, au::kSubtypeTrim };
    std::vector<olbrix::MasterChainEngine::Unit> units;
    for (int i = 0; i < count; ++i)
        if (auto unit = olbrix::test::builtInEffectNode(order[i % 8]))
            units.push_back(unit);
    return units;
}

std::vector<olbrix::MasterChainEngine::Unit> lv2Inserts()
{
    std::vector<olbrix::MasterChainEngine::Unit> units;
    for (const char* uri :
        { olbrix::test::kSwhAmp, olbrix::test::kX42EqStereo, olbrix::test::kX42LimiterStereo })
        if (auto unit = olbrix::test::makeLv2(uri))
            units.push_back(engine::EffectNode::make(unit));
    return units;
}

// How the inputs read their rings (the benchmarks' "matched" argument).
enum class Road { direct = 0, sameClock = 1, otherClock = 2 };
// The clock the offline renders stand for, shared by the producer on the same-clock road.
constexpr std::uint32_t kOutputClock = 7;
// How far the producer on another clock runs fast: it writes a frame more every ~20 cycles.
constexpr double kProducerDriftPpm = 100.0;

void runCycles(benchmark::State& state, int inputs, const std::vector<olbrix::MasterChainEngine::Unit>& units,
    Road road, bool inPlace = false)
{
    olbrix::MasterChainEngine chain(kRate, 2, 32768, 4096, false,
        road == Road::direct ? olbrix::MasterChainEngine::RingReading::direct
                             : olbrix::MasterChainEngine::RingReading::rateMatched);
    std::vector<std::shared_ptr<olbrix::AudioRingBuffer>> rings;
    for (int i = 0; i < inputs; ++i)
        rings.push_back(chain.addInput("in" + std::to_string(i), 0.5f));
    chain.setUnits(units);
    chain.startOffline(kCycle, kOutputClock);
    // Frames the drifting producer owes beyond whole cycles; every ring gets the same blocks.
    double owed = 0;
    std::int64_t frames = kCycle;
    const auto write = [road, &frames](olbrix::AudioRingBuffer& ring, const float* samples) {
        if (road == Road::sameClock)
            ring.write(samples, kCycle, olbrix::BlockTime { 0, 0, kOutputClock });
        else
            ring.write(samples, frames);
    };
    const auto nextCycle = [&] {
        if (road != Road::otherClock)
            return;
        owed += double(kCycle) * kProducerDriftPpm * 1e-6;
        frames = kCycle + std::int64_t(owed);
        owed -= double(frames - kCycle);
    };

    std::vector<float> block((kCycle + 1) * 2);
    for (std::uint32_t i = 0; i <= kCycle; ++i)
        block[2 * i] = block[2 * i + 1] = float(0.25 * std::sin(2.0 * M_PI * 1000.0 * i / kRate));
    // Two blocks ahead, so a direct read never runs short; the matcher settles on its own target.
    for (auto& ring : rings)
        for (int i = 0; i < 2; ++i)
            write(*ring, block.data());
    const auto kept = engine::PCMBuffer::make(*engine::AudioFormat::standard(kRate, 2), kCycle);
    for (auto _ : state) {
        nextCycle();
        for (auto& ring : rings)
            write(*ring, block.data());
        if (inPlace) {
            chain.renderOffline(kCycle, *kept);
            benchmark::DoNotOptimize(kept->floatChannelData()[0][0]);
        } else {
            benchmark::DoNotOptimize(chain.renderOffline(kCycle));
        }
    }
    state.counters["xRealTime"] = benchmark::Counter(
        double(kCycle) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["underruns"] = double(chain.underrunCount());
    state.counters["shortReadFrames"] = double(chain.shortReadFrameCount());
    if (const auto* matcher = chain.matcher("in0"); matcher && road == Road::otherClock)
        state.counters["correctionPpm"] = matcher->correction() * 1e6;
}

Road road(std::int64_t matched)
{
    return Road(std::clamp<std::int64_t>(matched, 0, 2));
}

void destinationCycle(benchmark::State& state, bool inPlace)
{
    const int insertCount = int(state.range(1));
    auto units = inserts(insertCount);
    if (int(units.size()) != insertCount) {
        state.SkipWithError("built-in effects did not load");
        return;
    }
    runCycles(state, int(state.range(0)), units, road(state.range(2)), inPlace);
}

void BM_DestinationCycle(benchmark::State& state)
{
    destinationCycle(state, false);
}

void BM_DestinationCycleInPlace(benchmark::State& state)
{
    destinationCycle(state, true);
}

void BM_DestinationCycleLv2(benchmark::State& state)
{
    auto units = lv2Inserts();
    if (units.size() != 3) {
        state.SkipWithError("swh-lv2 and x42-plugins are not installed");
        return;
    }
    runCycles(state, int(state.range(0)), units, road(state.range(1)));
}

} // namespace

BENCHMARK(BM_DestinationCycle)
    ->ArgsProduct({ { 1, 8, 32 }, { 0, 3, 8 }, { 0, 1, 2 } })
    ->ArgNames({ "inputs", "inserts", "matched" })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DestinationCycleInPlace)
    ->ArgsProduct({ { 1, 8, 32 }, { 0, 3, 8 }, { 0, 1, 2 } })
    ->ArgNames({ "inputs", "inserts", "matched" })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DestinationCycleLv2)
    ->ArgsProduct({ { 8 }, { 0, 1, 2 } })
    ->ArgNames({ "inputs", "matched" })
    ->Unit(benchmark::kMicrosecond);
