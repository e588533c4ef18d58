// The installed plug-ins' catalogue as the running application uses it (run it through
// bench/plugin_catalog.sh, under Xvfb with the xcb platform). One measure per run, named by the
// first argument:
//   catalog   the catalogue alone: resident cost of the first read, time of a read with nothing
//             changed, resident growth over 100 reads
//   open      100 openings of the Plugins window and of the picker's catalogue: time until the list
//             is shown, longest main-thread stall, resident growth
//   quit      opens the Plugins window and quits after the given milliseconds (third argument);
//             prints "quit" with the steady clock's nanoseconds, for the script to time the exit
//   cycles    adds and removes an installed LV2 plug-in while engaged (count: third argument):
//             resident size, heap in use and threads before and after
// With "--generate N" anywhere, N generated bundles are put before the standard path (LV2_PATH).
#include "app/AppModel.h"
#include "app/chain/MasterChainController.h"
#include "app/view/CatalogModelPicker.h"
#include "audio/AudioUnitCatalog.h"
#include "audio/DeviceInventory.h"
#include "platform/dispatch/MainPump.h"
#include "platform/world/InstalledPlugins.h"
#include "support/Lv2Population.h"
#include "support/PrivateHome.h"
#include "support/ResidentMemory.h"
#include "ui/shell/ShellApplication.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/tools/PluginBrowserView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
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

// The longest time the main thread did not come back to its event loop, sampled every millisecond.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(
            &m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_timer.start();
    }
    void reset()
    {
        m_since.restart();
        m_longest = 0;
    }
    // Counts the stall still running.
    qint64 longest() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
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
};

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

int measureOpenings(ShellApplication& shell, int count)
{
    StallWatch stalls;
    Figures windowShown, windowStall, pickerShown, pickerStall;
    QElapsedTimer clock;
    const auto openWindow = [&] {
        stalls.reset();
        clock.start();
        shell.openWindow(QStringLiteral("plugins"));
        QWidget* window = shell.windows().window(QStringLiteral("plugins"));
        auto* browser = qobject_cast<PluginBrowserView*>(window);
        if (!browser)
            browser = window->findChild<PluginBrowserView*>();
        dispatch::pumpMainUntil(
            [&] { return !browser->model().isLoading() && !browser->model().all().empty(); },
            std::chrono::seconds(60));
        windowShown.add(double(clock.nsecsElapsed()) / 1e6);
        settle(50);
        windowStall.add(double(stalls.longest()));
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dispatch::drainMain();
    };
    const auto openPicker = [&] {
        stalls.reset();
        clock.start();
        {
            // What the picker sheet asks at each presentation.
            CatalogModelPicker picker;
            picker.load();
            dispatch::pumpMainUntil(
                [&] { return !picker.isLoading() && !picker.all().empty(); }, std::chrono::seconds(60));
            pickerShown.add(double(clock.nsecsElapsed()) / 1e6);
        }
        settle(20);
        pickerStall.add(double(stalls.longest()));
    };
    // The first opening reads what is installed; the rest find nothing changed.
    openWindow();
    openPicker();
    std::printf(
        "first opening: window listed in %.0f ms (stall %.0f ms), picker in %.0f ms (stall %.0f ms)\n",
        windowShown.values[0], windowStall.values[0], pickerShown.values[0], pickerStall.values[0]);
    windowShown = {};
    windowStall = {};
    pickerShown = {};
    pickerStall = {};
    // Each kind on its own: the picker asks the catalogue only; the window also makes its rows.
    const auto resident = [&](const char* what, const std::function<void()>& opening) {
        malloc_trim(0);
        const qint64 before = test::residentBytes();
        for (int i = 0; i < count; ++i)
            opening();
        const qint64 after = test::residentBytes();
        settle(1000);
        malloc_trim(0);
        const qint64 trimmed = test::residentBytes();
        std::printf("  %d openings of the %s: resident %.1f -> %.1f MiB (%+.2f MiB; trimmed after a second: "
                    "%+.2f MiB)\n",
            count, what, mib(before), mib(after), mib(after - before), mib(trimmed - before));
    };
    resident("picker", openPicker);
    resident("window", openWindow);
    std::printf(
        "%d openings of each: window listed median %.1f ms, longest %.1f ms; stall median %.0f, longest "
        "%.0f ms\n",
        count, windowShown.median(), windowShown.max(), windowStall.median(), windowStall.max());
    std::printf("  picker listed median %.1f ms, longest %.1f ms; stall median %.0f, longest %.0f ms\n",
        pickerShown.median(), pickerShown.max(), pickerStall.median(), pickerStall.max());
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
