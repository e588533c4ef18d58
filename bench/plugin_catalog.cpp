// The installed plug-ins' catalogue as the running application uses it (run it through
// bench/plugin_catalog.sh, under Xvfb with the xcb platform). One measure per run, named by the
// first argument:
//   catalog   the catalogue alone: resident cost of the first read, time of a read with nothing
//             changed, resident growth over 100 reads
//   open      100 openings of the picker sheet and of the Plugins window: time until the list is
//             painted, main-thread stall (median and longest) as it opens and as it closes,
//             resident growth
//   quit      opens the Plugins window and quits after the given milliseconds (third argument);
//             prints "quit" with the steady clock's nanoseconds, for the script to time the exit
//   cycles    adds and removes an installed LV2 plug-in while engaged (count: third argument):
//             resident size, heap in use and threads before and after
// With "--generate N" anywhere, N generated bundles are put before the standard path (LV2_PATH).
#include "app/AppModel.h"
#include "app/chain/MasterChainController.h"
#include "audio/AudioUnitCatalog.h"
#include "audio/DeviceInventory.h"
#include "platform/dispatch/MainPump.h"
#include "platform/world/InstalledPlugins.h"
#include "support/Lv2Population.h"
#include "support/PrivateHome.h"
#include "support/ResidentMemory.h"
#include "ui/shell/MainWindowView.h"
#include "ui/shell/ShellApplication.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/tools/PluginBrowserView.h"
#include "ui/widgets/PluginPickerSheet.h"
#include "ui/widgets/PluginSheetHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <time.h>
#include <vector>

namespace {

using namespace olbrix;

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

int threads()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return 0;
}

// The longest time the main thread did not come back to its event loop, sampled every millisecond:
// as wall time (what a user sees, the machine's load included) and as the main thread's own CPU
// time between two samples (what OLBRIX did in that time, whatever the load).
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.restart());
            const double cpu = cpuMs();
            m_longestCpu = std::max(m_longestCpu, cpu - m_cpuSince);
            m_cpuSince = cpu;
        });
        reset();
        m_timer.start();
    }
    void reset()
    {
        m_since.restart();
        m_longest = 0;
        m_cpuSince = cpuMs();
        m_longestCpu = 0;
    }
    // Counts the stall still running.
    qint64 longest() const { return std::max(m_longest, m_since.elapsed()); }
    double longestCpu() const { return std::max(m_longestCpu, cpuMs() - m_cpuSince); }

private:
    static double cpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    double m_cpuSince = 0;
    double m_longestCpu = 0;
};

struct Figures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double median()
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
    long over(double limit) const
    {
        return std::count_if(values.begin(), values.end(), [limit](double v) { return v > limit; });
    }
};

// A frame at 60 Hz: the most the main thread may be kept from the user.
constexpr double kFrameMs = 16;

int measureCatalog(int count)
{
    const QCoreApplication* app = QCoreApplication::instance();
    Q_UNUSED(app);
    const auto remove = platform::addInstalledPlugins(au::ComponentManager::shared(), {});
    malloc_trim(0);
    const qint64 before = test::residentBytes();
    QElapsedTimer clock;
    clock.start();
    const auto first = AudioUnitCatalog::installedEffects();
    const qint64 firstMs = clock.elapsed();
    const qint64 afterFirst = test::residentBytes();
    malloc_trim(0);
    const qint64 trimmed = test::residentBytes();
    std::printf("first read: %zu effects in %lld ms; resident %.1f -> %.1f MiB (+%.1f MiB; heap trimmed: "
                "+%.1f MiB)\n",
        first.size(), static_cast<long long>(firstMs), mib(before), mib(afterFirst), mib(afterFirst - before),
        mib(trimmed - before));
    Figures times;
    // Measured from a warm read: the first read's pages the heap gave back are taken again once.
    AudioUnitCatalog::installedEffects();
    const qint64 start = test::residentBytes();
    for (int i = 0; i < count; ++i) {
        clock.restart();
        const auto again = AudioUnitCatalog::installedEffects();
        times.add(double(clock.nsecsElapsed()) / 1e6);
        if (again.size() != first.size())
            std::printf("read %d: %zu effects\n", i, again.size());
    }
    const qint64 end = test::residentBytes();
    std::printf("%d reads, nothing changed: median %.2f ms, longest %.2f ms; resident %+.2f MiB\n", count,
        times.median(), times.max(), mib(end - start));
    remove();
    return 0;
}

