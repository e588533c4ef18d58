#include "StripsFixture.h"
#include "app/capture/CaptureController.h"
#include "app/view/FigureText.h"
#include "support/MixIds.h"
#include "support/au/ControlledComponent.h"
#include "ui/PictureChecks.h"
#include "ui/palettes/Native.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsDestinationLabels.h"
#include "ui/strips/TivaneStripsDestinationPage.h"
#include "ui/strips/TivaneStripsFocusBanner.h"
#include "ui/strips/TivaneStripsInsertRow.h"
#include "ui/strips/TivaneStripsInspector.h"
#include "ui/strips/TivaneStripsNamePlate.h"
#include "ui/strips/TivaneStripsPageWidgets.h"
#include "ui/strips/TivaneStripsSourcePage.h"
#include "ui/strips/TivaneStripsTinyButton.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace olbrix::test {
namespace {

using StripsInspector = StripsFixture;

TivaneStripsSourcePage* sourcePage(TivaneStripsView& v)
{
    return v.inspector()->sourcePage();
}

TivaneStripsDestinationPage* destinationPage(TivaneStripsView& v)
{
    return v.inspector()->destinationPage();
}

// The empty mix's page, laid out first as the view is built and then at its shown width: every
// wrapped note is as tall as its lines at that width, as it is after any later layout.
TEST_F(StripsInspector, WrappedNotesTakeTheHeightOfTheirLinesFromTheFirstLayout)
{
    auto& v = show();
    std::vector<QLabel*> notes;
    for (QLabel* label : v.inspector()->findChildren<QLabel*>())
        if (label->isVisible() && label->wordWrap() && !label->text().isEmpty())
            notes.push_back(label);
    ASSERT_GE(notes.size(), 2u);
    for (QLabel* note : notes) {
        SCOPED_TRACE(note->text().toStdString());
        EXPECT_EQ(note->height(), note->heightForWidth(note->width()));
    }
}

TEST_F(StripsInspector, AStripThatWentLeavesANotice)
{
    auto& v = show();
    for (const TivaneStripsLayout layout : TivaneStripsLayouts::allCases) {
        v.setStripsLayout(layout);
        v.setStripFocus(TivaneStripsID::source(QStringLiteral("app.999")));
        EXPECT_EQ(v.inspector()->goneMessage(), QStringLiteral("That source left the mix."));
        EXPECT_EQ(v.inspector()->goneHint(), QStringLiteral("Pick another strip in the rack."));
    }
    chain().addSend();
    destination(QStringLiteral("send.1"))->fxButton()->click(); // focuses it (and opens the picker)
    v.pluginSheet()->reject();
    settle();
    ASSERT_TRUE(destinationPage(v));
    destination(QStringLiteral("send.1"))->removeButton()->click();
    settle();
    EXPECT_EQ(v.inspector()->goneMessage(), QStringLiteral("That destination was removed."));
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::destination(QStringLiteral("send.1"))); // nothing moves it
}

