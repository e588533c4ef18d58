#include "platform/au/BuiltInEffects.h"
#include "platform/au/effects/GainUnit.h"
#include "ui/list/DestinationsSection.h"
#include "ui/list/EngageSection.h"
#include "ui/list/InsertsBlock.h"
#include "ui/list/ListViewFixture.h"
#include "ui/list/MixSection.h"
#include "ui/list/OutputPicker.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QCheckBox>
#include <QPushButton>
#include <cmath>

namespace olbrix::test {
namespace {

using ListRoad = ListViewFixture;

// From the widgets alone: app A goes to a new send on the USB interface only, with a trim picked
// from the picker in the send's chain; what each device plays is measured.
TEST_F(ListRoad, AnAppRoutedToASendIsHeardOnlyOnTheSendsDevice)
{
    auto& v = show({});
    MixSection* mix = v.mixSection();
    ListViewFixture::item(mix->addSourceButton(), QStringLiteral("app-a"))->trigger();
    const QString a = QStringLiteral("app.") + QString::number(model.world.appA);
    ASSERT_TRUE(mix->row(a));

    v.destinationsSection()->addSendButton()->click();
    DestinationSection* send = v.destinationsSection()->section(QStringLiteral("send.1"));
    ASSERT_TRUE(send);
    SourceRow* row = mix->row(a);
    ListViewFixture::item(row->routeButton(), QStringLiteral("Send 1"))->trigger();
    ListViewFixture::item(row->routeButton(), QStringLiteral("Main"))->trigger();
    send->outputs()->outputSwitch(model.world.usb)->click();

    send->inserts()->addPluginButton()->click();
    PluginPickerSheet* sheet = v.pluginSheet();
    ASSERT_TRUE(sheet);
    model.lastCatalog()->finish();
    int trimRow = -1;
    for (std::size_t i = 0; i < sheet->shown().size(); ++i)
        if (sheet->shown()[i].id.contains(QStringLiteral(":7472696d:")))
            trimRow = static_cast<int>(i);
    ASSERT_GE(trimRow, 0);
    sheet->pick(trimRow);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !model.chain().isBusy(); }));
    const auto inserted = model.chain().destination(QStringLiteral("send.1"))->chain.slotList();
    ASSERT_EQ(inserted.size(), 1u);

    v.engageSection()->engageSwitch()->click();
    ASSERT_TRUE(model.chain().isEngaged()) << model.chain().statusLine().toStdString();
    model.world.advance(1.0);
    const double heard = model.world.toneAt(model.world.usb, MixWorld::kFrequencyA);
    EXPECT_NEAR(heard, MixWorld::kToneLevel, 0.05);
    EXPECT_LT(model.world.toneAt(model.world.speakers, MixWorld::kFrequencyA), 0.005);
    // B still plays on the speakers, untouched.
    EXPECT_GT(model.world.toneAt(model.world.speakers, MixWorld::kFrequencyB), 0.2);

    // The picked trim is in the send's path: turned down 12 dB, the USB interface plays A a
    // quarter as loud.
    const auto unit = model.chain().loadedUnit(inserted[0].id, QStringLiteral("send.1"));
    ASSERT_TRUE(unit);
    unit->parameterTree().parameter(au::GainUnit::kGain)->setValue(-12.0f);
    model.world.advance(1.0);
    EXPECT_NEAR(model.world.toneAt(model.world.usb, MixWorld::kFrequencyA),
        heard / std::pow(10.0, 12.0 / 20.0), 0.02);

    v.engageSection()->engageSwitch()->click();
    EXPECT_FALSE(model.chain().isEngaged());
}

} // namespace
} // namespace olbrix::test
