// Cost of one destination render cycle: 512 frames at 48 kHz through N inputs and M built-in
// inserts, rendered offline, each input read directly or through its rate matcher (as the mix's
// edges are). A producer writes one 512-frame block into every ring per cycle. "xRealTime" is how
// many times faster than the cycle plays.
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

void BM_DestinationCycle(benchmark::State& state)
{
    const int inputs = int(state.range(0));
    const int insertCount = int(state.range(1));
    const auto reading = state.range(2) != 0 ? olbrix::MasterChainEngine::RingReading::rateMatched
                                             : olbrix::MasterChainEngine::RingReading::direct;
    olbrix::MasterChainEngine chain(kRate, 2, 32768, 4096, false, reading);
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
    // Two blocks ahead, so a direct read never runs short; the matcher settles on its own target.
    for (auto& ring : rings)
        for (int i = 0; i < 2; ++i)
            ring->write(block.data(), kCycle);
    for (auto _ : state) {
        for (auto& ring : rings)
            ring->write(block.data(), kCycle);
        benchmark::DoNotOptimize(chain.renderOffline(kCycle));
    }
    state.counters["xRealTime"] = benchmark::Counter(
        double(kCycle) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["underruns"] = double(chain.underrunCount());
    state.counters["shortReadFrames"] = double(chain.shortReadFrameCount());
}

} // namespace

BENCHMARK(BM_DestinationCycle)
    ->ArgsProduct({ { 1, 8, 32 }, { 0, 3, 8 }, { 0, 1 } })
    ->ArgNames({ "inputs", "inserts", "matched" })
    ->Unit(benchmark::kMicrosecond);
