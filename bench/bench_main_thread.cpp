// The main thread's longest stall over ordinary actions in the running application (the shell on
// the emulated world): opening the Plugins window, loading a plug-in (the built-in Trim, and an
// LV2 equaliser when one is installed), engaging and disengaging the mix, and recalling a preset.
// A 5 ms timer beats on the main thread; `worst_stall_ms` is the longest time between two beats
// while the action and what it posts run, over every iteration (`median_stall_ms`: the median of
// each iteration's longest), from the action until 150 ms after it is done. The first of each is run once
// before, unmeasured: it pays Qt's and the process's one-time set-up, which a running application has paid.
// The plug-in picker is measured over the installed plug-ins (`/installed`) and over a catalogue of
// 1,000 (`/1000`, copies of the built-in Trim under other names): opening it until its list shows,
// typing one letter in its search, and choosing a plug-in until it is loaded.
#include "app/AppModel.h"
#include "app/chain/MasterChainController.h"
#include "app/view/CatalogModelPicker.h"
#include "audio/AudioUnitCatalog.h"
#include "audio/DeviceInventory.h"
#include "platform/au/ComponentManager.h"
#include "platform/dispatch/MainPump.h"
#include "platform/world/InstalledPlugins.h"
#include "platform/world/World.h"
#include "support/MixWorld.h"
#include "support/ResidentMemory.h"
#include "ui/shell/MainWindowView.h"
#include "ui/shell/ShellApplication.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/tools/PluginBrowserView.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace olbrix;