TEST_F(StripsInspector, TheSourcePageFaderFollowsTheGainLaw)
{
    const QString a = addA();
    auto& v = show({ SourceKind { AppSource { model.world.appA } } });
    TivaneStripsSourcePage* page = sourcePage(v);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->header()->mark(), QStringLiteral("APP"));
    EXPECT_EQ(page->header()->kind(), QStringLiteral("SOURCE \u00B7 in the mix"));
    QSlider* slider = page->slider();
    const auto gain = [&] { return chain().channels()[0].gain; };

    const struct {
        float gain;
        int value;
    } shown[] = {
        { 0.0f, 0 },
        { 1.0f, static_cast<int>(std::lround(60.0 / 66.0 * TivaneStripsSourcePage::kSteps)) },
        { 2.0f, TivaneStripsSourcePage::kSteps },
        { 4.0f, TivaneStripsSourcePage::kSteps },
    };
    for (const auto& c : shown) {
        chain().setGain(a, c.gain);
        EXPECT_EQ(page->faderSection()->trailing(), FigureText::gain(c.gain));
        EXPECT_EQ(slider->value(), c.value) << c.gain;
        EXPECT_EQ(gain(), c.gain) << "showing a gain never writes it";
    }

    chain().setGain(a, 0.0f);
    page->unityButton()->click();
    EXPECT_EQ(gain(), 1.0f);
    EXPECT_EQ(page->faderSection()->trailing(), FigureText::gain(1.0f));
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd); // an arrow key: a tenth of a dB
    EXPECT_NEAR(20.0 * std::log10(gain()), 0.1, 0.005); // the slider's step, near enough
    EXPECT_EQ(page->faderSection()->trailing(), FigureText::gain(gain()));
    slider->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(gain(), 0.0f); // silence, not −60 dB
    slider->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_NEAR(gain(), std::pow(10.0, 6.0 / 20.0), 1e-6);

    // While the user holds the slider, the model is not written into it.
    slider->setSliderDown(true);
    const int held = slider->value();
    chain().setGain(a, 0.5f);
    EXPECT_EQ(slider->value(), held);
    slider->setSliderDown(false);
    chain().setGain(a, 0.25f);
    EXPECT_NE(slider->value(), held);
}

TEST_F(StripsInspector, TheSourcePageRoutesAndRemovesAMutedSource)
{
    const QString a = addA();
    chain().addSend();
    auto& v = show({ SourceKind { AppSource { model.world.appA } } });
    TivaneStripsSourcePage* page = sourcePage(v);
    ASSERT_TRUE(page->outputRow(kMain));
    EXPECT_TRUE(page->outputRow(kMain)->isOn());
    EXPECT_EQ(page->outputRow(kMain)->tag(), QStringLiteral("MAIN"));
    EXPECT_EQ(page->outputRow(kMain)->tint(), Tivane::accent);
    EXPECT_FALSE(page->outputRow(QStringLiteral("send.1"))->isOn());
    EXPECT_EQ(page->outputRow(QStringLiteral("send.1"))->tag(), QStringLiteral("SEND"));
    EXPECT_EQ(page->outputRow(QStringLiteral("send.1"))->tint(), Tivane::warn);
    page->outputRow(QStringLiteral("send.1"))->click();
    EXPECT_TRUE(chain().isRouted(a, QStringLiteral("send.1")));
    page->addDestinationButton()->click();
    ASSERT_TRUE(page->outputRow(QStringLiteral("send.2")));
    EXPECT_FALSE(page->outputRow(QStringLiteral("send.2"))->isOn());
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::source(a));
    EXPECT_TRUE(page->note()->text().startsWith(QStringLiteral("Per-app capture.")));

    source(a)->muteButton()->click();
    ASSERT_TRUE(chain().gainBeforeMute(a));
    QPointer<TivaneStripsSourcePage> gone = page;
    page->removeButton()->click();
    EXPECT_TRUE(chain().channels().empty());
    EXPECT_FALSE(chain().gainBeforeMute(a));
    EXPECT_EQ(v.stripFocus(), TivaneStripsID::destination(kMain));
    ASSERT_TRUE(destinationPage(v));
    settle();
    EXPECT_FALSE(gone);
}