std::unique_ptr<ShellApplication> startShell()
{
    StartupOptions options;
    options.instanceName.clear();
    options.world = platform::WorldKind::emulated;
    QString failure;
    auto shell = ShellApplication::start(options, &failure);
    if (!shell)
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(failure));
    return shell;
}

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    dispatch::pumpMainUntil([&] { return clock.elapsed() >= milliseconds; });
}

// Counts the paints of one window's widgets: a list is shown once it has been painted.
class PaintCount final : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    void watch(QWidget* window)
    {
        m_window = window;
        m_paints = 0;
    }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_window && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window)
            ++m_paints;
        return false;
    }

private:
    QPointer<QWidget> m_window;
    int m_paints = 0;
};

// One kind of opening: each opening's time until its list is painted and the longest time the
// main thread did not answer, from the call that opens it until a moment after.
struct Openings {
    const char* what;
    Figures shown, stall, busy;
    // From the call that closes it until a moment after: the window under it painted again.
    Figures closeStall, closeBusy;
};

int measureOpenings(ShellApplication& shell, int count)
{
    StallWatch stalls;
    PaintCount paints;
    QElapsedTimer clock;
    // Waits until `listed` holds, then for a paint of `window` after that.
    const auto waitListed = [&](QWidget* window, const std::function<bool()>& listed) {
        dispatch::pumpMainUntil(listed, std::chrono::seconds(60));
        paints.watch(window);
        dispatch::pumpMainUntil([&] { return paints.paints() > 0; }, std::chrono::seconds(10));
        return double(clock.nsecsElapsed()) / 1e6;
    };
    Openings window { "Plugins window", {}, {}, {}, {}, {} };
    Openings picker { "picker sheet", {}, {}, {}, {}, {} };
    const auto closed = [&](Openings& kind, const std::function<void()>& close) {
        stalls.reset();
        close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dispatch::drainMain();
        settle(20);
        kind.closeStall.add(double(stalls.longest()));
        kind.closeBusy.add(stalls.longestCpu());
    };
    const auto openWindow = [&] {
        stalls.reset();
        clock.start();
        shell.openWindow(QStringLiteral("plugins"));
        QWidget* frame = shell.windows().window(QStringLiteral("plugins"));
        auto* browser = qobject_cast<PluginBrowserView*>(frame);
        if (!browser)
            browser = frame->findChild<PluginBrowserView*>();
        window.shown.add(waitListed(frame, [&] {
            return !browser->model().isLoading() && !browser->model().all().empty()
                && browser->contentState() == QStringLiteral("list");
        }));
        settle(50);
        window.stall.add(double(stalls.longest()));
        window.busy.add(stalls.longestCpu());
        closed(window, [&] { frame->close(); });
    };
    auto* host = shell.mainWindow()->findChild<PluginSheetHost*>();
    if (!host) {
        std::fprintf(stderr, "the main window's view has no plug-in picker\n");
        return 1;
    }
    const auto openPicker = [&] {
        stalls.reset();
        clock.start();
        // What an "add effect" button does: the main window's view opens its picker for Main.
        host->open(MasterChainController::mainID);
        PluginPickerSheet* sheet = host->sheet();
        picker.shown.add(waitListed(sheet,
            [&] { return !sheet->isScanning() && !sheet->shown().empty() && sheet->list()->isVisible(); }));
        settle(20);
        picker.stall.add(double(stalls.longest()));
        picker.busy.add(stalls.longestCpu());
        closed(picker, [&] { host->close(); });
    };
    // A user opens a window from the main window, once it is on screen: its first paint is the
    // start's, not the opening's.
    stalls.reset();
    paints.watch(shell.mainWindow());
    dispatch::pumpMainUntil([&] { return paints.paints() > 0; }, std::chrono::seconds(10));
    std::printf("the main window's first paint, part of the start: main thread stalled %lld ms\n",
        static_cast<long long>(stalls.longest()));
    settle(200);
    // The first opening reads what is installed (unless the read at start did); the rest find
    // nothing changed.
    openWindow();
    openPicker();
    std::printf(
        "first opening: window listed in %.0f ms (stall %.0f ms), picker in %.0f ms (stall %.0f ms)\n",
        window.shown.values[0], window.stall.values[0], picker.shown.values[0], picker.stall.values[0]);
    for (Openings* kind : { &window, &picker })
        *kind = { kind->what, {}, {}, {}, {}, {} };
    const auto resident = [&](Openings& kind, const std::function<void()>& opening) {
        settle(1000);
        malloc_trim(0);
        const qint64 before = test::residentBytes();
        for (int i = 0; i < count; ++i)
            opening();
        const qint64 after = test::residentBytes();
        settle(1000);
        malloc_trim(0);
        const qint64 trimmed = test::residentBytes();
        std::printf(
            "%s, %d openings, nothing changed: listed median %.1f ms, longest %.1f ms; main thread "
            "stalled median %.0f ms, longest %.0f ms, over a frame (16 ms) in %ld (its own work: median "
            "%.1f ms, longest %.1f ms); "
            "closing stalled median %.0f ms, longest %.0f ms (its own work: median %.1f ms, longest %.1f "
            "ms); resident %.1f -> %.1f MiB (%+.2f MiB; a second later, heap trimmed: %+.2f MiB)\n",
            kind.what, count, kind.shown.median(), kind.shown.max(), kind.stall.median(), kind.stall.max(),
            kind.stall.over(kFrameMs), kind.busy.median(), kind.busy.max(), kind.closeStall.median(),
            kind.closeStall.max(), kind.closeBusy.median(), kind.closeBusy.max(), mib(before), mib(after),
            mib(after - before), mib(trimmed - before));
    };
    // What the machine's load alone does to the same measure: the main thread with nothing to do.
    Figures idle, idleBusy;
    for (int i = 0; i < std::min(count, 30); ++i) {
        stalls.reset();
        settle(100);
        idle.add(double(stalls.longest()));
        idleBusy.add(stalls.longestCpu());
    }
    std::printf(
        "idle, %d periods of 100 ms: main thread stalled median %.0f ms, longest %.0f ms (its own work: "
        "median %.1f ms, longest %.1f ms)\n",
        int(idle.values.size()), idle.median(), idle.max(), idleBusy.median(), idleBusy.max());
    resident(picker, openPicker);
    resident(window, openWindow);
    return 0;
}

