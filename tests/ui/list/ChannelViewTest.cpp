/*
 * Checks which sections the list's detail shows for the mix, an application, an input, an output
 * or something that no longer exists, and that the controls in them drive the model. show() opens
 * the view on a selection and model.select() changes it in the same view. Getters for sections
 * that are not shown return null, so a section is fetched again after the selection changes. The
 * chain runs on the simulated audio world, while recording goes to a fake recorder that counts its
 * calls.
 */
#include "support/ScopedLocale.h"
#include "ui/list/AddToMixSection.h"
#include "ui/list/DestinationsSection.h"
#include "ui/list/EngageSection.h"
#include "ui/list/ListViewFixture.h"
#include "ui/list/MixSection.h"
#include "ui/list/OutputDeviceDetail.h"
#include "ui/list/RecordSection.h"
#include "ui/list/SourceHeader.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <optional>
#include <vector>

namespace olbrix::test {
namespace {

using ListSelection = ListViewFixture;

TEST_F(ListSelection, SystemMixShowsTheWholeMix)
{
    // The empty selection stands for the system mix.
    auto& v = show({});
    ASSERT_TRUE(v.header());
    EXPECT_EQ(v.header()->title(), QStringLiteral("Mix"));
    EXPECT_EQ(
        v.header()->subtitle(), QStringLiteral("Sources \u2192 per-destination inserts \u2192 outputs"));
    EXPECT_EQ(v.header()->symbol(), QStringLiteral("slider.vertical.3"));
    EXPECT_TRUE(v.mixSection());
    EXPECT_TRUE(v.destinationsSection());
    EXPECT_TRUE(v.engageSection());
    EXPECT_TRUE(v.recordSection());
    EXPECT_FALSE(v.addToMixSection());
    EXPECT_FALSE(v.outputDeviceDetail());
    EXPECT_TRUE(v.placeholderText().isEmpty());
    // Showing the mix brings the chain into being; the placeholder test below checks the opposite
    // for a selection that is gone.
    EXPECT_TRUE(model.hasChain());
    screenshot(QStringLiteral("list-mix.png"));
}

TEST_F(ListSelection, AnApplicationShowsHowToBringItIn)
{
    auto& v = show({ AppSource { model.world.appA } });
    ASSERT_TRUE(v.header());
    EXPECT_EQ(v.header()->title(), QStringLiteral("app-a"));
    // An application is selected by its number in the audio system, while the subtitle shows its
    // process id. The two come from different fields of the world.
    EXPECT_EQ(v.header()->subtitle(), QStringLiteral("App \u00B7 pid %1").arg(model.world.pidA));
    EXPECT_EQ(v.header()->symbol(), QStringLiteral("app"));
    ASSERT_TRUE(v.addToMixSection());
    EXPECT_TRUE(v.routingHint());
    EXPECT_TRUE(v.recordSection());
    EXPECT_FALSE(v.mixSection());
    EXPECT_FALSE(v.engageSection());
    screenshot(QStringLiteral("list-app.png"));

    // "Add to Mix" turns into "In the mix"; an input with the same number is another source.
    EXPECT_TRUE(shown(v.addToMixSection()->addButton()));
    v.addToMixSection()->addButton()->click();
    EXPECT_EQ(model.chain().channels().size(), 1u);
    EXPECT_EQ(model.chain().channels()[0].name, QStringLiteral("app-a"));
    EXPECT_TRUE(shown(v.addToMixSection()->inMixLabel()));
    EXPECT_FALSE(shown(v.addToMixSection()->addButton()));
    // The channel is removed in the model, not through the view, and the button has to come back
    // without a new selection.
    model.chain().removeChannel(model.chain().channels()[0].id);
    EXPECT_TRUE(shown(v.addToMixSection()->addButton()));
}

TEST_F(ListSelection, DevicesShowTheirHeaderAndSections)
{
    // The reference keeps its name for the whole test, although the same view later shows an
    // output.
    auto& input = show({ InputDeviceSource { model.world.lineIn } });
    ASSERT_TRUE(input.header());
    EXPECT_EQ(input.header()->title(), QStringLiteral("Line In"));
    EXPECT_EQ(input.header()->subtitle(),
        QStringLiteral("Input \u00B7 ") + model.device(model.world.lineIn).transport.displayName()
            + QStringLiteral(" \u00B7 2 in"));
    EXPECT_EQ(input.header()->symbol(), QStringLiteral("mic"));
    EXPECT_TRUE(input.addToMixSection());
    EXPECT_TRUE(input.routingHint());
    EXPECT_TRUE(input.recordSection());
    screenshot(QStringLiteral("list-input.png"));

    // An output device selected as an input is still found: the look-up uses every device.
    model.select({ InputDeviceSource { model.world.usb } });
    ASSERT_TRUE(input.header());
    EXPECT_EQ(input.header()->title(), QStringLiteral("USB Interface"));
    EXPECT_TRUE(input.addToMixSection());

    model.select({ ChannelSelection::Output { model.world.usb } });
    ASSERT_TRUE(input.header());
    // Only the two ends of the subtitle are compared, leaving out the transport name between them.
    EXPECT_TRUE(input.header()->subtitle().startsWith(QStringLiteral("Output \u00B7 ")));
    EXPECT_TRUE(input.header()->subtitle().endsWith(QStringLiteral(" \u00B7 2 out")));
    EXPECT_EQ(input.header()->symbol(), QStringLiteral("hifispeaker"));
    EXPECT_TRUE(input.outputDeviceDetail());
    // An output is no source, so it can be neither recorded nor added to the mix.
    EXPECT_FALSE(input.recordSection());
    EXPECT_FALSE(input.addToMixSection());
    screenshot(QStringLiteral("list-output.png"));
}

TEST_F(ListSelection, MissingApplicationsAndDevicesShowOnlyAPlaceholder)
{
    // The number matches no process in the world, as it matches no device further down.
    auto& v = show({ AppSource { 999999 } });
    EXPECT_EQ(v.placeholderText(), QStringLiteral("App closed"));
    EXPECT_FALSE(v.header());
    EXPECT_FALSE(v.recordSection());
    // The chain and the capture are made on first use. A placeholder needs neither, so looking at
    // something that is gone must not create them.
    EXPECT_FALSE(model.hasChain());
    EXPECT_FALSE(model.captureUsed);
    screenshot(QStringLiteral("list-placeholder.png"));

    model.select({ ChannelSelection::Output { 999999 } });
    EXPECT_EQ(v.placeholderText(), QStringLiteral("Device disconnected"));
    model.select({ InputDeviceSource { 999999 } });
    EXPECT_EQ(v.placeholderText(), QStringLiteral("Device disconnected"));
    EXPECT_FALSE(v.header());
    EXPECT_FALSE(model.hasChain());
}

TEST_F(ListSelection, AnApplicationThatQuitsTurnsIntoThePlaceholder)
{
    auto& v = show({ AppSource { model.world.appB } });
    ASSERT_TRUE(v.addToMixSection());
    model.world.server().quitProcess(model.world.appB);
    // The view learns of the quit through the main queue, so the test pumps it until a placeholder
    // appears. If none does, the assertion ends the test here.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !v.placeholderText().isEmpty(); }));
    EXPECT_EQ(v.placeholderText(), QStringLiteral("App closed"));
    EXPECT_FALSE(v.addToMixSection());
}

TEST_F(ListSelection, OutputDeviceDetailSendsMainThere)
{
    // The sample rate is written with the locale's group separator, so "48,000" needs an English
    // locale. The optional lets the test give the locale back as soon as the text is checked,
    // before the routing part.
    std::optional<ScopedLocale> english;
    english.emplace(QLocale(QLocale::English, QLocale::UnitedStates));
    auto& v = show({ ChannelSelection::Output { model.world.usb } });
    auto* detail = v.outputDeviceDetail();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->sampleRate()->text(), QStringLiteral("48,000 Hz"));
    EXPECT_EQ(detail->uid()->text(), QString::fromStdString(MixWorld::usbUID));
    EXPECT_TRUE(detail->uid()->textInteractionFlags() & Qt::TextSelectableByMouse);
    english.reset();