// Fresh user folders, so that the presets and settings written are the bench's own.
QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_main_thread";
    static char* argv[] = { name, nullptr };
    static const bool prepared = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("OLBRIX_LOG_QUIET", "1");
        qputenv("HOME", QFile::encodeName(home().path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home().filePath(QStringLiteral(".config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home().filePath(QStringLiteral(".local/share"))));
        qputenv("XDG_MUSIC_DIR", QFile::encodeName(home().filePath(QStringLiteral("Music"))));
        return true;
    }();
    (void)prepared;
    static auto* const app = new QApplication(argc, argv);
    return *app;
}

// The running application over the mix world, made once for the whole program.
struct Running {
    Running()
    {
        application();
        // The installed LV2 plug-ins, as the application's own worlds list them.
        removeInstalled
            = platform::addInstalledPlugins(au::ComponentManager::shared(), platform::WorldOptions {});
        StartupOptions options;
        options.instanceName.clear();
        options.openWorld = [](const platform::WorldOptions&) { return platform::World::installed(); };
        options.useTray = false;
        shell = ShellApplication::start(options);
        dispatch::pumpMainUntil([this] { return shell->model().deviceInventory().devices().size() == 4; });
        effects = AudioUnitCatalog::installedEffects();
    }

    MasterChainController& chain() { return shell->model().chain(); }

    std::optional<AudioUnitDescriptor> effect(
        const std::function<bool(const AudioUnitDescriptor&)>& which) const
    {
        const auto it = std::find_if(effects.begin(), effects.end(), which);
        return it == effects.end() ? std::nullopt : std::optional(*it);
    }

    test::MixWorld world;
    std::function<void()> removeInstalled;
    std::unique_ptr<ShellApplication> shell;
    std::vector<AudioUnitDescriptor> effects;
};

// Ended by `main` while the application and Qt's own globals still stand.
std::unique_ptr<Running>& runningSlot()
{
    static std::unique_ptr<Running> instance;
    return instance;
}

Running& running()
{
    if (!runningSlot())
        runningSlot() = std::make_unique<Running>();
    return *runningSlot();
}

// The longest time between two beats of a 5 ms timer on the main thread.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stop()
    {
        beat();
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Lets the event loop run for `milliseconds`, so that what an action posted runs and a late stall
// is seen.
void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    dispatch::pumpMainUntil([&] { return clock.elapsed() >= milliseconds; });
}

// Runs `action` (and `until` it is done, then 150 ms more) under the heartbeat, once unmeasured;
// `prepare` runs before each, unmeasured.
void measure(
    benchmark::State& state, const std::function<void()>& action, const std::function<bool()>& until,
    const std::function<void()>& undo, const std::function<void()>& prepare = [] {})
{
    Heartbeat heartbeat;
    const auto once = [&] {
        prepare();
        settle(50);
        heartbeat.start();
        action();
        dispatch::pumpMainUntil(until);
        settle(150);
        const double stall = heartbeat.stop();
        undo();
        settle(50);
        return stall;
    };
    once();
    std::vector<double> stalls;
    for (auto _ : state)
        stalls.push_back(once());
    std::sort(stalls.begin(), stalls.end());
    state.counters["worst_stall_ms"] = stalls.empty() ? 0 : stalls.back();
    state.counters["median_stall_ms"] = stalls.empty() ? 0 : stalls[stalls.size() / 2];
}

void BM_PluginsWindowOpen(benchmark::State& state)
{
    Running& app = running();
    // Until its scan has ended; what follows it (the rows) runs in the 100 ms after.
    measure(
        state, [&] { app.shell->openWindow(QStringLiteral("plugins")); },
        [&] {
            const auto* view
                = qobject_cast<PluginBrowserView*>(app.shell->windows().window(QStringLiteral("plugins")));
            return view && !const_cast<PluginBrowserView*>(view)->model().isLoading();
        },
        [&] {
            if (QWidget* window = app.shell->windows().window(QStringLiteral("plugins")))
                window->close();
        });
}
BENCHMARK(BM_PluginsWindowOpen)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void loadAndRemove(benchmark::State& state, const std::optional<AudioUnitDescriptor>& effect)
{
    Running& app = running();
    if (!effect) {
        state.SkipWithError("effect not installed");
        return;
    }
    measure(
        state, [&] { app.chain().addPlugin(*effect, MasterChainController::mainID); },
        [&] { return !app.chain().isBusy(); },
        [&] {
            const auto main = app.chain().destination(MasterChainController::mainID);
            if (main && !main->chain.isEmpty())
                app.chain().removeSlot(main->chain.slotList().back().id, MasterChainController::mainID);
        });
}

void BM_PluginLoadTrim(benchmark::State& state)
{
    loadAndRemove(state,
        running().effect([](const AudioUnitDescriptor& d) { return d.name == QStringLiteral("Trim"); }));
}
BENCHMARK(BM_PluginLoadTrim)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PluginLoadLv2Equaliser(benchmark::State& state)
{
    loadAndRemove(state, running().effect([](const AudioUnitDescriptor& d) {
        return d.id == QStringLiteral("http://gareus.org/oss/lv2/fil4#stereo");
    }));
}
BENCHMARK(BM_PluginLoadLv2Equaliser)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngageDisengage(benchmark::State& state)
{
    Running& app = running();
    measure(
        state, [&] { app.chain().engage(); }, [&] { return app.chain().isEngaged(); },
        [&] { app.chain().disengage(); });
}
BENCHMARK(BM_EngageDisengage)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecallTwoInserts(benchmark::State& state)
{
    Running& app = running();
    const auto trim
        = app.effect([](const AudioUnitDescriptor& d) { return d.name == QStringLiteral("Trim"); });
    if (!trim) {
        state.SkipWithError("Trim not installed");
        return;
    }
    for (int i = 0; i < 2; ++i) {
        app.chain().addPlugin(*trim, MasterChainController::mainID);
        dispatch::pumpMainUntil([&] { return !app.chain().isBusy(); });
    }
    app.chain().savePreset(QStringLiteral("Bench"));
    measure(
        state, [&] { app.chain().loadPreset(QStringLiteral("Bench")); },
        [&] { return !app.chain().isBusy(); }, [] {});
}
BENCHMARK(BM_RecallTwoInserts)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picker as a destination's "+" opens it over the main window: a pick adds the effect to the
// main output and closes the sheet. `catalogue` 0: the installed plug-ins; otherwise that many copies
// of the built-in Trim.
class Picker {
public:
    explicit Picker(int catalogue)
        : m_catalogue(catalogue)
    {
    }
    ~Picker() { close(); }

    void open()
    {
        Running& app = running();
        auto catalog = m_catalogue == 0 ? std::make_unique<CatalogModelPicker>()
                                        : std::make_unique<CatalogModelPicker>(synthetic(m_catalogue));
        m_sheet = new PluginPickerSheet(
            std::move(catalog),
            [this, &app](const AudioUnitDescriptor& descriptor) {
                app.chain().addPlugin(descriptor, MasterChainController::mainID);
                close();
            },
            app.shell->mainWindow());
        m_sheet->open();
    }
    bool isShown() const { return m_sheet && !m_sheet->isScanning() && !m_sheet->shown().empty(); }
    void close()
    {
        if (!m_sheet)
            return;
        m_sheet->hide();
        m_sheet->deleteLater();
        m_sheet = nullptr;
    }
    PluginPickerSheet* sheet() const { return m_sheet; }

private:
    static PluginCatalogModel::Scan synthetic(int count)
    {
        const auto trim
            = running().effect([](const AudioUnitDescriptor& d) { return d.name == QStringLiteral("Trim"); });
        return [count, trim] {
            std::vector<AudioUnitDescriptor> all;
            for (int i = 0; i < count; ++i) {
                AudioUnitDescriptor copy = *trim;
                copy.name = QStringLiteral("Effect %1").arg(i, 4, 10, QLatin1Char('0'));
                copy.manufacturer = QStringLiteral("Maker %1").arg(i % 25);
                all.push_back(copy);
            }
            return all;
        };
    }

    const int m_catalogue;
    QPointer<PluginPickerSheet> m_sheet;
};

void BM_PickerOpen(benchmark::State& state)
{
    Picker picker(int(state.range(0)));
    measure(
        state, [&] { picker.open(); }, [&] { return picker.isShown(); }, [&] { picker.close(); });
}
BENCHMARK(BM_PickerOpen)
    ->ArgName("installed")
    ->Arg(0)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PickerOpen)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void typeKey(QWidget* field, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}

void BM_PickerType(benchmark::State& state)
{
    Picker picker(int(state.range(0)));
    picker.open();
    dispatch::pumpMainUntil([&] { return picker.isShown(); });
    // "e" keeps most plug-ins listed; the search is emptied after each.
    measure(
        state, [&] { typeKey(picker.sheet()->searchField(), QStringLiteral("e")); }, [] { return true; },
        [&] {
            QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(picker.sheet()->searchField(), &erase);
        });
}
BENCHMARK(BM_PickerType)
    ->ArgName("installed")
    ->Arg(0)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PickerType)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the click on a row to the effect loaded, the sheet gone.