TEST_F(StripsInspector, TheRecordButtonTakesThisSourceAndLeavesAnotherTakeAlone)
{
    const QString a = addA();
    chain().addChannel(AppSource { model.world.appB }, QStringLiteral("app-b"));
    const QString b = appID(model.world.appB);
    auto& v = show({ SourceKind { AppSource { model.world.appA } } });
    CaptureController& capture = model.capture();
    TivaneStripsRecordButton* record = sourcePage(v)->recordButton();
    EXPECT_EQ(record->text(), QStringLiteral("Record this source"));
    EXPECT_EQ(record->elapsed(), QString());
    EXPECT_FALSE(sourcePage(v)->revealButton());

    record->click();
    ASSERT_TRUE(capture.isRecording()) << capture.statusLine().toStdString();
    EXPECT_EQ(record->text(), QStringLiteral("Stop"));
    EXPECT_EQ(record->elapsed(), QStringLiteral("0.0 s"));
    model.world.advance(0.5);
    capture.refreshMeter();
    EXPECT_EQ(record->elapsed(), QString::asprintf("%.1f s", capture.elapsed()));

    // B's page while A records: A's time shows, the button does not offer to stop, and does nothing.
    v.setStripFocus(TivaneStripsID::source(b));
    record = sourcePage(v)->recordButton();
    EXPECT_EQ(record->text(), QStringLiteral("Record this source"));
    EXPECT_EQ(record->elapsed(), QString::asprintf("%.1f s", capture.elapsed()));
    record->click();
    record->click();
    EXPECT_TRUE(capture.isRecording());
    EXPECT_EQ(capture.source(), CaptureController::Source { SourceKind { AppSource { model.world.appA } } });
    EXPECT_EQ(sourcePage(v)->recordButton()->text(), QStringLiteral("Record this source"));

    v.setStripFocus(TivaneStripsID::source(a));
    sourcePage(v)->recordButton()->click();
    ASSERT_FALSE(capture.isRecording());
    ASSERT_TRUE(sourcePage(v)->revealButton()); // after a stop
    EXPECT_EQ(sourcePage(v)->captureStatus()->text(), capture.statusLine());
    sourcePage(v)->recordButton()->click();
    ASSERT_TRUE(capture.isRecording());
    EXPECT_FALSE(sourcePage(v)->revealButton()); // gone when a take starts
    capture.stop();
}

TEST_F(StripsInspector, SystemMixAndInputPagesHaveTheirMarksAndNotes)
{
    chain().addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
    chain().addChannel(InputDeviceSource { model.world.lineIn }, QStringLiteral("Line In"));
    auto& v = show();
    v.setStripFocus(TivaneStripsID::source(QStringLiteral("sys")));
    EXPECT_EQ(sourcePage(v)->header()->mark(), QStringLiteral("SYS"));
    EXPECT_TRUE(sourcePage(v)->note()->text().startsWith(QStringLiteral("The whole system, tapped once.")));
    v.setStripFocus(TivaneStripsID::source(QStringLiteral("dev.%1").arg(model.world.lineIn)));
    EXPECT_EQ(sourcePage(v)->header()->mark(), QStringLiteral("HW"));
    EXPECT_TRUE(sourcePage(v)->note()->text().startsWith(QStringLiteral("Analog in.")));
}

TEST_F(StripsInspector, DestinationPagesShowTheirOwnSections)
{
    chain().addSend();
    auto& v = show();
    ASSERT_TRUE(destinationPage(v));
    EXPECT_EQ(destinationPage(v)->header()->mark(), QStringLiteral("MAIN"));
    EXPECT_EQ(destinationPage(v)->header()->kind(), QStringLiteral("DESTINATION \u00B7 monitor bus"));
    EXPECT_EQ(destinationPage(v)->sectionTitles(),
        (QStringList { QStringLiteral("OUTPUT ASSIGNMENT"), QStringLiteral("INSERTS"),
            QStringLiteral("FEEDING IT"), QStringLiteral("DELAY"), QStringLiteral("CHAIN PRESETS") }));
    EXPECT_TRUE(destinationPage(v)->nothingFeeding()->isVisibleTo(destinationPage(v)));
    EXPECT_EQ(destinationPage(v)->readout(3)->value(), QStringLiteral("0"));
    EXPECT_EQ(destinationPage(v)->readout(3)->tint(), Tivane::bad);

    v.setStripFocus(TivaneStripsID::destination(QStringLiteral("send.1")));
    TivaneStripsDestinationPage* page = destinationPage(v);
    EXPECT_EQ(page->header()->mark(), QStringLiteral("SEND"));
    EXPECT_EQ(page->header()->kind(), QStringLiteral("DESTINATION \u00B7 send"));
    EXPECT_EQ(page->sectionTitles(),
        (QStringList { QStringLiteral("NAME"), QStringLiteral("OUTPUT ASSIGNMENT"), QStringLiteral("INSERTS"),
            QStringLiteral("FEEDING IT"), QStringLiteral("DELAY"), QStringLiteral("STRIP") }));
    EXPECT_EQ(page->outputSummary()->text(), QStringLiteral("No output \u2014 goes nowhere yet."));
    EXPECT_EQ(page->readout(4)->value(), QStringLiteral("0"));
    EXPECT_EQ(page->readout(4)->tint(), Tivane::bad);

    // Output rows: the visible devices by name, their transport as the tag.
    ASSERT_TRUE(page->outputRow(model.world.usb));
    EXPECT_EQ(page->outputRow(model.world.usb)->tag(), QStringLiteral("Built-in"));
    page->outputRow(model.world.usb)->click();
    EXPECT_EQ(chain().destination(QStringLiteral("send.1"))->outputUIDs,
        (QStringList { QString::fromStdString(MixWorld::usbUID) }));
    EXPECT_TRUE(page->outputRow(model.world.usb)->isOn());
    EXPECT_EQ(page->outputSummary()->text(), QStringLiteral("1 output \u2014 playing direct, no aggregate."));

    // The feeders: every source, on where it feeds this destination.
    const QString a = addA();
    EXPECT_FALSE(page->nothingFeeding()->isVisibleTo(page));
    ASSERT_TRUE(page->feederRow(a));
    EXPECT_FALSE(page->feederRow(a)->isOn());
    EXPECT_EQ(page->feederRow(a)->tag(), QStringLiteral("APP"));
    page->feederRow(a)->click();
    EXPECT_TRUE(chain().isRouted(a, QStringLiteral("send.1")));
    EXPECT_EQ(page->readout(3)->value(), QStringLiteral("1"));
    EXPECT_EQ(page->readout(3)->tint(), Tivane::text);
}

