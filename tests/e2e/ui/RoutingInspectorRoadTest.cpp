// The routing diagram's inspector end to end, by its widgets: what each device plays is measured.
#include "app/view/FigureText.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/au/effects/GainUnit.h"
#include "support/HeldTimers.h"
#include "support/MixIds.h"
#include "ui/routing/RoutingFixture.h"
#include "ui/routing/blocks/RoutingCanvasGroup.h"
#include "ui/routing/blocks/RoutingCanvasSwitch.h"
#include "ui/routing/blocks/RoutingCanvasToggleRow.h"
#include "ui/routing/inspector/RoutingCanvasDevicePage.h"
#include "ui/routing/inspector/RoutingCanvasInspector.h"
#include "ui/routing/inspector/RoutingCanvasMixPage.h"
#include "ui/routing/inspector/RoutingCanvasPluginRow.h"
#include "ui/routing/inspector/RoutingCanvasSourcePage.h"

#include <QLabel>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace olbrix::test {
namespace {

class RoutingInspectorRoad : public RoutingFixture {
protected:
    // Runs virtual time on before measuring, then turns the amplitude of A's tone into decibels:
    // 0.251 reads about -12. The floor of 1e-9 keeps silence finite, at -180 dB, where log10 of
    // zero would give minus infinity.
    double heardA(hal::ObjectID device, double seconds = 1.0)
    {
        model.world.advance(seconds);
        return 20.0 * std::log10(std::max(model.world.toneAt(device, MixWorld::kFrequencyA), 1e-9));
    }
    RoutingCanvasInspector& inspector() const
    {
        // Needs show() to have run first, as the child found is dereferenced at once.
        return *view->inspector()->findChild<RoutingCanvasInspector*>();
    }

    HeldTimers held { &MixRun::staticMetaObject };
};

TEST_F(RoutingInspectorRoad, TheInspectorRoutesLevelsBypassesAndFeedsDevices)
{
    const QString a = addA();
    const QString usb = uid(MixWorld::usbUID);
    // The send plays to the USB interface but carries no source yet; the click on its route row
    // below is what brings A there.
    chain().addSend();
    chain().setOutputs({ usb }, kSend);
    auto& v = show();
    chain().engage();
    ASSERT_TRUE(chain().isEngaged()) << chain().statusLine().toStdString();
    EXPECT_NEAR(heardA(model.world.speakers), -12.0, 0.1);

    v.setFocusTo(RoutingCanvasFocus::source(a));
    settle();
    RoutingCanvasSourcePage* page = inspector().sourcePage();
    ASSERT_TRUE(page);
    page->routeRow(kSend)->toggle()->click();
    EXPECT_NEAR(heardA(model.world.usb), -12.0, 0.1);

    // Half of the slider's travel is gain 1.0 and a quarter is 0.5. Halving the gain costs 20
    // log10(2) = 6 dB, so the level goes from -12 to -18.
    page->slider()->setValue(RoutingCanvasSourcePage::kSteps / 2); // gain 1.0
    EXPECT_NEAR(heardA(model.world.speakers), -12.0, 0.1);
    page->slider()->setValue(RoutingCanvasSourcePage::kSteps / 4); // 0.5
    EXPECT_EQ(page->level()->text(), FigureText::gain(0.5f));
    EXPECT_NEAR(heardA(model.world.speakers), -18.0, 0.1);
    page->muteSwitch()->click();
    model.world.advance(1.0);
    // Mute is checked on the raw amplitude: less than 1e-4 means below -80 dB.
    EXPECT_LT(model.world.toneAt(model.world.speakers, MixWorld::kFrequencyA), 1e-4);
    page->muteSwitch()->click();
    page->slider()->setValue(RoutingCanvasSourcePage::kSteps / 2);

    // The built-in Trim on Main at −6 dB, then switched off from its row: +6 dB.
    std::optional<AudioUnitDescriptor> trim;
    for (const auto& d : AudioUnitCatalog::installedEffects())
        if (d.name == QStringLiteral("Trim"))
            trim = d;
    ASSERT_TRUE(trim);
    chain().addPlugin(*trim, kMain);
    // Loading finishes later on the main queue, so the slot list is read once the chain is no
    // longer busy.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    const auto main = chain().destination(kMain);
    ASSERT_EQ(main->chain.slotList().size(), 1u);
    chain()
        .loadedUnit(main->chain.slotList()[0].id, kMain)
        ->parameterTree()
        .parameter(au::GainUnit::kGain)
        ->setValue(-6.0f);
    // -12 dB from the source and -6 from the trim make -18. The reading is kept because the check
    // after the switch-off measures the change from it.
    const double trimmed = heardA(model.world.speakers);
    EXPECT_NEAR(trimmed, -18.0, 0.1);
    // The inspector's page follows the focus, and settle() comes before mixPage() is asked for so
    // that the page for Main is there.
    v.setFocusTo(RoutingCanvasFocus::mix(kMain));
    settle();
    ASSERT_TRUE(inspector().mixPage() && inspector().mixPage()->pluginRow(0));
    inspector().mixPage()->pluginRow(0)->activeSwitch()->click();
    EXPECT_NEAR(heardA(model.world.speakers) - trimmed, 6.0, 0.1);

    // The USB interface's page: Main fed there too, tied into an aggregate.
    v.setFocusTo(RoutingCanvasFocus::device(usb));
    settle();
    ASSERT_TRUE(inspector().devicePage());
    inspector().devicePage()->feedRow(kMain)->toggle()->click();
    // The device is appended, so the speakers stay first; comparing string lists depends on that
    // order.
    EXPECT_EQ(chain().destination(kMain)->outputUIDs, (QStringList { uid(MixWorld::speakersUID), usb }));
    EXPECT_EQ(chain().outputSummary(kMain),
        QStringLiteral("2 outputs \u2014 OLBRIX built the aggregate, drift-compensated."));
    EXPECT_TRUE(inspector().devicePage()->feedRow(kMain)->isOn());
    v.setFocusTo(RoutingCanvasFocus::mix(kMain));
    settle();
    EXPECT_EQ(inspector().mixPage()->outputsGroup()->footnoteLabel()->text(), chain().outputSummary(kMain));
    chain().disengage();
}

} // namespace
} // namespace olbrix::test
