// The piano roll's time line over a three-day journal: one repaint of the visible range, and a
// whole reload of the journal file, at the slider's two ends.
#include "core/BusEventPark.h"
#include "ui/tools/PianoRollTimeline.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_pianoroll";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// One event every `everySeconds` over three days, spread over the 16 lanes and the three kinds.
std::shared_ptr<const std::vector<olbrix::BusEventRecord>> threeDays(double everySeconds)
{
    const QDateTime start(QDate(2026, 5, 6), QTime(0, 0), QTimeZone::utc());
    auto records = std::make_shared<std::vector<olbrix::BusEventRecord>>();
    const auto count = static_cast<int>(3 * 86400 / everySeconds);
    for (int i = 0; i <= count; ++i) {
        const auto kind = static_cast<olbrix::BusEvent::Kind>(i % 3);
        records->push_back({ start.addMSecs(static_cast<qint64>(i * everySeconds * 1000)),
            olbrix::BusEvent { { olbrix::MasterBank::studio, 1 + i % 16 }, kind, 60, 100 } });
    }
    return records;
}

void BM_TimelineRepaint(benchmark::State& state)
{
    application();
    const double zoom = static_cast<double>(state.range(0));
    olbrix::PianoRollTimeline timeline;
    timeline.resize(900, 300);
    timeline.setRecords(threeDays(1.0));
    timeline.setPixelsPerSecond(zoom);
    QScrollBar* bar = timeline.horizontalScrollBar();
    QImage image(timeline.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // A different place every time, so nothing is cached between repaints.
        bar->setValue(static_cast<int>((static_cast<qint64>(step++) * 7919 * 900) % (bar->maximum() + 1)));
        timeline.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["events"] = static_cast<double>(3 * 86400 + 1);
    state.counters["canvas_px"] = timeline.canvasWidth();
}
BENCHMARK(BM_TimelineRepaint)->Arg(120)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_TimelineSetRecords(benchmark::State& state)
{
    application();
    olbrix::PianoRollTimeline timeline;
    const auto records = threeDays(1.0);
    for (auto _ : state)
        timeline.setRecords(records);
}
BENCHMARK(BM_TimelineSetRecords)->Unit(benchmark::kMillisecond);

void BM_JournalReload(benchmark::State& state)
{
    QTemporaryDir dir;
    const olbrix::BusEventPark park(dir.filePath(QStringLiteral("midi_journal.jsonl")));
    const auto records = threeDays(10.0);
    for (const olbrix::BusEventRecord& r : *records)
        park.appendRecord(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(park.loadRecords().entries.size());
}
BENCHMARK(BM_JournalReload)->Unit(benchmark::kMillisecond);

} // namespace
