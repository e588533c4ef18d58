// The piano roll's time line over a three-day journal: one repaint of the visible range, and a
// whole reload of the journal file, at the slider's two ends. And the window following a
// 1,000,000-line journal while a controller floods it: the main thread's longest stall. And
// closing the window while it reads a long journal, and what each opening keeps.
#include "core/BusEventPark.h"
#include "core/JsonWriter.h"
#include "support/ResidentMemory.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/tools/PianoRollTimeline.h"
#include "ui/tools/PianoRollView.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_pianoroll";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: torn down among the other statics at exit, after windows were shown, it
    // crashed in Qt's input device teardown.
    static auto* const app = new QApplication(argc, argv);
    return *app;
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

// The newest end of a journal a controller floods with 10,000 events a second, in view at the
// initial zoom: what a repaint costs when "Follow" is on and the view is scrolled to the end
// (every follow read repaints). Every event in view is drawn.
void BM_TimelineRepaintFloodInView(benchmark::State& state)
{
    application();
    const QDateTime start(QDate(2026, 5, 6), QTime(0, 0), QTimeZone::utc());
    std::vector<olbrix::BusEventRecord> records;
    const int count = 1000000;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records.push_back({ start.addMSecs(i / 10),
            olbrix::BusEvent { { olbrix::MasterBank::studio, 1 + i % 16 }, olbrix::BusEvent::Kind::cc, 7,
                static_cast<std::uint8_t>(i % 128) } });
    olbrix::PianoRollTimeline timeline;
    timeline.resize(900, 300);
    timeline.setIndex(olbrix::PianoRollIndex::of(std::move(records)));
    QScrollBar* bar = timeline.horizontalScrollBar();
    bar->setValue(bar->maximum());
    QImage image(timeline.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        timeline.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["events_in_view"] = static_cast<double>(timeline.lastPaintedEvents());
}
BENCHMARK(BM_TimelineRepaintFloodInView)->Unit(benchmark::kMillisecond);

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

// CPU time of the calling thread: what it worked, apart from waiting for a processor.
qint64 mainThreadCpuNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A 1 ms timer on the main thread: the longest time between two beats (how long the event loop
// was kept from running) and, of that, the longest time the main thread worked (its own CPU
// time: on a loaded machine the wall-clock gaps also hold the time it waited for a processor).
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_clock.start();
        m_lastCpu = mainThreadCpuNanoseconds();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longestStallMs() const { return static_cast<double>(m_longest) / 1e6; }
    double longestBusyMs() const { return static_cast<double>(m_longestBusy) / 1e6; }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        const qint64 cpu = mainThreadCpuNanoseconds();
        m_longestBusy = std::max(m_longestBusy, cpu - m_lastCpu);
        m_lastCpu = cpu;
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestBusy = 0;
};

// Writes `lines` journal lines of events 100 ms apart from `start` to `path`, in large pieces.
void writeJournal(const QString& path, qint64 lines, const QDateTime& start)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray chunk;
    for (qint64 i = 0; i < lines; ++i) {
        const olbrix::BusEventRecord r { start.addMSecs(i * 100),
            olbrix::BusEvent { { olbrix::MasterBank::studio, 1 + i % 16 },
                static_cast<olbrix::BusEvent::Kind>(i % 3), 60, 100 } };
        chunk += olbrix::JsonWriter::compact(r.toJson()) + '\n';
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
}

// The start of `lines` events 100 ms apart that end now.
QDateTime endingNow(qint64 lines)
{
    return QDateTime::currentDateTimeUtc().addMSecs(-lines * 100);
}

// A 1,000,000-line journal (written directly, as a journal from before the size bound could be),
// the window opened on it with "Follow" on, while a writer appends 10,000 events a second for
// five seconds. A heartbeat measures the main thread's longest stall (`longest_stall_ms`:
// opening, the first read, every follow read and every repaint included) and its longest work
// between two beats (`longest_busy_ms`).
// The program is no running application: the first window a process shows pays Qt's one-time
// set-up (platform window, styles, font engines and glyphs), whatever it shows; in OLBRIX the
// main window and earlier openings have paid it. So a piano roll on an empty journal opens and
// closes first; what that first opening stalled is `first_window_stall_ms` (and
// `first_window_busy_ms`), for the record.
void BM_FollowLongestMainThreadStall(benchmark::State& state)
{
    application();
    const auto lines = state.range(0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("midi_journal.jsonl"));
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3 * 86400);
    writeJournal(path, lines, start);

    Heartbeat first;
    {
        olbrix::PianoRollView view(dir.filePath(QStringLiteral("empty_journal.jsonl")));
        view.resize(900, 560);
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            first.start();
            view.show();
        });
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        first.stop();
    }

    for (auto _ : state) {
        olbrix::PianoRollView view(path);
        view.resize(900, 560);
        Heartbeat heartbeat;
        std::atomic<bool> writing { false };
        std::atomic<bool> done { false };
        std::thread writer([&] {
            while (!writing && !done)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const olbrix::BusEventPark park(path, olbrix::BusEventPark::kMaximumReadBytes);
            const auto begun = std::chrono::steady_clock::now();
            qint64 written = 0;
            while (!done && std::chrono::steady_clock::now() - begun < std::chrono::seconds(5)) {
                // 100 events every 10 ms.
                for (int k = 0; k < 100; ++k, ++written)
                    park.appendRecord({ QDateTime::currentDateTimeUtc(),
                        olbrix::BusEvent { { olbrix::MasterBank::studio, 1 }, olbrix::BusEvent::Kind::cc, 7,
                            static_cast<std::uint8_t>(written % 128) } });
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            heartbeat.start();
            view.show();
        });
        // Once the whole journal shows, "Follow" goes on and the flood begins.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!writing && std::int64_t(view.records().size()) >= lines) {
                view.followBox()->click();
                writing = true;
                QTimer::singleShot(6500, &loop, &QEventLoop::quit);
            }
        });
        poll.start(5);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        heartbeat.stop();
        done = true;
        writer.join();
        state.counters["longest_stall_ms"] = heartbeat.longestStallMs();
        state.counters["longest_busy_ms"] = heartbeat.longestBusyMs();
        state.counters["events_shown"] = static_cast<double>(view.records().size());
    }
    state.counters["first_window_stall_ms"] = first.longestStallMs();
    state.counters["first_window_busy_ms"] = first.longestBusyMs();
}
BENCHMARK(BM_FollowLongestMainThreadStall)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// `lines` lines that are JSON but no record ("{}").
void writeUnreadableJournal(const QString& path, qint64 lines)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const QByteArray chunk = QByteArray("{}\n").repeated(1 << 18);
    for (qint64 done = 0; done < lines; done += 1 << 18)
        file.write(chunk.left(static_cast<qsizetype>(std::min<qint64>(1 << 18, lines - done) * 3)));
}