void BM_PickerChoose(benchmark::State& state)
{
    Running& app = running();
    Picker picker(int(state.range(0)));
    const auto row = [&]() -> int {
        const auto& shown = picker.sheet()->shown();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].name == QStringLiteral("Trim") || shown[i].name == QStringLiteral("Effect 0500"))
                return int(i);
        }
        return -1;
    };
    measure(
        state, [&] { picker.sheet()->pick(row()); }, [&] { return !app.chain().isBusy() && !picker.sheet(); },
        [&] {
            const auto main = app.chain().destination(MasterChainController::mainID);
            if (main && !main->chain.isEmpty())
                app.chain().removeSlot(main->chain.slotList().back().id, MasterChainController::mainID);
        },
        [&] {
            picker.open();
            dispatch::pumpMainUntil([&] { return picker.isShown(); });
        });
}
BENCHMARK(BM_PickerChoose)
    ->ArgName("installed")
    ->Arg(0)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PickerChoose)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// `cycle` run `count` times; what a load leaves pending until its time-out is let run out.
void residentOver(benchmark::State& state, const std::function<void()>& cycle)
{
    Running& app = running();
    const auto settleTimeOuts = [&] {
        app.world.advance(MasterChainController::kPluginLoadTimeoutSeconds + 1);
        dispatch::drainMain();
    };
    cycle();
    settleTimeOuts();
    for (auto _ : state) {
        const qint64 before = test::residentBytes();
        for (int i = 0; i < state.range(0); ++i)
            cycle();
        settleTimeOuts();
        state.counters["rss_before_mb"] = double(before) / 1e6;
        state.counters["rss_after_mb"] = double(test::residentBytes()) / 1e6;
    }
}

void BM_ResidentEngageDisengage(benchmark::State& state)
{
    Running& app = running();
    residentOver(state, [&] {
        app.chain().engage();
        app.chain().disengage();
        dispatch::drainMain();
    });
}
BENCHMARK(BM_ResidentEngageDisengage)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ResidentRecall(benchmark::State& state)
{
    Running& app = running();
    if (!app.chain().presetNames().contains(QStringLiteral("Bench"))) {
        state.SkipWithError("run with BM_RecallTwoInserts first");
        return;
    }
    residentOver(state, [&] {
        app.chain().loadPreset(QStringLiteral("Bench"));
        dispatch::pumpMainUntil([&] { return !app.chain().isBusy(); });
    });
}
BENCHMARK(BM_ResidentRecall)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ResidentCaptureWindow(benchmark::State& state)
{
    Running& app = running();
    residentOver(state, [&] {
        app.shell->openWindow(QStringLiteral("capture"));
        if (QWidget* window = app.shell->windows().window(QStringLiteral("capture")))
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dispatch::drainMain();
    });
}
BENCHMARK(BM_ResidentCaptureWindow)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The shell goes before the application, and the application before the globals Qt made
    // while it ran: torn down by the exit's destructors instead, the run ended in a crash.
    runningSlot().reset();
    delete &application();
    return 0;
}