TEST_F(StripsInspector, InsertRowsCountLetterAndMove)
{
    auto& v = show();
    const struct {
        int inserts;
        int rows;
        QString last;
    } counts[] = { { 0, 5, QStringLiteral("e") }, { 4, 5, QStringLiteral("e") },
        { 5, 6, QStringLiteral("f") }, { 9, 10, QStringLiteral("10") } };
    const auto trim = installed(au::kSubtypeTrim);
    int loaded = 0;
    for (const auto& c : counts) {
        for (; loaded < c.inserts; ++loaded)
            load(trim);
        TivaneStripsDestinationPage* page = destinationPage(v);
        ASSERT_EQ(page->insertRowCount(), c.rows);
        EXPECT_EQ(page->insertRow(c.rows - 1)->letter(), c.last);
        EXPECT_TRUE(page->insertRow(c.rows - 1)->emptyButton());
        if (c.inserts == 9) {
            EXPECT_EQ(page->insertRow(8)->letter(), QStringLiteral("9"));
        }
    }
    EXPECT_EQ(destinationPage(v)->readout(1)->value(), QStringLiteral("9"));
    EXPECT_FALSE(destinationPage(v)->insertRow(0)->upButton()->isEnabled());
    EXPECT_FALSE(destinationPage(v)->insertRow(8)->downButton()->isEnabled());
    EXPECT_TRUE(destinationPage(v)->insertRow(8)->upButton()->isEnabled());
}

