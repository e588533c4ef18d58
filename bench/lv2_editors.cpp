// Installed LV2 plug-ins' own editors, measured on the X server of DISPLAY (run it under xvfb-run):
//   lv2_editors --list          every plug-in of the standard path (LV2_PATH) with its editors' kinds
//   lv2_editors --open URI      opens the plug-in's editor window as OLBRIX does: which editor it
//                               got (and why), and the milliseconds from "open" to the editor drawn
//   lv2_editors --render URI    the render thread's mean block time with the editor open and without
//   lv2_editors --open-all FILE as --open for every URI in FILE (one a line)
//   lv2_editors --kill URI N    the plug-in in Main's chain of the emulated world (wall clock), a
//                               steady tone through it; its editor opened from the editor host N
//                               times, its process killed each time: the milliseconds until the
//                               window says so (median, worst) and the discontinuities at the speakers
//   lv2_editors --cycles URI N  opens and closes the editor N times; OLBRIX's resident memory before,
//                               after the first 10 and after all
//   lv2_editors --compare URI N opens the plug-in's X11 or Gtk editor N times in OLBRIX's process
//                               (X11 only) and N times from the editor host program, each open in a
//                               fresh process: open → first drawn (median, least, most) and failures
// Each editor opens in a process of its own (--open-all forks one per plug-in after one scan): an
// editor that crashes takes only its own run with it.
#include "app/AppModel.h"
#include "app/chain/MasterChainController.h"
#include "app/chain/MasterChainModel.h"
#include "app/chain/MixDestination.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/plugins/PluginWindowManager.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/au/ComponentManager.h"
#include "platform/au/lv2/Lv2EditorFacts.h"
#include "platform/au/lv2/Lv2MessageRing.h"
#include "platform/au/lv2/Lv2Plugin.h"
#include "platform/au/lv2/Lv2Source.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "platform/au/lv2/Lv2Usability.h"
#include "platform/au/lv2/Lv2World.h"
#include "platform/dispatch/MainPump.h"
#include "platform/hal/DefaultWorld.h"
#include "platform/hal/EmulatedServer.h"
#include "platform/midi/MidiBackend.h"
#include "platform/oslog/LogCapture.h"
#include "platform/world/InstalledPlugins.h"
#include "platform/world/World.h"
#include "support/Lv2Plugins.h"
#include "support/PrivateHome.h"
#include "ui/plugins/HostedPluginEditor.h"
#include "ui/plugins/NativePluginEditor.h"
#include "ui/plugins/OwnEditorChoice.h"
#include "ui/plugins/PluginEditorWindow.h"
#include "ui/shell/ShellApplication.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <poll.h>
#include <set>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// How long an editor may take to show and draw: as long as OLBRIX waits for its process to start.
constexpr double kLimitMs = 60000;

int list()
{
    const auto world = au::lv2::World::open();
    for (const auto& entry : world->plugins()) {
        const au::lv2::Plugin plugin { world, entry.plugin, entry.facts };
        std::string kinds;
        for (const auto& editor : au::lv2::readEditors(plugin)) {
            for (const auto& kind : editor.classes)
                kinds += " " + kind.substr(kind.find_last_of("#/") + 1);
        }
        const auto refusal = au::lv2::refusal(entry.facts);
        std::printf("%s\t%s\t%s\t%s\n", entry.facts.uri.c_str(), refusal ? "left-out" : "hosted",
            kinds.empty() ? "-" : kinds.c_str() + 1, refusal ? refusal->c_str() : "");
    }
    return 0;
}

std::shared_ptr<au::lv2::Unit> load(const char* uri)
{
    auto unit = olbrix::test::makeLv2(uri);
    if (unit)
        unit->prepare(48000, 2, 1024);
    return unit;
}

std::set<Window> topLevels(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::set<Window> result;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                result.insert(children[i]);
        }
    }
    if (children)
        XFree(children);
    return result;
}