    const QString speakers = QString::fromStdString(MixWorld::speakersUID);
    const QString usb = QString::fromStdString(MixWorld::usbUID);
    // Main plays to the speakers alone, so the switch for the USB interface starts off. Switching
    // it on appends the interface, giving speakers then USB, and switching it off removes only
    // that entry.
    model.chain().setOutputs({ speakers }, MasterChainController::mainID);
    EXPECT_FALSE(detail->sendMainSwitch()->isChecked());
    detail->sendMainSwitch()->click();
    EXPECT_EQ(model.chain().destination(MasterChainController::mainID)->outputUIDs,
        (QStringList { speakers, usb }));
    EXPECT_TRUE(detail->sendMainSwitch()->isChecked());
    detail->sendMainSwitch()->click();
    EXPECT_EQ(
        model.chain().destination(MasterChainController::mainID)->outputUIDs, (QStringList { speakers }));
}

TEST_F(ListSelection, EngageSwitchRunsTheMixAndShowsItsStatus)
{
    auto& v = show({});
    auto* engage = v.engageSection();
    ASSERT_TRUE(engage);
    EXPECT_EQ(engage->statusLine()->text(), QStringLiteral("Idle. Engage to run audio through the mix."));
    engage->engageSwitch()->click();
    EXPECT_TRUE(model.chain().isEngaged());
    EXPECT_TRUE(engage->engageSwitch()->isChecked());
    EXPECT_EQ(engage->statusLine()->text(), model.chain().statusLine());
    // The empty mix got the system mix, which its row shows.
    EXPECT_TRUE(v.mixSection()->row(QStringLiteral("sys")));
    engage->engageSwitch()->click();
    EXPECT_FALSE(model.chain().isEngaged());
    // The longer text with the hint to engage belongs to a mix that has not run yet; after a stop
    // the line is just "Idle."
    EXPECT_EQ(engage->statusLine()->text(), QStringLiteral("Idle."));
}

// Cycles the mix could not fill show under its status, as the strips and the canvas count them.
TEST_F(ListSelection, LostCyclesShowUnderTheStatus)
{
    auto& v = show({});
    auto* engage = v.engageSection();
    ASSERT_TRUE(engage);
    auto& chain = model.chain();
    chain.engage();
    model.world.advance(0.2);
    chain.refreshMeters();
    // isVisibleTo() asks whether the label would show if its section did, so the answer does not
    // depend on the window being on screen. Running normally for 0.2 s must leave it hidden.
    EXPECT_FALSE(engage->underruns()->isVisibleTo(engage));
    // A source that hands over one block and then nothing starves a cycle of Main's device each cycle.
    const QString main = MasterChainController::mainID;
    const auto starved = chain.routing().addSource(QStringLiteral("dev.99"));
    chain.routing().connect(QStringLiteral("dev.99"), main);
    // The block holds 2048 zeros, that is two channels of 1024 frames for each write. Silence is
    // enough, because the test counts cycles and does not listen.
    const std::vector<float> block(2 * 1024, 0.0f);
    starved->write(block.data(), 1024);
    starved->write(block.data(), 1024);
    // The wait is counted in the device's own cycles, not in time: the clock moves by 1 ms until
    // eight more have run, whatever their length.
    const auto cycles = model.world.server().cycleCount(model.world.speakers);
    while (model.world.server().cycleCount(model.world.speakers) < cycles + 8)
        model.world.advance(0.001);
    // The count reaches the section when the meters are refreshed, so this has to come before the
    // label is read.
    chain.refreshMeters();
    // More than one lost cycle is required, which also makes the plural in the expected text
    // right.
    ASSERT_GT(chain.underruns(), 1u);
    EXPECT_TRUE(engage->underruns()->isVisibleTo(engage));
    EXPECT_EQ(engage->underruns()->text(), QString::number(chain.underruns()) + QStringLiteral(" underruns"));
    chain.routing().disconnect(QStringLiteral("dev.99"), main);
    chain.disengage();
}

TEST_F(ListSelection, AFailedEngageLeavesTheSwitchOff)
{
    auto& v = show({});
    // The fault must be in place before the click, so that the engage meets it when it creates the
    // tap.
    hal::FaultRule rule;
    rule.call = hal::Call::createProcessTap;
    rule.status = 42;
    model.world.server().injectFault(rule);
    v.engageSection()->engageSwitch()->click();
    EXPECT_FALSE(model.chain().isEngaged());
    // A check box flips itself when clicked, before anyone knows whether the engage works. The
    // view has to set it back to what the chain reports.
    EXPECT_FALSE(v.engageSection()->engageSwitch()->isChecked());
    EXPECT_TRUE(
        v.engageSection()->statusLine()->text().startsWith(QStringLiteral("Nothing could be opened")));
}

TEST_F(ListSelection, RecordSectionRecordsItsSourceAndStopsAnyRecording)
{
    // The elapsed time is written with the locale's decimal separator, so the expected "2.3" needs
    // an English locale.
    const ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    auto& v = show({ AppSource { model.world.appA } });
    auto* record = v.recordSection();
    ASSERT_TRUE(record);
    EXPECT_FALSE(shown(record->revealButton()));
    EXPECT_FALSE(shown(record->elapsed()));
    record->recordButton()->click();
    ASSERT_TRUE(model.fakeRecorder.source);
    EXPECT_EQ(*model.fakeRecorder.source, SourceKind(AppSource { model.world.appA }));
    EXPECT_TRUE(record->recordButton()->text().contains(QStringLiteral("Stop")));
    // Changing the fake's fields tells nobody; the view reads them when changed() is emitted. The
    // 2.26 seconds are rounded to one decimal, giving "2.3".
    model.fakeRecorder.seconds = 2.26;
    emit model.fakeRecorder.changed();
    EXPECT_TRUE(shown(record->elapsed()));
    EXPECT_EQ(record->elapsed()->text(), QStringLiteral("2.3"));
    EXPECT_EQ(record->statusLine()->text(), model.fakeRecorder.status);

    // A recording started elsewhere shows "Stop" here too, whatever its source.
    model.select({});
    // The new selection has its own record section, so the earlier pointer is not used again.
    record = v.recordSection();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->recordButton()->text().contains(QStringLiteral("Stop")));
    // While a take runs, the button stops it even though another source is now selected: one stop,
    // and still one record.
    record->recordButton()->click();
    EXPECT_EQ(model.fakeRecorder.stops, 1);
    EXPECT_EQ(model.fakeRecorder.records, 1);
    EXPECT_TRUE(shown(record->revealButton()));
    EXPECT_EQ(record->revealButton()->toolTip(), QStringLiteral("take.wav"));
    record->revealButton()->click();
    EXPECT_EQ(model.fakeRecorder.reveals, 1);
    // With nothing running, the next click records the current selection, the system mix, and no
    // longer the application.
    record->recordButton()->click();
    EXPECT_EQ(*model.fakeRecorder.source, SourceKind(SystemMixSource {}));
}

} // namespace
} // namespace olbrix::test