TEST_F(StripsInspector, InsertControlsMoveBypassAndRemove)
{
    auto& v = show();
    load(installed(au::kSubtypeTrim));
    load(installed(au::kSubtypeParametricEQ));
    load(installed(au::kSubtypeLimiter));
    const QStringList abc = insertNames();
    ASSERT_EQ(abc.size(), 3);
    TivaneStripsDestinationPage* page = destinationPage(v);
    page->insertRow(0)->downButton()->click();
    EXPECT_EQ(insertNames(), (QStringList { abc[1], abc[0], abc[2] }));
    page->insertRow(1)->upButton()->click(); // back to a, b, c
    page->insertRow(2)->upButton()->click();
    EXPECT_EQ(insertNames(), (QStringList { abc[0], abc[2], abc[1] }));

    TivaneStripsInsertRow* row = page->insertRow(0);
    EXPECT_EQ(row->nameButton()->toolTip(),
        QStringLiteral("Open %1 \u2014 %2")
            .arg(abc[0], chain().destination(kMain)->chain.slotList()[0].manufacturer));
    row->bypassButton()->click();
    EXPECT_TRUE(chain().destination(kMain)->chain.slotList()[0].isBypassed);
    EXPECT_EQ(row->bypassButton()->tint(), Tivane::warn);
    EXPECT_EQ(page->readout(1)->value(), QStringLiteral("3"));
    EXPECT_EQ(page->readout(2)->value(), QStringLiteral("2"));

    row->removeButton()->click();
    EXPECT_EQ(insertNames(), (QStringList { abc[2], abc[1] }));
    settle();
    EXPECT_EQ(page->insertRowCount(), 5);

    // An empty row asks for the picker for this destination.
    page->insertRow(4)->emptyButton()->click();
    ASSERT_TRUE(v.pluginTarget());
    EXPECT_EQ(v.pluginTarget()->id, kMain);
    v.pluginSheet()->reject();
    settle();
}

// "Reported PDC" and the inserts' time are the inserts' own delay, judged against 15 ms: the edge
// rings and the output a listener also hears are not in it.
TEST_F(StripsInspector, TheReportedPluginDelayIsTheInsertsOwn)
{
    addA();
    auto& v = show();
    EXPECT_EQ(destinationPage(v)->readout(0)->value(), QStringLiteral("0.0 ms"));
    EXPECT_EQ(destinationPage(v)->readout(0)->tint(), Tivane::dim);
    EXPECT_EQ(destinationPage(v)->insertsSection()->trailing(), QString());

    // The figure is read when the page is drawn, here for a change of focus.
    const auto redraw = [&] {
        v.setStripFocus(TivaneStripsID::source(appID(model.world.appA)));
        v.setStripFocus(TivaneStripsID::destination(kMain));
    };
    load(installed(au::kSubtypeLimiter));
    const InsertSlot slot = chain().destination(kMain)->chain.slotList().front();
    const double ms = chain().loadedUnit(slot.id, kMain)->latency() * 1000.0;
    ASSERT_GT(ms, 0.0);
    const QString text = QString::asprintf("%.1f ms", ms);
    redraw();
    EXPECT_EQ(destinationPage(v)->readout(0)->value(), text);
    EXPECT_EQ(destinationPage(v)->readout(0)->tint(), TivaneStripsDestinationLabels::pdcColour(ms));
    EXPECT_EQ(destinationPage(v)->insertsSection()->trailing(), text);
    chain().engage();
    ASSERT_TRUE(chain().isEngaged());
    redraw();
    EXPECT_EQ(destinationPage(v)->readout(0)->value(), text) << "the rings and the output are not in it";
    chain().toggleBypass(slot.id, kMain);
    redraw();
    EXPECT_EQ(destinationPage(v)->readout(0)->value(), QStringLiteral("0.0 ms"));
    chain().disengage();
}

