/*
 * Checks the strip under the canvas in two layers. The CanvasStripRules tests call the text
 * functions with plain numbers, while the CanvasStrip tests show a real view over a simulated
 * audio world and compare the strip's labels with the graph and the chain. In the second layer a
 * test changes the chain, settles the view and only then reads the labels.
 */
#include "ui/canvas/strip/TivaneCanvasStatusStrip.h"

#include "CanvasWorld.h"
#include "support/ScopedLocale.h"
#include "ui/canvas/strip/TivaneCanvasHealthReadout.h"
#include "ui/canvas/strip/TivaneCanvasStripText.h"
#include "ui/palettes/Tivane.h"
#include "ui/widgets/ElidedLabel.h"

#include <QLabel>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace olbrix::test {
namespace {

TEST(CanvasStripRules, CountsRateAndDelay)
{
    EXPECT_EQ(TivaneCanvasStripText::nodes(0), "0 nodes");
    // Node and connection counts keep the plural at one, unlike the health texts in the next test.
    EXPECT_EQ(TivaneCanvasStripText::nodes(1), "1 nodes");
    EXPECT_EQ(TivaneCanvasStripText::connections(1), "1 connections");
    EXPECT_EQ(TivaneCanvasStripText::connections(12), "12 connections");

    // One decimal is always printed, so 12.34 becomes 12.3 and zero becomes 0.0.
    EXPECT_EQ(TivaneCanvasStripText::delay(12.34), "PDC 12.3 ms");
    EXPECT_EQ(TivaneCanvasStripText::delay(0), "PDC 0.0 ms");
}

TEST(CanvasStripRules, HealthUnderrunsOutrankNodesGoingNowhere)
{
    using Health = TivaneCanvasStripText::Health;
    // Columns are underruns, warned nodes and the expected readout. Any underrun decides the text,
    // so { 1, 2 } mentions one underrun and not the two nodes. The last row is the largest
    // quint64, which a signed or narrower conversion on the way to the text would turn into
    // another number.
    const std::vector<std::tuple<quint64, qint64, Health>> cases {
        { 1, 2, { "1 underrun", Tivane::bad } },
        { 3, 0, { "3 underruns", Tivane::bad } },
        { 0, 1, { "1 node going nowhere", Tivane::bad } },
        { 0, 2, { "2 nodes going nowhere", Tivane::bad } },
        { 0, 0, { "Graph clean", Tivane::accent } },
        { 18446744073709551615ull, 0, { "18446744073709551615 underruns", Tivane::bad } },
    };
    for (const auto& [underruns, warned, health] : cases)
        EXPECT_EQ(TivaneCanvasStripText::health(underruns, warned), health) << underruns << " " << warned;
}

class CanvasStrip : public CanvasFixture {
protected:
    // Goes through view, so show() has to run before the first call.
    TivaneCanvasStatusStrip& strip() { return *view->statusStrip(); }
    // Number grouping depends on the locale. The rate is expected as "48,000 Hz", so the fixture
    // fixes US English instead of relying on the machine's setting.
    const ScopedLocale english { QLocale(QLocale::English, QLocale::UnitedStates) };
};

TEST_F(CanvasStrip, CountsTheGraphAndReadsItsRate)
{
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    // Main starts on the default output, so its list must be emptied to reach the state without a
    // clock.
    model.chain().setOutputs({}, MasterChainController::mainID);
    auto& v = show();
    EXPECT_EQ(strip().nodesLabel()->text(), QString::number(v.graph().nodes.size()) + " nodes");
    EXPECT_EQ(strip().connectionsLabel()->text(), QString::number(v.graph().edges.size()) + " connections");
    EXPECT_GT(v.graph().edges.size(), 0u);
    // Main plays to nothing yet: no clock, no rate.
    EXPECT_FALSE(v.graph().clockUID);
    EXPECT_EQ(strip().rateLabel()->text(), "\u2014");
    EXPECT_EQ(strip().delayLabel()->text(), "PDC 0.0 ms");

    model.chain().setOutputs({ speakersUID() }, MasterChainController::mainID);
    // The label can follow the new output only after the view has settled; reading it earlier
    // could still find the dash.
    settle();
    EXPECT_EQ(strip().rateLabel()->text(), "48,000 Hz");
    EXPECT_EQ(strip().nodesLabel()->text(), QString::number(v.graph().nodes.size()) + " nodes");
}

TEST_F(CanvasStrip, AnOutputUnpluggedWhileEngagedGoesNowhereOnceTheInventoryPublishes)
{
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    model.chain().setOutputs({ speakersUID(), usbUID() }, MasterChainController::mainID);
    show();
    key(Qt::Key_Space);
    ASSERT_TRUE(model.chain().isEngaged()) << model.chain().statusLine().toStdString();
    run(0.5);
    // The meters tick on a wall-clock timer; ticking here keeps the counts in step with virtual time.
    model.chain().refreshMeters();
    settle();
    // Taken as a baseline instead of assuming zero, so the later comparison measures only what the
    // unplug adds.
    const quint64 underruns = model.chain().underruns();
    EXPECT_EQ(strip().health()->health(), TivaneCanvasStripText::health(underruns, 0));
    EXPECT_EQ(strip().statusLabel()->fullText(), model.chain().statusLine());

    ASSERT_TRUE(model.world.server().removeDevice(model.world.usb));
    // Removing the device from the server does not update the inventory at once. The main queue is
    // pumped until the USB device is gone from the published list, because the graph checks below
    // depend on it.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        const auto all = model.deviceInventory.devices();
        return std::none_of(
            all.begin(), all.end(), [&](const AudioDeviceInfo& d) { return d.uid == usbUID(); });
    }));
    run(0.5);
    model.chain().refreshMeters();
    settle();
    // The speakers play on without a gap: the unplug costs no underrun.
    EXPECT_EQ(model.chain().underruns(), underruns);
    EXPECT_GT(heard(model.world.speakers), 0.2);
    const auto& nodes = view->graph().nodes;
    // One warned node is the count that the readout gets below. With a baseline of 0 underruns it
    // reads "1 node going nowhere"; with a higher one the underruns still take precedence.
    EXPECT_EQ(
        std::count_if(nodes.begin(), nodes.end(), [](const TivaneCanvasNode& node) { return node.warn; }), 1);
    EXPECT_EQ(strip().health()->health(), TivaneCanvasStripText::health(underruns, 1));
}

