// Installed LV2 plug-ins' own editors, measured on the X server of DISPLAY (run it under xvfb-run):
//   lv2_editors --list          every plug-in of the standard path (LV2_PATH) with its editors' kinds
//   lv2_editors --open URI      opens the plug-in's editor window as OLBRIX does: which editor it
//                               got (and why), and the milliseconds from "open" to the editor drawn
//   lv2_editors --render URI    the render thread's mean block time with the editor open and without
//   lv2_editors --open-all FILE as --open for every URI in FILE (one a line)
//   lv2_editors --kill URI N    opens the plug-in's Gtk editor N times, kills its process each time
//                               and prints the milliseconds until the window says so (median, worst)
//   lv2_editors --cycles URI N  opens and closes the editor N times; OLBRIX's resident memory before,
//                               after the first 10 and after all
// Each editor opens in a process of its own (--open-all forks one per plug-in after one scan): an
// editor that crashes takes only its own run with it.
#include "platform/au/lv2/Lv2EditorFacts.h"
#include "platform/au/lv2/Lv2MessageRing.h"
#include "platform/au/lv2/Lv2Plugin.h"
#include "platform/au/lv2/Lv2Source.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "platform/au/lv2/Lv2Usability.h"
#include "platform/au/lv2/Lv2World.h"
#include "platform/oslog/LogCapture.h"
#include "support/Lv2Plugins.h"
#include "ui/plugins/HostedPluginEditor.h"
#include "ui/plugins/NativePluginEditor.h"
#include "ui/plugins/PluginEditorWindow.h"

#include <QApplication>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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
        while (hosted->editorWindow() == 0 && msSince(start) < 10000 && window->hostedEditor())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (window->hostedEditor() && hosted->editorWindow() != 0)
            drawn = untilDrawn(display, damageBase, Window(hosted->editorWindow()), start, 10000);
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

int killNotice(const char* uri, int times)
{
    const auto unit = load(uri);
    if (!unit)
        return 2;
    std::vector<double> noticed;
    for (int i = 0; i < times; ++i) {
        auto* window = new olbrix::PluginEditorWindow(unit, nullptr, QStringLiteral("bench"), [] {});
        window->present();
        auto* hosted = window->hostedEditor();
        if (!hosted || !pumpUntil([&] { return hosted->editorWindow() != 0; }, 10000)) {
            std::printf("%s\tno Gtk editor shown\n", uri);
            return 1;
        }
        pumpUntil([] { return false; }, 200);
        const auto start = Clock::now();
        kill(hosted->processId(), SIGKILL);
        pumpUntil([&] { return !hosted->message().isEmpty(); }, 5000);
        noticed.push_back(msSince(start));
        window->close();
        QCoreApplication::processEvents();
    }
    std::printf("%s\tkilled %d times: noticed in %.1f ms (median), %.1f ms (worst)\n", uri, times,
        median(noticed), *std::max_element(noticed.begin(), noticed.end()));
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
            pumpUntil([&] { return hosted->editorWindow() != 0; }, 10000);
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

} // namespace

int openAll(int argc, char** argv, const char* file)
{
    olbrix::test::installedLv2(); // the scan, once, before the children
    std::ifstream uris(file);
    std::string uri;
    while (std::getline(uris, uri)) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            alarm(30);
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
    if (argc == 3 && std::strcmp(argv[1], "--open-all") == 0)
        return openAll(argc, argv, argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
        return list();
    if (argc == 4 && (std::strcmp(argv[1], "--kill") == 0 || std::strcmp(argv[1], "--cycles") == 0)) {
        QApplication app(argc, argv);
        const int times = std::atoi(argv[3]);
        return std::strcmp(argv[1], "--kill") == 0 ? killNotice(argv[2], times) : cycles(argv[2], times);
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