TEST_F(StripsInspector, TheSendNameRenamesPerKeystrokeAndKeepsTheFocus)
{
    chain().addSend();
    auto& v = show();
    v.setStripFocus(TivaneStripsID::destination(QStringLiteral("send.1")));
    QLineEdit* field = destinationPage(v)->nameField();
    EXPECT_EQ(field->text(), QStringLiteral("Send 1"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Send name"));
    v.activateWindow();
    field->setFocus();
    field->selectAll();
    QStringList names;
    for (const QChar c : QStringLiteral("Bus")) {
        QTest::keyClicks(field, QString(c));
        names.append(chain().destination(QStringLiteral("send.1"))->name);
    }
    EXPECT_EQ(names, (QStringList { QStringLiteral("B"), QStringLiteral("Bu"), QStringLiteral("Bus") }));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(destinationPage(v)->nameField(), field); // the same field, kept in place
    EXPECT_EQ(destination(QStringLiteral("send.1"))->namePlate()->name(), QStringLiteral("Bus"));

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(chain().destination(QStringLiteral("send.1"))->name, QString());
    EXPECT_EQ(field->text(), QString());
}

TEST_F(StripsInspector, PresetsSaveAsTypedEmptyTheFieldAndRecallWhenIdle)
{
    // What an earlier test of this program saved is not there to be offered.
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                               .filePath(QStringLiteral("OLBRIX/Chains"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    auto& v = show();
    TivaneStripsDestinationPage* page = destinationPage(v);
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_FALSE(page->recallButton()); // nothing saved yet

    v.activateWindow();
    page->presetField()->setFocus();
    QTest::keyClicks(page->presetField(), QStringLiteral("   "));
    EXPECT_EQ(v.presetName(), QStringLiteral("   "));
    EXPECT_TRUE(page->saveButton()->isEnabled());
    page->saveButton()->click();
    EXPECT_EQ(chain().statusLine(), QStringLiteral("Saved chain '   '."));
    EXPECT_TRUE(chain().presetNames().contains(QStringLiteral("   ")));
    EXPECT_EQ(page->presetField()->text(), QString());
    EXPECT_EQ(v.presetName(), QString());
    ASSERT_TRUE(page->recallButton());
    EXPECT_EQ(titles(page->recallButton()), chain().presetNames());

    // A folder that cannot be written: the failure goes to the status line, the field empties too.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // The superuser writes into a read-only folder: there a file stands in the folder's place.
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away")));
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QTest::keyClicks(page->presetField(), QStringLiteral("Warm"));
    page->saveButton()->click();
    if (superuser) {
        QFile::remove(folder);
        QDir().rename(folder + QStringLiteral(".away"), folder);
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(chain().statusLine().startsWith(QStringLiteral("Save failed: ")))
        << chain().statusLine().toStdString();
    EXPECT_EQ(page->presetField()->text(), QString());
    EXPECT_FALSE(page->saveButton()->isEnabled());
    // The failed save listed the folder again off the main thread, perhaps while it stood away:
    // a later listing supersedes that one, so list it now it is back and let that land.
    chain().refreshPresetList();
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return chain().presetNames() == QStringList { QStringLiteral("   ") }; }));

    // While a load is in flight, "Recall…" and the empty slots wait; the rest stays enabled.
    const au::ComponentDescription held { au::kTypeEffect, au::fourCharCode("held"), au::fourCharCode("Test"),
        0, 0 };
    ControlledComponent component { held, "Held" };
    component.hold();
    chain().addPlugin(
        AudioUnitDescriptor { AudioUnitDescriptor::componentID(held.type, held.subtype, held.manufacturer),
            QStringLiteral("Held"), QStringLiteral("Test Maker"), QStringLiteral("Effect"), false, true,
            false, QStringLiteral("1.0") },
        kMain);
    ASSERT_TRUE(chain().isBusy());
    ASSERT_TRUE(page->recallButton());
    EXPECT_FALSE(page->recallButton()->isEnabled());
    EXPECT_FALSE(page->insertRow(0)->emptyButton()->isEnabled());
    EXPECT_FALSE(destination(kMain)->fxButton()->isEnabled());
    EXPECT_TRUE(page->outputRow(model.world.speakers)->isEnabled());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return component.requestCount() == 1; }));
    component.answerHeld();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    ASSERT_TRUE(page->recallButton());
    EXPECT_TRUE(page->recallButton()->isEnabled());
    EXPECT_TRUE(page->insertRow(1)->emptyButton()->isEnabled());

    item(page->recallButton(), QStringLiteral("   "))->trigger();
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return !chain().isBusy(); }));
    EXPECT_EQ(chain().statusLine(), QStringLiteral("Recalled '   ' \u2014 0 insert(s)."));
}