// Pumps Qt until the window draws (a damage report) or `limitMs` passes; the time, or -1.
double untilDrawn(Display* display, int damageBase, Window window, Clock::time_point start, double limitMs)
{
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XFlush(display);
    while (msSince(start) < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageBase + XDamageNotify) {
                const double ms = msSince(start);
                XDamageDestroy(display, damage);
                return ms;
            }
        }
    }
    XDamageDestroy(display, damage);
    return -1;
}

Window firstChildOf(Display* display, Window parent)
{
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) && count > 0)
        found = children[0];
    if (children)
        XFree(children);
    return found;
}

bool isX11Editor(const std::shared_ptr<au::lv2::Unit>& unit)
{
    const auto classes = olbrix::OwnEditorChoice::of(unit).facts.classes;
    return std::find(classes.begin(), classes.end(), std::string("http://lv2plug.in/ns/extensions/ui#X11UI"))
        != classes.end();
}

// Where a hosted editor draws: a Gtk one in the window the host sent, an X11 one in its own, made
// in the one the host sent.
Window drawnWindow(
    Display* display, const std::shared_ptr<au::lv2::Unit>& unit, olbrix::HostedPluginEditor* hosted)
{
    const auto sent = Window(hosted->editorWindow());
    return isX11Editor(unit) ? firstChildOf(display, sent) : sent;
}

int open(const char* uri)
{
    Display* display = XOpenDisplay(nullptr);
    int damageBase = 0;
    int errorBase = 0;
    if (!display || !XDamageQueryExtension(display, &damageBase, &errorBase))
        return 2;
    const auto unit = load(uri);
    if (!unit) {
        std::printf("%s\tnot-loaded\n", uri);
        return 0;
    }
    oslog::LogCapture log("lv2");
    const auto before = topLevels(display);
    const auto start = Clock::now();
    auto* window
        = new olbrix::PluginEditorWindow(unit, nullptr, QString::fromStdString(unit->facts().name), [] {});
    window->present();
    auto* native = window->nativeEditor();
    auto* hosted = window->hostedEditor();
    double drawn = -1;
    const char* kind = "generic";
    if (hosted) {
        kind = "hosted";
        while (hosted->editorWindow() == 0 && msSince(start) < kLimitMs && window->hostedEditor())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (window->hostedEditor() && hosted->editorWindow() != 0)
            drawn = untilDrawn(display, damageBase, drawnWindow(display, unit, hosted), start, kLimitMs);
        else
            kind = "generic";
    } else if (native && !native->isExternal()) {
        kind = "embedded";
        drawn = untilDrawn(display, damageBase, Window(native->editorWindow()), start, 5000);
    } else if (native) {
        kind = "external";
        std::optional<Window> shown;
        while (!shown && msSince(start) < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (const Window w : topLevels(display)) {
                if (!before.contains(w) && w != Window(window->winId()))
                    shown = w;
            }
        }
        if (shown)
            drawn = untilDrawn(display, damageBase, *shown, start, 5000);
    } else {
        QCoreApplication::processEvents();
    }
    std::string reason;
    for (const auto& message : log.messages())
        reason = message.substr(message.find(">: ") == std::string::npos ? 0 : message.find(">: ") + 3);
    std::printf("%s\t%s\t%.0f\t%s\n", uri, kind, drawn, reason.c_str());
    window->close();
    QCoreApplication::processEvents();
    return 0;
}

// The render thread's mean block time over `seconds`, while the main thread runs Qt's loop.
double meanBlockMicroseconds(au::lv2::Unit& unit, double seconds, const std::function<void()>& onMain = {})
{
    std::atomic<bool> stop { false };
    std::atomic<std::uint64_t> blocks { 0 };
    std::atomic<double> busy { 0 };
    std::thread render([&] {
        std::vector<float> left(256, 0.1F), right(256, 0.1F);
        float* planes[] = { left.data(), right.data() };
        double total = 0;
        std::uint64_t n = 0;
        while (!stop.load()) {
            const auto t = Clock::now();
            unit.process(planes, 2, 256);
            total += std::chrono::duration<double, std::micro>(Clock::now() - t).count();
            ++n;
            // About real time: 256 frames at 48 kHz is 5.3 ms; run 8 blocks per period.
            if (n % 8 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(5333));
        }
        busy = total;
        blocks = n;
    });
    const auto start = Clock::now();
    while (msSince(start) < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (onMain)
            onMain();
    }
    stop = true;
    render.join();
    return busy.load() / double(blocks.load());
}