int measureCycles(ShellApplication& shell, int count)
{
    MasterChainController& mix = shell.model().chain();
    dispatch::pumpMainUntil([&] { return !shell.model().deviceInventory().devices().isEmpty(); });
    const auto effects = AudioUnitCatalog::installedEffects();
    const auto eq = std::find_if(effects.begin(), effects.end(), [](const AudioUnitDescriptor& d) {
        return d.id == QStringLiteral("http://gareus.org/oss/lv2/fil4#stereo");
    });
    if (eq == effects.end()) {
        std::fprintf(stderr, "x42-eq is not installed\n");
        return 1;
    }
    mix.engage();
    dispatch::pumpMainUntil([&] { return mix.isEngaged(); }, std::chrono::seconds(5));
    const auto cycle = [&] {
        mix.addPlugin(*eq, MasterChainController::mainID);
        dispatch::pumpMainUntil([&] { return !mix.isBusy(); });
        const auto main = mix.destination(MasterChainController::mainID);
        if (!main || main->chain.slotList().empty()) {
            std::fprintf(stderr, "the EQ did not load\n");
            std::exit(1);
        }
        mix.removeSlot(main->chain.slotList().back().id, MasterChainController::mainID);
        dispatch::pumpMainUntil([&] { return !mix.isBusy(); });
        dispatch::drainMain();
    };
    for (int i = 0; i < 20; ++i)
        cycle();
    settle(1500);
    malloc_trim(0);
    const qint64 before = test::residentBytes();
    const auto heapBefore = qint64(mallinfo2().uordblks);
    const int threadsBefore = threads();
    for (int i = 0; i < count; ++i) {
        cycle();
        if ((i + 1) % (count / 4 > 0 ? count / 4 : 1) == 0)
            std::printf("  after %d: heap %+lld B, threads %d\n", i + 1,
                static_cast<long long>(qint64(mallinfo2().uordblks) - heapBefore), threads());
    }
    // Each load's time-out holds its closure until it passes.
    settle(int(MasterChainController::kPluginLoadTimeoutSeconds * 1000) + 1500);
    malloc_trim(0);
    const qint64 after = test::residentBytes();
    const auto heapAfter = qint64(mallinfo2().uordblks);
    std::printf(
        "%d add/remove cycles engaged: resident %.1f -> %.1f MiB (%+.0f B a cycle), heap in use %+.0f B a "
        "cycle, threads %d -> %d\n",
        count, mib(before), mib(after), double(after - before) / count,
        double(heapAfter - heapBefore) / count, threadsBefore, threads());
    mix.disengage();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("OLBRIX_LOG_QUIET", "1");
    olbrix::test::useHome(home);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    QTemporaryDir population;
    bool generated = false;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "--generate")
            continue;
        const int count = std::stoi(arguments[i + 1]);
        generated = true;
        test::writePopulation(
            population.path().toStdString(), count, "/usr/lib/lv2/amp-swh.lv2/plugin-linux.so");
        const QByteArray standard = qgetenv("LV2_PATH").isEmpty()
            ? QByteArray(QFile::encodeName(home.path()) + "/.lv2:/usr/local/lib/lv2:/usr/lib/lv2")
            : qgetenv("LV2_PATH");
        qputenv("LV2_PATH", QFile::encodeName(population.path()) + ":" + standard);
        arguments.erase(arguments.begin() + std::ptrdiff_t(i), arguments.begin() + std::ptrdiff_t(i) + 2);
        break;
    }
    const std::string mode = arguments.empty() ? "catalog" : arguments[0];
    if (mode == "quit" && generated) {
        // Removing thousands of bundles is the bench's own teardown, not the application's: the
        // script removes them after the exit is timed.
        population.setAutoRemove(false);
        std::printf("population %s\n", qPrintable(population.path()));
    }
    const int count = arguments.size() > 1 ? std::stoi(arguments[1]) : 100;

    if (mode == "catalog") {
        QCoreApplication app(argc, argv);
        return measureCatalog(count);
    }
    QApplication app(argc, argv);
    auto shell = startShell();
    if (!shell)
        return 1;
    if (mode == "open")
        return measureOpenings(*shell, count);
    if (mode == "cycles")
        return measureCycles(*shell, count);
    if (mode == "quit") {
        shell->openWindow(QStringLiteral("plugins"));
        QTimer::singleShot(count, [] {
            std::printf("quit %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                                           .count()));
            std::fflush(stdout);
            QApplication::quit();
        });
        const int code = QApplication::exec();
        shell.reset();
        return code;
    }
    std::fprintf(stderr, "unknown measure %s\n", mode.c_str());
    return 1;
}