// A preset file that does not read shows in the menu, disabled, with why; one whose name is not
// valid UTF-8 too. The names a program change counts stay the readable presets alone.
TEST_F(StripsInspector, TheRecallMenuShowsFilesThatDoNotReadDisabledWithTheirReason)
{
    auto& v = show();
    TivaneStripsDestinationPage* page = destinationPage(v);
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                               .filePath(QStringLiteral("OLBRIX/Chains"));
    // Starts from an empty folder, whatever another program's test left there.
    removePresets();
    chain().refreshPresetList();
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return chain().presetNames().isEmpty() && chain().unreadablePresets().empty(); }));
    settle();
    EXPECT_FALSE(page->recallButton());
    ASSERT_TRUE(QDir().mkpath(folder));
    // By the name's bytes: no text names a file whose name is not valid UTF-8.
    const auto write = [&](const QByteArray& name, const QByteArray& bytes) {
        const int fd = ::open(
            (QFile::encodeName(folder) + '/' + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        ::close(fd);
    };
    write("broken.json", "{ not json");
    write("\xff.json", "{}");
    chain().refreshPresetList();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return chain().unreadablePresets().size() == 2; }));
    settle();
    ASSERT_TRUE(page->recallButton()) << "shown for the files that do not read alone";
    QStringList titles = StripsInspector::titles(page->recallButton());
    ASSERT_EQ(titles.size(), 2);
    EXPECT_TRUE(
        titles[0].startsWith(QStringLiteral("\u201Cbroken.json\u201D \u2014 the preset file is damaged (")))
        << titles[0].toStdString();
    EXPECT_EQ(titles[1], QStringLiteral("\u201C\uFFFD.json\u201D \u2014 its file name is not valid UTF-8"));
    for (QAction* action : opened(page->recallButton())->actions())
        EXPECT_FALSE(action->isEnabled());

    chain().savePreset(QStringLiteral("Warm"));
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return chain().presetNames() == QStringList { QStringLiteral("Warm") }; }));
    settle();
    titles = StripsInspector::titles(page->recallButton());
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(titles.mid(0, 2), (QStringList { QStringLiteral("Warm"), QStringLiteral("---") }));
    EXPECT_TRUE(item(page->recallButton(), QStringLiteral("Warm"))->isEnabled());
}

// A file with a very long name that does not read: its entry is shortened in the name, keeps its
// reason and the whole text in its tooltip, and the menu opens whole on the screen.
TEST_F(StripsInspector, TheRecallMenuStaysOnTheScreenWithALongName)
{
    auto& v = show();
    TivaneStripsDestinationPage* page = destinationPage(v);
    removePresets();
    const QString folder = ChainPresetStore().directory();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = QString(200, QLatin1Char('x')) + QStringLiteral(".json");
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    chain().refreshPresetList();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return chain().unreadablePresets().size() == 1; }));
    settle();
    QToolButton* recall = page->recallButton();
    ASSERT_TRUE(recall);
    QMenu* menu = opened(recall);
    ASSERT_EQ(menu->actions().size(), 1);
    const QAction* entry = menu->actions().front();
    const QString whole = QStringLiteral("\u201C") + name + QStringLiteral("\u201D \u2014 ")
        + chain().unreadablePresets().front().reason;
    EXPECT_EQ(entry->toolTip(), whole);
    EXPECT_TRUE(menu->toolTipsVisible());
    EXPECT_LT(entry->text().size(), whole.size());
    // The name shortened first: as much of the reason shows as the width leaves.
    EXPECT_TRUE(entry->text().contains(QStringLiteral("\u2026"))) << entry->text().toStdString();
    EXPECT_TRUE(entry->text().contains(QStringLiteral("\u201D \u2014 the preset file is damaged")))
        << entry->text().toStdString();

    // Opened where the button is, at the right edge of its screen.
    const QRect screen = recall->screen()->availableGeometry();
    menu->popup(QPoint(screen.right() - 40, screen.top() + 40));
    settle();
    EXPECT_TRUE(screen.contains(menu->frameGeometry()))
        << menu->frameGeometry().width() << " wide on " << screen.width();
    menu->hide();
    removePresets();
}

