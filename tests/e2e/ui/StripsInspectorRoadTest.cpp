// The strips console's banner and inspector end to end, by their widgets: what each device plays
// is measured.
#include "app/capture/CaptureController.h"
#include "app/view/FigureText.h"
#include "platform/au/effects/GainUnit.h"
#include "support/HeldTimers.h"
#include "support/MixIds.h"
#include "ui/strips/StripsFixture.h"
#include "ui/strips/TivaneStripsDestinationPage.h"
#include "ui/strips/TivaneStripsFocusBanner.h"
#include "ui/strips/TivaneStripsInsertRow.h"
#include "ui/strips/TivaneStripsInspector.h"
#include "ui/strips/TivaneStripsPageWidgets.h"
#include "ui/strips/TivaneStripsSourcePage.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QSlider>
#include <algorithm>
#include <cmath>

namespace olbrix::test {
namespace {

class StripsInspectorRoad : public StripsFixture {
protected:
    // A's level at the device in dBFS after `seconds`, kept in the test's report under `key`.
    double heardA(const char* key, hal::ObjectID device, double seconds = 1.0)
    {
        model.world.advance(seconds);
        const double level
            = 20.0 * std::log10(std::max(model.world.toneAt(device, MixWorld::kFrequencyA), 1e-9));
        RecordProperty(key, QString::number(level, 'f', 2).toStdString());
        return level;
    }
    TivaneStripsSourcePage* sourcePage() const { return view->inspector()->sourcePage(); }
    TivaneStripsDestinationPage* destinationPage() const { return view->inspector()->destinationPage(); }

    HeldTimers held { &MixRun::staticMetaObject, &CaptureController::staticMetaObject };
};

TEST_F(StripsInspectorRoad, TheBannerAndTheInspectorRunTheMix)
{
    chain().addChannel(AppSource { model.world.appB }, QStringLiteral("app-b"));
    auto& v = show({ SourceKind { AppSource { model.world.appA } } });
    chain().engage();
    ASSERT_TRUE(chain().isEngaged()) << chain().statusLine().toStdString();

    // From the banner: A joins the running mix and is heard once.
    ASSERT_EQ(v.banner()->sourceButton()->text(), QStringLiteral("Add to mix"));
    v.banner()->sourceButton()->click();
    EXPECT_EQ(chain().statusLine(), QStringLiteral("Added app-a to the mix."));
    EXPECT_NEAR(heardA("added", model.world.speakers), -12.0, 0.1);

    // The source page's fader: mid-range is −27 dB; Unity brings it back.
    v.banner()->sourceButton()->click(); // "In the mix — show strip"
    ASSERT_TRUE(sourcePage());
    sourcePage()->slider()->setValue(TivaneStripsSourcePage::kSteps / 2);
    const QString a = QStringLiteral("app.%1").arg(model.world.appA);
    const auto& channels = chain().channels();
    const float midRange = std::find_if(channels.begin(), channels.end(), [&](const MixChannel& c) {
        return c.id == a;
    })->gain;
    EXPECT_NEAR(20.0 * std::log10(midRange), -27.0, 0.05);
    EXPECT_EQ(sourcePage()->faderSection()->trailing(), FigureText::gain(midRange));
    EXPECT_NEAR(heardA("mid_range", model.world.speakers), -39.0, 0.2);
    sourcePage()->unityButton()->click();
    EXPECT_NEAR(heardA("unity", model.world.speakers), -12.0, 0.1);

    // Main's page: the built-in Trim from an empty slot, at −6 dB, then bypassed.
    v.setStripFocus(TivaneStripsID::destination(kMain));
    destinationPage()->insertRow(2)->emptyButton()->click();
    PluginPickerSheet* sheet = v.pluginSheet();
    ASSERT_TRUE(sheet);
    model.lastCatalog()->finish();
    int trim = -1;
    for (std::size_t i = 0; i < sheet->shown().size(); ++i)
        if (sheet->shown()[i].name == QStringLiteral("Trim"))
            trim = static_cast<int>(i);
    ASSERT_GE(trim, 0);
    sheet->pick(trim);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    settle();
    const auto inserts = chain().destination(kMain)->chain.slotList();
    ASSERT_EQ(inserts.size(), 1u);
    chain().loadedUnit(inserts[0].id, kMain)->parameterTree().parameter(au::GainUnit::kGain)->setValue(-6.0f);
    EXPECT_NEAR(heardA("trim_minus_6", model.world.speakers), -18.0, 0.1);
    destinationPage()->insertRow(0)->bypassButton()->click();
    EXPECT_NEAR(heardA("trim_bypassed", model.world.speakers), -12.0, 0.1);

    // The banner's toggle puts Main on the USB interface too: A plays at both.
    model.select({ ChannelSelection::Output { model.world.usb } });
    ASSERT_EQ(v.banner()->outputToggles().size(), 1u);
    v.banner()->outputToggles()[0]->click();
    EXPECT_EQ(chain().destination(kMain)->outputUIDs,
        (QStringList {
            QString::fromStdString(MixWorld::speakersUID), QString::fromStdString(MixWorld::usbUID) }));
    EXPECT_NEAR(heardA("usb", model.world.usb), -12.0, 0.2);
    EXPECT_NEAR(heardA("speakers_beside_usb", model.world.speakers, 0.5), -12.0, 0.2);

    // A send on the headphones fed by A, deleted from its page: the headphones fall silent.
    chain().addSend();
    v.setStripFocus(TivaneStripsID::destination(QStringLiteral("send.1")));
    destinationPage()->outputRow(model.world.headphones)->click();
    destinationPage()->feederRow(appID(model.world.appA))->click();
    EXPECT_NEAR(heardA("headphones_send", model.world.headphones), -12.0, 0.2);
    destinationPage()->deleteButton()->click();
    settle();
    EXPECT_EQ(destinationPage()->header()->name(), QStringLiteral("Main"));
    EXPECT_LT(heardA("headphones_after_delete", model.world.headphones), -80.0);
    chain().disengage();
}

} // namespace
} // namespace olbrix::test
