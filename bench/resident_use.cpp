// Resident memory over repeated use of the running application, as the binary runs it: the emulated
// world on the wall clock, under the window system the environment gives (run it through
// bench/resident_use.sh, under Xvfb with the xcb platform). Each cycle is what the user does: engage
// and disengage, recall a preset of one insert, open a tool window and close it. Prints, per cycle
// kind, the resident size after a warm-up, after the cycles and after what they left pending ran
// out, and the growth per cycle. Arguments: the cycles (1,000 by default; engage and recall run
// twice as many) and which kinds, comma-separated (engage,engage-menu,recall,capture,plugins,probe,pianoroll;
// all by default). A cache that fills to its limit in one kind hides the others' growth: run a window alone
// to see its own.
#include "app/AppModel.h"
#include "app/chain/MasterChainController.h"
#include "audio/AudioUnitCatalog.h"
#include "audio/DeviceInventory.h"
#include "platform/dispatch/MainPump.h"
#include "support/PrivateHome.h"
#include "support/ResidentMemory.h"
#include "ui/shell/ShellApplication.h"
#include "ui/shell/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

using namespace olbrix;

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    dispatch::pumpMainUntil([&] { return clock.elapsed() >= milliseconds; });
}

// Opens a tool window, lets the window system show it, closes it.
void openAndClose(ShellApplication& shell, const QString& id)
{
    shell.openWindow(id);
    QWidget* window = shell.windows().window(id);
    dispatch::pumpMainUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); },
        std::chrono::seconds(1));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dispatch::drainMain();
}

double megabytes(qint64 bytes)
{
    return double(bytes) / 1e6;
}

void report(const char* what, int count, const std::function<void()>& cycle, int settleMs)
{
    for (int i = 0; i < 50; ++i)
        cycle();
    settle(settleMs);
    const qint64 before = test::residentBytes();
    const qint64 heapBefore = qint64(mallinfo2().uordblks);
    for (int i = 0; i < count; ++i)
        cycle();
    const qint64 after = test::residentBytes();
    settle(settleMs);
    const qint64 settled = test::residentBytes();
    // What the allocator hands out (not what it holds): growth here is kept by the code.
    const qint64 heapGrowth = qint64(mallinfo2().uordblks) - heapBefore;
    // What is held, not kept: Qt's pixmap cache, and freed memory the allocator has not given back.
    QPixmapCache::clear();
    malloc_trim(0);
    const qint64 released = test::residentBytes();
    std::printf("%-28s %5d cycles: %8.3f -> %8.3f MB (settled %8.3f MB), %+7.0f B a cycle; heap in use "
                "%+6.0f B a cycle; with the pixmap cache emptied and the heap trimmed: %8.3f MB\n",
        what, count, megabytes(before), megabytes(after), megabytes(settled),
        double(settled - before) / count, double(heapGrowth) / count, megabytes(released));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The run's own user folders: the presets written are its own.
    QTemporaryDir home;
    qputenv("OLBRIX_LOG_QUIET", "1");
    olbrix::test::useHome(home);
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const int scale = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 1000;
    const QStringList kinds = arguments.size() > 2
        ? arguments[2].split(QLatin1Char(','))
        : QStringList { "engage", "recall", "capture", "plugins", "probe", "pianoroll" };

    StartupOptions options;
    options.instanceName.clear();
    options.world = platform::WorldKind::emulated;
    QString failure;
    auto shell = ShellApplication::start(options, &failure);
    if (!shell) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(failure));
        return 1;
    }
    MasterChainController& mix = shell->model().chain();
    dispatch::pumpMainUntil([&] { return !shell->model().deviceInventory().devices().isEmpty(); });
    settle(1000);
    const auto effects = AudioUnitCatalog::installedEffects();
    const auto trim = std::find_if(effects.begin(), effects.end(),
        [](const AudioUnitDescriptor& d) { return d.name == QStringLiteral("Trim"); });
    if (trim == effects.end()) {
        std::fprintf(stderr, "no Trim\n");
        return 1;
    }
    mix.addPlugin(*trim, MasterChainController::mainID);
    dispatch::pumpMainUntil([&] { return !mix.isBusy(); });
    mix.savePreset(QStringLiteral("Bench"));
    settle(500);
    std::printf("started: %.3f MB\n", megabytes(test::residentBytes()));

    if (kinds.contains(QStringLiteral("engage")))
        report(
            "engage and disengage", 2 * scale,
            [&] {
                mix.engage();
                dispatch::pumpMainUntil([&] { return mix.isEngaged(); }, std::chrono::seconds(5));
                mix.disengage();
                dispatch::drainMain();
            },
            2000);
    // The same through the menu's item (Ctrl+Alt+Space), as a user does it.
    if (kinds.contains(QStringLiteral("engage-menu"))) {
        QAction* item = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            for (QAction* action : widget->actions()) {
                if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space))
                    item = action;
            }
        }
        if (item)
            report(
                "engage and disengage (menu)", 2 * scale,
                [&] {
                    // What each press posts runs before the next, as a user's presses leave time for:
                    // without it the posted inventory snapshots pile up and read as growth.
                    item->trigger();
                    dispatch::pumpMainUntil([&] { return mix.isEngaged(); }, std::chrono::seconds(5));
                    dispatch::drainMain();
                    item->trigger();
                    dispatch::pumpMainUntil([&] { return !mix.isEngaged(); }, std::chrono::seconds(5));
                    dispatch::drainMain();
                },
                2000);
        else
            std::printf("no menu item with Ctrl+Alt+Space\n");
    }
    // A load's time-out holds its few hundred bytes until it passes.
    const int timeOutMs = int(MasterChainController::kPluginLoadTimeoutSeconds * 1000) + 1000;
    if (kinds.contains(QStringLiteral("recall")))
        report(
            "recall", 2 * scale,
            [&] {
                mix.loadPreset(QStringLiteral("Bench"));
                dispatch::pumpMainUntil([&] { return !mix.isBusy(); });
            },
            timeOutMs);
    for (const char* id : { "capture", "plugins", "probe", "pianoroll" }) {
        const QString window = QString::fromLatin1(id);
        if (kinds.contains(window))
            report(
                id, scale, [&] { openAndClose(*shell, window); }, 2000);
    }
    return 0;
}
