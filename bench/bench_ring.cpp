// Ring throughput: 512-frame stereo blocks from a producer thread to a consumer thread, beside
// boost's SPSC queue moving the same blocks and a single-thread memcpy of the same bytes.
// Compare the bytes_per_second of the three cases from one run.

#include "audio/AudioRingBuffer.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kChannels = 2;
constexpr int64_t kBlockFrames = 512;
constexpr size_t kBlockSamples = kBlockFrames * kChannels;
constexpr int64_t kBlocksPerIteration = 4096; // 8 MiB, so that starting the consumer thread weighs little
constexpr int64_t kRingFrames = 32768; // a mix edge's ring
constexpr int64_t kBytesPerIteration = kBlocksPerIteration * kBlockSamples * sizeof(float);

// Consumer thread: pulls whole blocks until it has seen `blocks` of them.
template <typename Pop> void consume(int64_t blocks, Pop pop)
{
    std::vector<float> out(kBlockSamples);
    int64_t samplesLeft = blocks * static_cast<int64_t>(kBlockSamples);
    while (samplesLeft > 0) {
        const auto got = pop(out.data());
        if (got == 0)
            std::this_thread::yield();
        samplesLeft -= got;
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_AudioRingBuffer_Spsc512Stereo(benchmark::State& state)
{
    olbrix::AudioRingBuffer ring(kRingFrames, kChannels);
    std::vector<float> block(kBlockSamples, 0.25f);
    for (auto _ : state) {
        std::thread consumer([&] {
            consume(
                kBlocksPerIteration, [&](float* out) { return ring.read(out, kBlockFrames) * kChannels; });
        });
        for (int64_t b = 0; b < kBlocksPerIteration; ++b) {
            int64_t sent = 0;
            while (sent < kBlockFrames) {
                const auto n = ring.write(block.data() + sent * kChannels, kBlockFrames - sent);
                if (n == 0)
                    std::this_thread::yield();
                sent += n;
            }
        }
        consumer.join();
    }
    state.SetBytesProcessed(state.iterations() * kBytesPerIteration);
}
BENCHMARK(BM_AudioRingBuffer_Spsc512Stereo)->UseRealTime();

void BM_SpscQueue_Boost512Stereo(benchmark::State& state)
{
    boost::lockfree::spsc_queue<float> queue(kRingFrames * kChannels);
    std::vector<float> block(kBlockSamples, 0.25f);
    for (auto _ : state) {
        std::thread consumer([&] {
            consume(kBlocksPerIteration,
                [&](float* out) { return static_cast<int64_t>(queue.pop(out, kBlockSamples)); });
        });
        for (int64_t b = 0; b < kBlocksPerIteration; ++b) {
            size_t sent = 0;
            while (sent < kBlockSamples) {
                const auto n = queue.push(block.data() + sent, kBlockSamples - sent);
                if (n == 0)
                    std::this_thread::yield();
                sent += n;
            }
        }
        consumer.join();
    }
    state.SetBytesProcessed(state.iterations() * kBytesPerIteration);
}
BENCHMARK(BM_SpscQueue_Boost512Stereo)->UseRealTime();

// The floor: the same bytes copied block by block into a ring-sized buffer on one thread.
void BM_Memcpy_SingleThread512Stereo(benchmark::State& state)
{
    std::vector<float> block(kBlockSamples, 0.25f);
    std::vector<float> storage(kRingFrames * kChannels);
    for (auto _ : state) {
        size_t at = 0;
        for (int64_t b = 0; b < kBlocksPerIteration; ++b) {
            std::memcpy(storage.data() + at, block.data(), kBlockSamples * sizeof(float));
            at = (at + kBlockSamples) % storage.size();
        }
        benchmark::DoNotOptimize(storage.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytesPerIteration);
}
BENCHMARK(BM_Memcpy_SingleThread512Stereo)->UseRealTime();

} // namespace