TEST_F(CanvasStrip, ALongStatusLineIsCutAndTheHealthStaysWhole)
{
    model.chain().addChannel(AppSource { model.world.appA }, QStringLiteral("A"));
    show();
    key(Qt::Key_Space);
    ASSERT_TRUE(model.chain().isEngaged());
    // "Added … to the mix." with a name far wider than the strip.
    model.chain().addChannel(AppSource { model.world.appB }, QString(400, u'B'));
    settle();
    ElidedLabel* status = strip().statusLabel();
    const QString full = model.chain().statusLine();
    ASSERT_EQ(status->fullText(), full);
    ASSERT_TRUE(full.startsWith("Added BBB"));
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("\u2026"))) << status->text().toStdString();
    // Without its last character, the ellipsis, the shown text must be a prefix of the full line:
    // it is cut at the end, not in the middle.
    EXPECT_TRUE(full.startsWith(status->text().chopped(1)));
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->width());

    TivaneCanvasHealthReadout* health = strip().health();
    EXPECT_EQ(health->health().text, "Graph clean");
    // At least the size hint means the readout is not squeezed; the status line gives up the room
    // instead.
    EXPECT_GE(health->width(), health->sizeHint().width());
    EXPECT_LE(health->geometry().right(), strip().width() - 14);
    // QRect::right() is the last column inside the rectangle, so a strict comparison is enough to
    // show that the two do not overlap.
    EXPECT_GT(health->x(), status->geometry().right());
}

} // namespace
} // namespace olbrix::test
