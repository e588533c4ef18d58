// Recording cost: how fast each file format takes the recorder's 4096-frame stereo blocks (items
// are frames; a rate far above 48000 frames/s leaves the writer queue idle most of the time), and
// one bench-engine render cycle of 512 frames through the gate.

#include "audio/AudioRingBuffer.h"
#include "audio/CaptureFileFormat.h"
#include "audio/ProbeRenderContext.h"
#include "audio/ToneGenerator.h"
#include "platform/engine/AudioBufferList.h"
#include "platform/engine/AudioFile.h"
#include "platform/engine/PCMBuffer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_AudioFile_Write4096Stereo(benchmark::State& state)
{
    const olbrix::CaptureFileFormat format = olbrix::CaptureFileFormat::allCases()[state.range(0)];
    state.SetLabel(format.displayName().toStdString());
    QTemporaryDir dir;
    const auto processing = engine::AudioFormat::make(engine::CommonFormat::Float32, 48000.0, 2, true);
    auto buffer = engine::PCMBuffer::make(*processing, 4096);
    olbrix::ToneGenerator tone(1000.0, 0.4f, 48000.0);
    tone.render(4096, 2, buffer->floatChannelData()[0]);
    buffer->setFrameLength(4096);
    engine::AudioFile file(dir.filePath(QStringLiteral("bench.") + format.fileExtension()).toStdString(),
        format.settings(48000.0, 2), engine::CommonFormat::Float32, true);
    for (auto _ : state)
        file.write(*buffer);
    file.close();
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_AudioFile_Write4096Stereo)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_ProbeRender512(benchmark::State& state)
{
    auto ring = std::make_shared<olbrix::AudioRingBuffer>(16384, 2);
    olbrix::ProbeRenderContext context(ring, 4096, 384);
    std::vector<float> block(512 * 2, 0.25f), left(512), right(512);
    engine::AudioBuffer buffers[2] = { { 1, 512 * 4, left.data() }, { 1, 512 * 4, right.data() } };
    engine::AudioBufferList list { 2, buffers };
    bool open = true;
    for (auto _ : state) {
        ring->write(block.data(), 512);
        context.setGateTarget(open ? 1.0f : 0.0f);
        open = !open;
        context.render(512, 2, list);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_ProbeRender512);

} // namespace
