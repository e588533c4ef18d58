#include "ShellFixture.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/routing/RoutingCanvasSourceCard.h"
#include "ui/routing/RoutingCanvasStage.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/routing/blocks/RoutingCanvasCardButton.h"
#include "ui/strips/TivaneStripsSourceStrip.h"
#include "ui/strips/TivaneStripsTinyButton.h"
#include "ui/strips/TivaneStripsView.h"

#include <QAbstractButton>
#include <QApplication>

namespace olbrix {
namespace {

// One mix seen through the styles in turn: what one style did, the next one reads.
class CrossStyleTest : public test::ShellFixture {
protected:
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
        shell->styles().setCurrentStyle(style);
        settle();
        return qobject_cast<View*>(window().detail());
    }
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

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

} // namespace
} // namespace olbrix