int renderCost(const char* uri)
{
    const auto unit = load(uri);
    if (!unit)
        return 2;
    const double without = meanBlockMicroseconds(*unit, 3);
    // The editor's message rings served, with no editor drawing on the main thread.
    auto& messages = unit->editorMessages();
    unit->setEditorLinked(true);
    std::uint64_t carried = 0;
    const double queue = meanBlockMicroseconds(*unit, 3, [&] {
        while (messages.fromPlugin.peek()) {
            messages.fromPlugin.skip();
            ++carried;
        }
    });
    unit->setEditorLinked(false);
    auto* window = new olbrix::PluginEditorWindow(unit, nullptr, QStringLiteral("bench"), [] {});
    window->present();
    const char* kind = window->nativeEditor()
        ? (window->nativeEditor()->isExternal() ? "external" : "embedded")
        : "generic";
    const double with = meanBlockMicroseconds(*unit, 3);
    window->close();
    QCoreApplication::processEvents();
    const double again = meanBlockMicroseconds(*unit, 3);
    std::printf("%s\t%s editor\tblock of 256 frames: %.2f us without, %.2f us with its rings served (%llu "
                "messages), %.2f us with it open, %.2f us after\n",
        uri, kind, without, queue, static_cast<unsigned long long>(carried), with, again);
    return 0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Runs Qt's loop until `done` or `limitMs`; false at the limit.
bool pumpUntil(const std::function<bool()>& done, double limitMs)
{
    const auto start = Clock::now();
    while (!done()) {
        if (msSince(start) > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Runs Qt's loop as the application does, asleep until something arrives (a timer wakes it every
// 20 ms at least), until `done` or `limitMs`: a loop that never sleeps would be measured with it.
bool sleepUntil(const std::function<bool()>& done, double limitMs)
{
    QTimer wake;
    wake.start(20);
    const auto start = Clock::now();
    while (!done()) {
        if (msSince(start) > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Discontinuities in a steady tone: samples that a sine of that frequency does not predict from
// the two before them (y[n] = 2 cos w y[n-1] - y[n-2]) by more than `limit`; a run of them within a
// millisecond is one. The largest miss is kept in `largest`.
int discontinuities(
    const std::vector<float>& samples, double frequency, double rate, float limit, float& largest)
{
    const double twoCos = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    const auto gap = std::size_t(rate / 1000);
    int count = 0;
    std::size_t last = 0;
    bool any = false;
    largest = 0;
    for (std::size_t n = 2; n < samples.size(); ++n) {
        const auto miss = float(std::abs(samples[n] - twoCos * samples[n - 1] + samples[n - 2]));
        largest = std::max(largest, miss);
        if (miss <= limit)
            continue;
        if (!any || n - last > gap)
            ++count;
        any = true;
        last = n;
    }
    return count;
}

// Runs the application's own event loop for a while, as the application does.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

olbrix::PluginEditorWindow* shownEditorWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<olbrix::PluginEditorWindow*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// The plug-in in Main's chain of the emulated world on the wall clock, a steady 1 kHz tone through
// it; its Gtk or X11 editor opened from the editor host `times` times and its process killed each
// time: the milliseconds until the window says so, and the discontinuities the speakers played from
// half a second before each kill to half a second after it.
int killNotice(int argc, char** argv, const char* uri, int times)
{
    using namespace olbrix;
    QTemporaryDir home;
    qputenv("OLBRIX_LOG_QUIET", "1");
    test::useHome(home);
    QApplication app(argc, argv);
    StartupOptions options;
    options.instanceName.clear();
    options.world = platform::WorldKind::emulated;
    // The application's emulated world, whose speakers keep what they played for the count.
    options.openWorld = [](const platform::WorldOptions& given) {
        hal::EmulatedServer::Options serverOptions;
        serverOptions.clock = hal::EmulatedServer::Clock::realTime;
        serverOptions.ownBundleID = given.ownBundleID;
        serverOptions.ownName = given.ownName;
        auto made = std::make_shared<hal::EmulatedServer>(serverOptions);
        hal::buildDefaultWorld(*made);
        hal::installServer(made);
        auto& effects = au::ComponentManager::shared();
        auto removePlugins = platform::addInstalledPlugins(effects, given);
        return std::make_unique<platform::World>(
            made, effects, midi::installedBackend(),
            [removePlugins] {
                removePlugins();
                hal::installServer(nullptr);
            },
            "emulated");
    };
    QString failure;
    auto shell = ShellApplication::start(options, &failure);
    const auto server = std::dynamic_pointer_cast<hal::EmulatedServer>(hal::installedServer());
    if (!shell || !server) {
        std::fprintf(stderr, "cannot start the emulated world: %s\n", qPrintable(failure));
        return 1;
    }
    constexpr double kTone = 1000.0;
    constexpr double kRate = 48000.0;
    const hal::ObjectID player = server->spawnProcess(
        { 3101, "org.example.tone", "Tone", hal::SineSignal { kTone, 0.25 }, 0, true, false });
    // Only the tone plays: the world's other applications are quit.
    for (hal::ObjectID id = 1; id < 1024; ++id) {
        if (id != player && id != server->ownProcess())
            server->quitProcess(id);
    }
    MasterChainModel& mix = shell->model().chain();
    mix.sources().addChannel(AppSource { player }, QStringLiteral("Tone"));
    std::optional<AudioUnitDescriptor> descriptor;
    dispatch::pumpMainUntil(
        [&] {
            for (const auto& d : AudioUnitCatalog::installedEffects()) {
                if (d.id == QString::fromUtf8(uri))
                    descriptor = d;
            }
            return descriptor.has_value();
        },
        std::chrono::seconds(60));
    if (!descriptor) {
        std::fprintf(stderr, "%s is not among the installed effects\n", uri);
        return 1;
    }
    mix.inserts().addPlugin(*descriptor, MixDestination::mainID);
    dispatch::pumpMainUntil([&] { return !mix.inserts().isBusy(); });
    mix.run().engage();
    dispatch::pumpMainUntil([&] { return mix.run().isEngaged(); }, std::chrono::seconds(5));
    const auto main = mix.outputs().destination(MixDestination::mainID);
    const hal::ObjectID speakers = server->deviceForUID("BuiltInSpeakerDevice");
    if (!mix.run().isEngaged() || !main || main->chain.slotList().empty() || speakers == 0) {
        std::fprintf(stderr, "the plug-in did not play in Main's chain\n");
        return 1;
    }
    const QUuid slot = main->chain.slotList().front().id;
    settle(2000);
    const auto channels = server->monitorChannels(speakers);
    const auto left = [&](std::uint64_t frames) {
        const auto all = server->monitor(speakers, frames);
        std::vector<float> samples;
        for (std::size_t i = 0; i < all.size(); i += channels)
            samples.push_back(all[i]);
        return samples;
    };
    // The detector's floor over a second with no editor, and a check that it sees a lost sample.
    float floor = 0;
    auto quiet = left(std::uint64_t(kRate));
    float peak = 0;
    for (const float v : quiet)
        peak = std::max(peak, std::abs(v));
    const int quietCount = discontinuities(quiet, kTone, kRate, 0.01F, floor);
    float ignored = 0;
    quiet[quiet.size() / 2] = 0;
    const int seen = discontinuities(quiet, kTone, kRate, 0.01F, ignored);

    std::vector<double> noticed;
    std::vector<double> gone;
    // From the process's end to the window saying so: OLBRIX's own part.
    std::vector<double> own;
    int broken = 0;
    float largest = 0;
    for (int i = 0; i < times; ++i) {
        mix.inserts().openEditor(slot, MixDestination::mainID);
        HostedPluginEditor* hosted = nullptr;
        pumpUntil(
            [&] {
                auto* window = shownEditorWindow();
                hosted = window ? window->hostedEditor() : nullptr;
                return hosted && hosted->editorWindow() != 0;
            },
            kLimitMs);
        if (!hosted || hosted->editorWindow() == 0) {
            std::printf("%s\tno editor shown from the editor host\n", uri);
            return 1;
        }
        settle(500);
        const std::uint64_t before = server->monitorHeardFrames(speakers);
        // The kernel's own word that the process has ended, watched apart from OLBRIX.
        const int ended = int(syscall(SYS_pidfd_open, hosted->processId(), 0));
        std::atomic<double> endedMs { -1 };
        const auto start = Clock::now();
        std::thread watcher([&] {
            pollfd ready { ended, POLLIN, 0 };
            if (poll(&ready, 1, 5000) == 1)
                endedMs = msSince(start);
        });
        kill(hosted->processId(), SIGKILL);
        sleepUntil([&] { return !hosted->message().isEmpty(); }, 5000);
        noticed.push_back(msSince(start));
        watcher.join();
        close(ended);
        // OLBRIX says so only once it reaped the process: a watcher woken later was itself late.
        gone.push_back(endedMs.load() < 0 ? noticed.back() : std::min(endedMs.load(), noticed.back()));
        own.push_back(noticed.back() - gone.back());
        settle(500);
        const auto heard = left(server->monitorHeardFrames(speakers) - before + std::uint64_t(kRate / 2));
        float miss = 0;
        broken += discontinuities(heard, kTone, kRate, 0.01F, miss);
        largest = std::max(largest, miss);
        PluginWindowManager::shared().close(slot);
        QCoreApplication::processEvents();
    }
    std::printf("%s\tkilled %d times: noticed in %.1f ms (median), %.1f ms (worst); the process ended "
                "(its pidfd) after %.1f ms (median), %.1f ms (worst); from there to the window saying so "
                "%.1f ms (median), %.1f ms (worst)\n",
        uri, times, median(noticed), *std::max_element(noticed.begin(), noticed.end()), median(gone),
        *std::max_element(gone.begin(), gone.end()), median(own), *std::max_element(own.begin(), own.end()));
    std::printf("%s\tdiscontinuities at the speakers from 0.5 s before to 0.5 s after each kill: %d (largest "
                "miss %.4f, limit 0.01); the tone's peak there %.3f; with no editor: %d (floor %.4f); one "
                "lost sample found by the count: %s\n",
        uri, broken, largest, peak, quietCount, floor, seen > 0 ? "yes" : "NO");
    mix.run().disengage();
    dispatch::drainMain();
    return 0;
}

int cycles(const char* uri, int times)
{
    const auto unit = load(uri);
    if (!unit)
        return 2;
    const long before = residentKilobytes();
    long afterTen = before;
    const char* kind = "generic";
    for (int i = 0; i < times; ++i) {
        auto* window = new olbrix::PluginEditorWindow(unit, nullptr, QStringLiteral("bench"), [] {});
        window->present();
        if (auto* hosted = window->hostedEditor()) {
            kind = "hosted";
            pumpUntil([&] { return hosted->editorWindow() != 0; }, kLimitMs);
        } else if (window->nativeEditor()) {
            kind = "native";
        }
        pumpUntil([] { return false; }, 50);
        window->close();
        pumpUntil([] { return false; }, 20);
        if (i == 9)
            afterTen = residentKilobytes();
    }
    std::printf("%s\t%s editor opened and closed %d times: resident %ld kB before, %ld kB after 10, %ld kB "
                "after %d\n",
        uri, kind, times, before, afterTen, residentKilobytes(), times);
    return 0;
}

// One open of the plug-in's X11 or Gtk editor by the path named, in a window of its own as the
// slot's is: the milliseconds from the open to the editor's first drawing, or -1.
double openOnce(const char* uri, bool inProcess)
{
    Display* display = XOpenDisplay(nullptr);
    int damageBase = 0;
    int errorBase = 0;
    const auto unit = load(uri);
    if (!display || !XDamageQueryExtension(display, &damageBase, &errorBase) || !unit)
        return -1;
    auto chosen = olbrix::OwnEditorChoice::of(unit);
    if (chosen.choice.kind != au::lv2::EditorKind::hosted
        && chosen.choice.kind != au::lv2::EditorKind::embedded)
        return -1;
    if (inProcess && !isX11Editor(unit))
        return -1;
    QWidget window;
    window.resize(320, 180);
    const auto start = Clock::now();
    if (inProcess) {
        chosen.choice.kind = au::lv2::EditorKind::embedded;
        std::string reason;
        auto* native = olbrix::NativePluginEditor::make(chosen, QStringLiteral("bench"), &window, reason);
        if (!native)
            return -1;
        native->resize(native->editorSize());
        window.show();
        return untilDrawn(display, damageBase, Window(native->editorWindow()), start, kLimitMs);
    }
    auto* hosted = new olbrix::HostedPluginEditor(unit, chosen.facts, &window);
    QObject::connect(hosted, &olbrix::HostedPluginEditor::editorShown, &window,
        [&](QSize size) { hosted->resize(size.expandedTo(QSize(1, 1))); });
    window.show();
    if (!pumpUntil([&] { return hosted->editorWindow() != 0; }, kLimitMs))
        return -1;
    const Window drawn = drawnWindow(display, unit, hosted);
    return drawn ? untilDrawn(display, damageBase, drawn, start, kLimitMs) : -1;
}

void printTimes(const char* uri, const char* path, const std::vector<double>& times, int failures)
{
    if (times.empty()) {
        std::printf("%s	%s	no open drew (%d failures)\n", uri, path, failures);
        return;
    }
    std::printf("%s	%s	%zu drawn, %d failed: open -> first drawn %.0f ms median (%.0f-%.0f)\n", uri,
        path, times.size(), failures, median(times), *std::min_element(times.begin(), times.end()),
        *std::max_element(times.begin(), times.end()));
}

} // namespace

int compare(int argc, char** argv, const char* uri, int times)
{
    olbrix::test::installedLv2();
    for (const bool inProcess : { true, false }) {
        std::vector<double> drawn;
        int failures = 0;
        for (int i = 0; i < times; ++i) {
            int result[2];
            if (pipe(result) != 0)
                return 1;
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) {
                close(result[0]);
                alarm(150);
                QApplication app(argc, argv);
                const double ms = openOnce(uri, inProcess);
                (void)!write(result[1], &ms, sizeof ms);
                _exit(0);
            }
            close(result[1]);
            double ms = -1;
            const bool answered = read(result[0], &ms, sizeof ms) == ssize_t(sizeof ms);
            close(result[0]);
            waitpid(child, nullptr, 0);
            if (answered && ms >= 0)
                drawn.push_back(ms);
            else
                ++failures;
        }
        if (inProcess && drawn.empty() && failures == times)
            std::printf("%s	in process	not an X11 editor\n", uri);
        else
            printTimes(uri, inProcess ? "in process" : "editor host", drawn, failures);
    }
    return 0;
}

int openAll(int argc, char** argv, const char* file)
{
    olbrix::test::installedLv2(); // the scan, once, before the children
    std::ifstream uris(file);
    std::string uri;
    while (std::getline(uris, uri)) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            alarm(150);
            QApplication app(argc, argv);
            const int result = open(uri.c_str());
            std::fflush(stdout);
            _exit(result);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status))
            std::printf("%s\tcrashed\t-1\tsignal %d\n", uri.c_str(), WTERMSIG(status));
    }
    return 0;
}

int main(int argc, char** argv)
{
    // The editor host program of this build, unless another is named.
    setenv("OLBRIX_EDITOR_HOST", OLBRIX_BENCH_EDITOR_HOST, 0);
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0)
        return compare(argc, argv, argv[2], std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--open-all") == 0)
        return openAll(argc, argv, argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
        return list();
    if (argc == 4 && std::strcmp(argv[1], "--kill") == 0)
        return killNotice(argc, argv, argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--cycles") == 0) {
        QApplication app(argc, argv);
        return cycles(argv[2], std::atoi(argv[3]));
    }
    if (argc != 3)
        return 2;
    QApplication app(argc, argv);
    if (std::strcmp(argv[1], "--open") == 0)
        return open(argv[2]);
    if (std::strcmp(argv[1], "--render") == 0)
        return renderCost(argv[2]);
    return 2;
}