// What each page's picture shows, read from its widgets: every text whole, nothing over anything
// else, and the values of the strip in focus.
TEST_F(StripsInspector, RendersOfEachPage)
{
    const QString a = addA();
    const QString send = QStringLiteral("send.1");
    chain().addSend();
    chain().toggleRoute(a, send);
    load(installed(au::kSubtypeTrim));
    load(installed(au::kSubtypeParametricEQ));
    chain().toggleBypass(chain().destination(kMain)->chain.slotList()[1].id, kMain);
    auto& v = show({ SourceKind { AppSource { model.world.appA } } }, { 1280, 1100 });
    const auto check = [&](const char* name, QWidget* part) {
        SCOPED_TRACE(name);
        screenshot(QString::fromLatin1(name));
        EXPECT_EQ(cutTexts(part), std::vector<std::string>());
        EXPECT_EQ(overlaps(part), std::vector<std::string>());
    };
    const auto readouts = [&](TivaneStripsDestinationPage* page) {
        QStringList shown;
        for (int i = 0; i < 5; ++i)
            shown << page->readout(i)->key() + QStringLiteral(" ") + page->readout(i)->value();
        return shown;
    };

    check("strips-page-source.png", v.inspector());
    TivaneStripsSourcePage* source = sourcePage(v);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->header()->name(), QStringLiteral("app-a"));
    EXPECT_EQ(source->header()->kind(), QStringLiteral("SOURCE \u00B7 in the mix"));
    EXPECT_TRUE(source->outputRow(kMain)->isOn());
    EXPECT_TRUE(source->outputRow(send)->isOn());
    EXPECT_EQ(source->recordButton()->recordingThis(), false);

    v.setStripFocus(TivaneStripsID::destination(kMain));
    check("strips-page-main.png", v.inspector());
    TivaneStripsDestinationPage* main = destinationPage(v);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->header()->name(), QStringLiteral("Main"));
    EXPECT_TRUE(main->outputRow(model.world.speakers)->isOn());
    EXPECT_FALSE(main->outputRow(model.world.usb)->isOn());
    ASSERT_GE(main->insertRowCount(), 3);
    EXPECT_EQ(main->insertRow(0)->nameButton()->text(), QStringLiteral("Trim"));
    EXPECT_EQ(main->insertRow(1)->nameButton()->text(), QStringLiteral("Parametric EQ"));
    EXPECT_TRUE(main->insertRow(1)->content().slot->isBypassed);
    EXPECT_FALSE(main->insertRow(2)->content().slot);
    EXPECT_TRUE(main->feederRow(a));
    EXPECT_EQ(readouts(main),
        (QStringList { "Reported PDC 0.0 ms", "Inserts 2", "Active 1", "Sources feeding 1", "Outputs 1" }));

    v.setStripFocus(TivaneStripsID::destination(send));
    check("strips-page-send.png", v.inspector());
    TivaneStripsDestinationPage* sendPage = destinationPage(v);
    ASSERT_TRUE(sendPage);
    EXPECT_EQ(sendPage->nameField()->text(), QStringLiteral("Send 1"));
    EXPECT_FALSE(sendPage->outputRow(model.world.speakers)->isOn());
    EXPECT_EQ(sendPage->outputSummary()->text(), QStringLiteral("No output \u2014 goes nowhere yet."));
    EXPECT_FALSE(sendPage->insertRow(0)->content().slot);
    EXPECT_EQ(readouts(sendPage),
        (QStringList { "Reported PDC 0.0 ms", "Inserts 0", "Active 0", "Sources feeding 1", "Outputs 0" }));

    v.setStripFocus(TivaneStripsID::source(QStringLiteral("app.999")));
    check("strips-page-gone.png", v.inspector());
    EXPECT_EQ(v.inspector()->goneMessage(), QStringLiteral("That source left the mix."));

    model.select({ ChannelSelection::Output { model.world.usb } });
    check("strips-banner-output.png", v.banner());
    ASSERT_TRUE(v.banner()->content());
    EXPECT_EQ(v.banner()->content()->name, QStringLiteral("USB Interface"));
    QStringList toggles;
    for (const TivaneStripsPlateButton* toggle : v.banner()->outputToggles())
        toggles << toggle->text();
    EXPECT_EQ(toggles, (QStringList { "Main", "Send 1" }));
}

} // namespace
} // namespace olbrix::test
