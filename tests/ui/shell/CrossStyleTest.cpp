#include "ShellFixture.h"
#include "app/plugins/PluginWindowManager.h"
#include "app/shell/ViewStyleSettings.h"
#include "app/view/MixFigures.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/au/BuiltInEffects.h"
#include "platform/dispatch/MainPump.h"
#include "ui/Settle.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/header/TivaneCanvasHeader.h"
#include "ui/canvas/header/TivaneCanvasPill.h"
#include "ui/canvas/strip/TivaneCanvasHealthReadout.h"
#include "ui/canvas/strip/TivaneCanvasStatusStrip.h"
#include "ui/routing/RoutingCanvasSourceCard.h"
#include "ui/routing/RoutingCanvasStage.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/routing/blocks/RoutingCanvasCardButton.h"
#include "ui/strips/TivaneStripsChip.h"
#include "ui/strips/TivaneStripsFooter.h"
#include "ui/strips/TivaneStripsHeader.h"
#include "ui/strips/TivaneStripsSourceStrip.h"
#include "ui/strips/TivaneStripsTinyButton.h"
#include "ui/strips/TivaneStripsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <algorithm>

namespace olbrix {
namespace {

// One mix seen through the styles in turn: what one style did, the next one reads.
class CrossStyleTest : public test::ShellFixture {
protected:
    ~CrossStyleTest() override { PluginWindowManager::shared().closeAll(); }

    void SetUp() override
    {
        QSettings settings;
        settings.setValue(QStringLiteral("ui.pair.a"), QStringLiteral("strips"));
        settings.setValue(QStringLiteral("ui.pair.b"), QStringLiteral("routing"));
        start();
        chain().addChannel(AppSource { world.appA }, QStringLiteral("App A"));
    }

    MasterChainController& chain() { return shell->model().chain(); }
    QString appA() const { return QStringLiteral("app.") + QString::number(world.appA); }
    float gain() { return chain().channels().front().gain; }

    template <class View> View* show(ViewStyle style)
    {
        ViewStyleSettings& styles = shell->styles();
        if (!styles.pair().contains(style))
            styles.setPair(
                StylePair(style, styles.pair().a() == style ? styles.pair().b() : styles.pair().a()));
        shell->styles().setCurrentStyle(style);
        settle();
        return qobject_cast<View*>(window().detail());
    }
    static void settle() { test::settleEvents(); }

    // The mute buttons of the two styles that have one.
    void muteInStrips()
    {
        auto* strips = show<TivaneStripsView>(ViewStyle::strips);
        ASSERT_TRUE(strips && strips->sourceStrip(appA()));
        strips->sourceStrip(appA())->muteButton()->click();
        settle();
    }
    void muteInRouting()
    {
        auto* routing = show<RoutingCanvasView>(ViewStyle::routing);
        ASSERT_TRUE(routing);
        auto* card
            = dynamic_cast<RoutingCanvasSourceCard*>(routing->stage()->card(QStringLiteral("s:") + appA()));
        ASSERT_TRUE(card);
        card->muteButton()->click();
        settle();
    }
};

// The gain a listener had before the mute comes back whichever style unmutes: never a jump to
// full level.
TEST_F(CrossStyleTest, AMuteInOneStyleUnmutesToTheSameGainInTheOther)
{
    chain().setGain(appA(), 0.4f);
    muteInStrips();
    EXPECT_EQ(gain(), 0.0f);
    muteInRouting();
    EXPECT_EQ(gain(), 0.4f);

    chain().setGain(appA(), 0.25f);
    muteInRouting();
    EXPECT_EQ(gain(), 0.0f);
    muteInStrips();
    EXPECT_EQ(gain(), 0.25f);
}

// The strips' PDC chip and the canvas's PDC pill and strip name one figure, the delay the inserts
// report themselves: one value, whichever style shows it, and not the latency a listener hears.
TEST_F(CrossStyleTest, ThePlugInDelayReadsTheSameInEveryStyleThatNamesIt)
{
    const auto effects = AudioUnitCatalog::installedEffects();
    const QString limiter = QStringLiteral(":%1:").arg(au::kSubtypeLimiter, 8, 16, QLatin1Char('0'));
    const auto effect = std::find_if(effects.begin(), effects.end(),
        [&](const AudioUnitDescriptor& descriptor) { return descriptor.id.contains(limiter); });
    ASSERT_NE(effect, effects.end());
    chain().addPlugin(*effect, MasterChainController::mainID);
    ASSERT_TRUE(dispatch::pumpMainUntil([this] { return !chain().isBusy(); }));
    ASSERT_TRUE(chain().isRouted(appA(), MasterChainController::mainID));
    chain().engage();
    ASSERT_TRUE(chain().isEngaged());
    chain().refreshMeters();

    const double pluginDelay = MixFigures::largestPluginDelayMs(chain().outputs(), chain().figures());
    ASSERT_GT(pluginDelay, 0.0);
    ASSERT_GT(MixFigures::latencyMs(chain().figures(), MasterChainController::mainID), pluginDelay)
        << "two figures, or the test shows nothing";
    const QString shown = QString::asprintf("%.1f ms", pluginDelay);

    auto* strips = show<TivaneStripsView>(ViewStyle::strips);
    ASSERT_TRUE(strips);
    EXPECT_EQ(strips->header()->pdcChip()->value(), shown);
    auto* canvas = show<TivaneCanvasView>(ViewStyle::canvas);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->header()->delayPill()->value(), shown);
    EXPECT_EQ(canvas->statusStrip()->delayLabel()->text(), QStringLiteral("PDC ") + shown);
}

// A fed send whose only output is unplugged plays nowhere: both styles' health says so, from the
// mix and the devices as they are now.
TEST_F(CrossStyleTest, AnUnpluggedOutputGoesNowhereInEveryStylesHealth)
{
    ASSERT_TRUE(chain().isRouted(appA(), MasterChainController::mainID));
    chain().addSend();
    chain().setOutputs({ QString::fromStdString(test::MixWorld::usbUID) }, QStringLiteral("send.1"));
    chain().toggleRoute(appA(), QStringLiteral("send.1"));
    auto* strips = show<TivaneStripsView>(ViewStyle::strips);
    ASSERT_TRUE(strips);
    EXPECT_EQ(strips->footer()->verdictText(), QStringLiteral("Every strip lands somewhere"));
    auto* canvas = show<TivaneCanvasView>(ViewStyle::canvas);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->statusStrip()->health()->health().text, QStringLiteral("Graph clean"));

    world.server().removeDevice(world.usb);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        settle();
        return canvas->statusStrip()->health()->health().text != QStringLiteral("Graph clean");
    }));
    // The send, and the tile of the device it lost.
    EXPECT_EQ(canvas->statusStrip()->health()->health().text, QStringLiteral("2 nodes going nowhere"));
    strips = show<TivaneStripsView>(ViewStyle::strips);
    ASSERT_TRUE(strips);
    EXPECT_EQ(strips->footer()->verdictText(), QStringLiteral("1 destination with no output"));
}

} // namespace
} // namespace olbrix
