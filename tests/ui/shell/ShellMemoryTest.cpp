#include "ShellFixture.h"
#include "audio/AudioUnitCatalog.h"
#include "support/ResidentMemory.h"
#include "ui/shell/WindowRegistry.h"

#include <QCoreApplication>
#include <QWidget>
#include <functional>

namespace olbrix {
namespace {

using test::ShellFixture;

// What `cycle` run `count` times more adds to the resident memory, after `warm` runs paid for
// what is made once (caches, pools, the allocator's arenas). Before each reading `settle` lets
// what a cycle leaves pending run out (a plug-in load's time-out holds its few hundred bytes
// until it passes).
qint64 growthOver(
    const std::function<void()>& cycle, const std::function<void()>& settle, int warm, int count)
{
    for (int i = 0; i < warm; ++i)
        cycle();
    settle();
    const qint64 before = test::residentBytes();
    for (int i = 0; i < count; ++i)
        cycle();
    settle();
    return test::residentBytes() - before;
}

// Engaging and disengaging, recalling a preset and opening each tool window keep nothing once done:
// used hundreds of times, the application's resident memory settles (it grew by kilobytes a
// cycle, for as long as the application ran).
TEST_F(ShellFixture, ResidentMemorySettlesOverRepeatedUse)
{
    if (!test::kResidentSizeReadable)
        GTEST_SKIP() << "the resident size says nothing under AddressSanitizer";
    start();
    MasterChainController& mix = shell->model().chain();
    const auto effects = AudioUnitCatalog::installedEffects();
    const auto trim = std::find_if(effects.begin(), effects.end(),
        [](const AudioUnitDescriptor& d) { return d.name == QStringLiteral("Trim"); });
    ASSERT_NE(trim, effects.end());
    mix.addPlugin(*trim, MasterChainController::mainID);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !mix.isBusy(); }));
    mix.savePreset(QStringLiteral("Kept"));

    const auto closeAndDelete = [this](const QString& id) {
        if (QWidget* window = shell->windows().window(id))
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dispatch::drainMain();
    };
    // Drawn as a screen draws it: the style caches what it draws.
    const auto openAndClose = [&](const QString& id) {
        shell->openWindow(id);
        if (QWidget* window = shell->windows().window(id))
            window->grab();
        closeAndDelete(id);
    };
    const struct {
        const char* what;
        std::function<void()> cycle;
        int count;
    } cases[] = {
        { "engage and disengage",
            [&] {
                mix.engage();
                mix.disengage();
                dispatch::drainMain();
            },
            500 },
        { "recall",
            [&] {
                mix.loadPreset(QStringLiteral("Kept"));
                ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !mix.isBusy(); }));
            },
            500 },
        { "Capture window", [&] { openAndClose(QStringLiteral("capture")); }, 200 },
        { "Plugins window", [&] { openAndClose(QStringLiteral("plugins")); }, 200 },
        { "Bench window", [&] { openAndClose(QStringLiteral("probe")); }, 200 },
        { "Piano Roll window", [&] { openAndClose(QStringLiteral("pianoroll")); }, 200 },
    };
    const auto settle = [this] {
        world.advance(MasterChainController::kPluginLoadTimeoutSeconds + 1);
        dispatch::drainMain();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // From one to sixteen kilobytes a cycle was what grew; the allocator's own give and take
        // stays far below half a kilobyte.
        const qint64 growth = growthOver(c.cycle, settle, 100, c.count);
        EXPECT_LT(growth, c.count * 512) << c.what << " kept " << growth / c.count << " bytes a cycle";
    }
}

} // namespace
} // namespace olbrix
