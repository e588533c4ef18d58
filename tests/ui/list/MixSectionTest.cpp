/*
 * Drives the mix section through a real list view and checks it against the chain in both
 * directions. Menu triggers, slider moves and key presses must reach the chain's channels, and
 * edits made on the chain must show in the rows. Channels are found by id, such as "sys" for the
 * system mix or "app." plus a number for an application. The fixture's model is shared by the view
 * and the test, so either side can make the edit and the other is then read.
 */
#include "ui/list/MixSection.h"

#include "app/view/FigureText.h"
#include "ui/list/ListViewFixture.h"

#include <QLabel>
#include <QSlider>
#include <QTest>

namespace olbrix::test {
namespace {

using ListMix = ListViewFixture;

TEST_F(ListMix, EmptyMixShowsTheNoteAndTheAddMenu)
{
    auto& v = show({});
    auto* mix = v.mixSection();
    ASSERT_TRUE(mix);
    EXPECT_TRUE(shown(mix->emptyNote()));
    EXPECT_EQ(mix->emptyNote()->text(),
        QStringLiteral("Nothing in the mix yet. Add System Mix, an app, or an input."));

    // "System Mix", a divider, the applications, a divider, the inputs.
    const auto items = mix->addSourceButton()->menu()->actions();
    // Stops the test here if the menu is too short, since the next lines index into it.
    ASSERT_GE(items.size(), 5);
    EXPECT_EQ(items[0]->text(), QStringLiteral("System Mix"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_TRUE(item(mix->addSourceButton(), QStringLiteral("Line In")));
    EXPECT_TRUE(item(mix->addSourceButton(), QStringLiteral("System Mix"))->isEnabled());
    EXPECT_FALSE(item(mix->addSourceButton(), QStringLiteral("System Mix"))->isChecked());

    // Each source is triggered twice where a duplicate could arise. The item is disabled once its
    // source is in the mix, and a disabled QAction ignores trigger(), so five triggers leave three
    // channels. The item is looked up afresh each time because a menu update may replace the
    // action.
    item(mix->addSourceButton(), QStringLiteral("System Mix"))->trigger();
    item(mix->addSourceButton(), QStringLiteral("System Mix"))->trigger();
    item(mix->addSourceButton(), QStringLiteral("app-a"))->trigger();
    item(mix->addSourceButton(), QStringLiteral("app-a"))->trigger();
    item(mix->addSourceButton(), QStringLiteral("Line In"))->trigger();
    ASSERT_EQ(model.chain().channels().size(), 3u);
    EXPECT_EQ(model.chain().channels()[1].name, QStringLiteral("app-a"));
    EXPECT_FALSE(shown(mix->emptyNote()));
    for (const auto& channel : model.chain().channels())
        EXPECT_TRUE(mix->row(channel.id)) << channel.id.toStdString();
    // What is in the mix reads so in the menu and cannot be chosen again.
    for (const QString title : { "System Mix", "app-a", "Line In" }) {
        const QAction* added = item(mix->addSourceButton(), title);
        ASSERT_TRUE(added) << title.toStdString();
        EXPECT_TRUE(added->isChecked()) << title.toStdString();
        EXPECT_FALSE(added->isEnabled()) << title.toStdString();
    }
}

TEST_F(ListMix, RowsShowGainAndFollowTheSlider)
{
    auto& v = show({});
    model.chain().addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
    SourceRow* row = v.mixSection()->row(QStringLiteral("sys"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->gainText()->text(), FigureText::gain(1.0f));
    model.chain().setGain(QStringLiteral("sys"), 0.0f);
    emit model.chain().channelsChanged();
    EXPECT_EQ(row->gainText()->text(), FigureText::gain(0.0f));
    EXPECT_EQ(row->slider()->value(), 0);

    // The slider counts thousandths of gain, so its top end stands for 2.0, twice unity.
    row->slider()->setValue(row->slider()->maximum());
    EXPECT_EQ(model.chain().channels()[0].gain, 2.0f);
    EXPECT_EQ(row->gainText()->text(), FigureText::gain(2.0f));

    row->removeButton()->click();
    EXPECT_TRUE(model.chain().channels().empty());
    // The chain is empty as soon as the button is clicked, but the row is looked up only after
    // pending events have run, since the click comes from a button inside that very row.
    settleEvents();
    EXPECT_FALSE(v.mixSection()->row(QStringLiteral("sys")));
    EXPECT_TRUE(shown(v.mixSection()->emptyNote()));
}

// From the keyboard a row's slider moves a hundredth of unity gain an arrow key and a tenth a page:
// from unity to silence in ten pages.
TEST_F(ListMix, TheKeysMoveAGainInUsableSteps)
{
    auto& v = show({});
    model.chain().addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
    SourceRow* row = v.mixSection()->row(QStringLiteral("sys"));
    ASSERT_TRUE(row);
    // The cases build on each other: 1.00 less one step is 0.99, less a page 0.89. Nine more pages
    // would reach -0.01, so the slider stops at 0, and five steps up from there give 0.05.
    // Reordering them changes the expected gains.
    const struct {
        Qt::Key key;
        int presses;
        float gain;
    } cases[] = { { Qt::Key_Left, 1, 0.99f }, { Qt::Key_PageDown, 1, 0.89f }, { Qt::Key_PageDown, 9, 0.0f },
        { Qt::Key_Right, 5, 0.05f } };
    for (const auto& c : cases) {
        for (int i = 0; i < c.presses; ++i)
            QTest::keyClick(row->slider(), c.key);
        EXPECT_NEAR(model.chain().channels()[0].gain, c.gain, 1e-4) << c.key;
    }
}

TEST_F(ListMix, RouteMenuAppearsWithTheFirstSend)
{
    auto& v = show({});
    model.chain().addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
    SourceRow* row = v.mixSection()->row(QStringLiteral("sys"));
    ASSERT_TRUE(row);
    // With no send there is only one destination, so the route button stays hidden.
    EXPECT_FALSE(shown(row->routeButton()));
    model.chain().addSend();
    EXPECT_TRUE(shown(row->routeButton()));
    EXPECT_EQ(row->routeButton()->toolTip(), QStringLiteral("Where this source goes"));
    QAction* main = item(row->routeButton(), QStringLiteral("Main"));
    QAction* send = item(row->routeButton(), QStringLiteral("Send 1"));
    ASSERT_TRUE(main && send);
    EXPECT_TRUE(main->isChecked());
    EXPECT_FALSE(send->isChecked());
    send->trigger();
    EXPECT_TRUE(model.chain().isRouted(QStringLiteral("sys"), QStringLiteral("send.1")));
    // The action is fetched again rather than read through the earlier pointer, which a rebuilt
    // menu may have left dangling.
    EXPECT_TRUE(item(row->routeButton(), QStringLiteral("Send 1"))->isChecked());
    model.chain().removeSend(QStringLiteral("send.1"));
    EXPECT_FALSE(shown(row->routeButton()));
}

TEST_F(ListMix, ASliderUnderTheHandSurvivesRefreshes)
{
    auto& v = show({});
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("App A"));
    model.chain().addChannel(AppSource { model.world.appB }, QStringLiteral("App B"));
    model.chain().engage();
    ASSERT_TRUE(model.chain().isEngaged());
    const QString a = QStringLiteral("app.") + QString::number(model.world.appA);
    const QString b = QStringLiteral("app.") + QString::number(model.world.appB);
    SourceRow* row = v.mixSection()->row(a);
    ASSERT_TRUE(row);
    QSlider* slider = row->slider();

    // Marks the slider as held, as a mouse press would, so the following refreshes arrive in the
    // middle of a drag.
    slider->setSliderDown(true);
    slider->setValue(500);
    EXPECT_EQ(model.chain().channels()[0].gain, 0.5f);
    for (int tick = 0; tick < 8; ++tick) {
        model.world.advance(0.25);
        model.chain().refreshMeters();
        // Other edits re-render the form while the user still holds the knob.
        model.chain().setGain(b, 0.1f * static_cast<float>(tick + 1));
        model.chain().addSend();
        settleEvents();
        // Compares pointers, not just values: a rebuilt row would show the same gain but drop the
        // widget the user is dragging. These are assertions because the next reads go through the
        // same pointers.
        ASSERT_EQ(v.mixSection()->row(a), row);
        ASSERT_EQ(row->slider(), slider);
        ASSERT_EQ(slider->value(), 500);
    }
    // The value changes while the slider is still held, and the gain must stand at 0.7 after the
    // release.
    slider->setValue(700);
    slider->setSliderDown(false);
    EXPECT_FLOAT_EQ(model.chain().channels()[0].gain, 0.7f);
    EXPECT_EQ(row->gainText()->text(), FigureText::gain(0.7f));
    model.chain().disengage();
}

TEST_F(ListMix, ShowingAGainNeverWritesItBack)
{
    auto& v = show({});
    model.chain().addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
    int writes = 0;
    QObject::connect(&model.chain(), &MasterChainController::sourceChanged, [&] { ++writes; });
    // A gain between slider steps is shown without being rounded into the controller.
    model.chain().setGain(QStringLiteral("sys"), 1.23456f);
    // The single write is the setGain call itself. The slider moves to 1235, the nearest step to
    // 1234.56; had that move been written back, a second signal would follow and the gain would
    // become 1.235.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(model.chain().channels()[0].gain, 1.23456f);
    EXPECT_EQ(v.mixSection()->row(QStringLiteral("sys"))->slider()->value(), 1235);
}

} // namespace
} // namespace olbrix::test