// Closing the window while it still reads: the journal at the size its two files keep (600,000
// events in each, the rotated file first) or 10,000,000 unreadable lines. The window opens (an
// empty one has paid Qt's one-time set-up first), reads for two seconds, then closes and is
// destroyed, as on closing it or quitting. `close_ms` is how long the close kept the main thread;
// `stall_from_close_ms` the heartbeat's longest gap from the close to 300 ms after it, and
// `longest_stall_ms` from opening on (the opening's own stall included).
void BM_CloseWhileReading(benchmark::State& state)
{
    application();
    const bool unreadable = state.range(0) == 1;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("midi_journal.jsonl"));
    if (unreadable) {
        writeUnreadableJournal(path, 10000000);
    } else {
        writeJournal(olbrix::BusEventPark::rotatedPath(path), 600000, endingNow(600000));
        writeJournal(path, 600000, endingNow(600000));
    }
    {
        olbrix::PianoRollView first(dir.filePath(QStringLiteral("empty_journal.jsonl")));
        first.resize(900, 560);
        QEventLoop loop;
        QTimer::singleShot(0, [&] { first.show(); });
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    }
    for (auto _ : state) {
        auto view = std::make_unique<olbrix::PianoRollView>(path);
        view->resize(900, 560);
        Heartbeat heartbeat;
        Heartbeat fromClose;
        double closeMs = 0;
        bool wasReading = false;
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            heartbeat.start();
            view->show();
        });
        QTimer::singleShot(2000, [&] {
            wasReading = view->isReading();
            fromClose.start();
            QElapsedTimer clock;
            clock.start();
            view->close();
            view.reset();
            closeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
        });
        loop.exec();
        heartbeat.stop();
        fromClose.stop();
        state.counters["close_ms"] = closeMs;
        state.counters["stall_from_close_ms"] = fromClose.longestStallMs();
        state.counters["longest_stall_ms"] = heartbeat.longestStallMs();
        state.counters["was_reading"] = wasReading ? 1 : 0;
    }
}
BENCHMARK(BM_CloseWhileReading)
    ->ArgName("unreadable")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Opening and closing the window `range(0)` times over a journal of 100 events, each time until
// its read has come in: what resident memory grows by per opening, after 50 openings to warm up.
void BM_OpenCloseResidentGrowth(benchmark::State& state)
{
    application();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("midi_journal.jsonl"));
    writeJournal(path, 100, endingNow(100));
    // Through the window registry, as the application opens it.
    const QString id = QStringLiteral("pianoroll");
    olbrix::WindowRegistry windows;
    windows.setFactory(id, [&] { return new olbrix::PianoRollView(path); });
    const auto cycle = [&] {
        windows.open(id);
        auto* view = qobject_cast<olbrix::PianoRollView*>(windows.window(id));
        QElapsedTimer clock;
        clock.start();
        while (view->isReading() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 50; ++i)
        cycle();
    const qint64 before = olbrix::test::residentBytes();
    const auto openings = state.range(0);
    for (auto _ : state) {
        for (qint64 i = 0; i < openings; ++i)
            cycle();
    }
    const qint64 after = olbrix::test::residentBytes();
    state.counters["resident_mb_after"] = static_cast<double>(after) / 1e6;
    state.counters["bytes_per_opening"] = static_cast<double>(after - before) / static_cast<double>(openings);
}
BENCHMARK(BM_OpenCloseResidentGrowth)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
