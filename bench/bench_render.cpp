// Cost of one destination render cycle: 512 frames at 48 kHz through N inputs and M built-in
// inserts, rendered offline. "xRealTime" is how many times faster than the cycle plays.
#include "audio/MasterChainEngine.h"
#include "platform/au/BuiltInEffects.h"
#include "support/BuiltInEffects.h"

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

void refill(std::vector<std::shared_ptr<olbrix::AudioRingBuffer>>& rings, const std::vector<float>& block)
{
    for (auto& ring : rings)
        while (ring->capacityFrames() - ring->fillLevelFrames() >= kCycle)
            ring->write(block.data(), kCycle);
}

void BM_DestinationCycle(benchmark::State& state)
{
    const int inputs = int(state.range(0));
    const int insertCount = int(state.range(1));
    olbrix::MasterChainEngine chain(kRate, 2, 32768, 4096, false);
    std::vector<std::shared_ptr<olbrix::AudioRingBuffer>> rings;
    for (int i = 0; i < inputs; ++i)
        rings.push_back(chain.addInput("in" + std::to_string(i), 0.5f));
    auto units = inserts(insertCount);
    if (int(units.size()) != insertCount) {
        state.SkipWithError("built-in effects did not load");
        return;
    }
    chain.setUnits(units);
    chain.startOffline(kCycle);

    std::vector<float> block(kCycle * 2);
    for (std::uint32_t i = 0; i < kCycle; ++i)
        block[2 * i] = block[2 * i + 1] = float(0.25 * std::sin(2.0 * M_PI * 1000.0 * i / kRate));
    refill(rings, block);
    std::int64_t cycles = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chain.renderOffline(kCycle));
        if (++cycles % 60 == 0) {
            state.PauseTiming();
            refill(rings, block);
            state.ResumeTiming();
        }
    }
    state.counters["xRealTime"] = benchmark::Counter(
        double(kCycle) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["underruns"] = double(chain.underrunCount());
}

} // namespace

BENCHMARK(BM_DestinationCycle)
    ->ArgsProduct({ { 1, 8, 32 }, { 0, 3, 8 } })
    ->ArgNames({ "inputs", "inserts" })
    ->Unit(benchmark::kMicrosecond);
