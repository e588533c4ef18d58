/*
 * Checks the routing diagram's rules that need no scene: how drag payloads are written and read,
 * how card texts are chosen, and when and where the phone hint appears. Most of it is tables of
 * plain values, with device() building the device records that the text and hint rules take. No
 * card or window is created, so a failure here lies in a rule and not in painting or event
 * handling.
 */
#include "ui/routing/RoutingCanvasCardText.h"
#include "ui/routing/RoutingCanvasDrop.h"
#include "ui/routing/RoutingCanvasHintRule.h"

#include <QMimeData>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace olbrix {
namespace {

using RoutingCanvasDrop::kMixPrefix;
using RoutingCanvasDrop::kSourcePrefix;
using RoutingCanvasDrop::Reading;

TEST(DiagramDrop, PayloadsAndTheReaderTable)
{
    EXPECT_EQ(RoutingCanvasDrop::sourcePayload(QStringLiteral("app.7")), QStringLiteral("src:app.7"));
    EXPECT_EQ(RoutingCanvasDrop::sourcePayload(QStringLiteral("sys")), QStringLiteral("src:sys"));
    EXPECT_EQ(RoutingCanvasDrop::mixPayload(QStringLiteral("main")), QStringLiteral("mix:main"));

    struct Case {
        QStringList texts;
        QString prefix;
        Reading expected;
    };
    // A reading pairs whether the drop is accepted with the ids found. One text with the right
    // prefix is enough to accept, and texts without it are passed over. The prefix must match from
    // the first character, so a leading space refuses the text.
    const Case cases[] = {
        { { "src:app.7" }, kSourcePrefix, { true, { "app.7" } } },
        { { "SRC:app.7" }, kSourcePrefix, { false, {} } }, // the prefix's case counts
        { { "src:" }, kSourcePrefix, { true, { "" } } }, // accepted; the empty id names nothing
        { { "hello", "src:sys" }, kSourcePrefix, { true, { "sys" } } }, // others skipped, accepted once
        { { "src:a", "src:b" }, kSourcePrefix, { true, { "a", "b" } } }, // in order
        { { "mix:main" }, kSourcePrefix, { false, {} } }, // mix cards refuse mix handles
        { { "src:app.7" }, kMixPrefix, { false, {} } }, // device cards refuse source handles
        { { "mix:send.1" }, kMixPrefix, { true, { "send.1" } } },
        { { " mix:main" }, kMixPrefix, { false, {} } },
        { {}, kMixPrefix, { false, {} } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoutingCanvasDrop::read(c.texts, c.prefix), c.expected) << c.texts.join(u'|').toStdString();
}

TEST(DiagramDrop, TextsAreTheLinesOfThePlainTextItem)
{
    QMimeData mime;
    EXPECT_TRUE(RoutingCanvasDrop::texts(&mime).isEmpty());
    // No mime data at all reads as no texts, the same as data without plain text.
    EXPECT_TRUE(RoutingCanvasDrop::texts(nullptr).isEmpty());
    mime.setText(QStringLiteral("src:app.7"));
    EXPECT_EQ(RoutingCanvasDrop::texts(&mime), QStringList({ "src:app.7" }));
    mime.setText(QStringLiteral("hello\nsrc:sys"));
    EXPECT_EQ(RoutingCanvasDrop::texts(&mime), QStringList({ "hello", "src:sys" }));
}

AudioDeviceInfo device(std::uint32_t id, const QString& uid, const QString& name, AudioTransport::Kind kind,
    std::uint32_t inputs, std::uint32_t outputs, double rate = 48000)
{
    return AudioDeviceInfo { id, uid, name, AudioTransport(kind), inputs, outputs, rate, false };
}

TEST(DiagramCardText, PillsMoreRowLatencyRateAndSystemOutput)
{
    using namespace RoutingCanvasCardText;
    EXPECT_EQ(routeLabel({}), QStringLiteral("Not routed"));
    EXPECT_EQ(routeLabel({ "Main" }), QStringLiteral("Main"));
    EXPECT_EQ(routeLabel({ "Main", "Send 1", "Send 2" }), QStringLiteral("3 mixes"));

    const QList<AudioDeviceInfo> listed { device(1, "spk", "Speakers", AudioTransport::Kind::builtIn, 0, 2) };
    EXPECT_EQ(outputLabel({}, listed), QStringLiteral("No output"));
    EXPECT_EQ(outputLabel({ "spk" }, listed), QStringLiteral("Speakers"));
    // A single device that is not in the list has no name to show, so the label falls back to a
    // count. From two devices on only the number matters, and the list is not needed.
    EXPECT_EQ(outputLabel({ "gone" }, listed), QStringLiteral("1 output"));
    EXPECT_EQ(outputLabel({ "spk", "gone" }, listed), QStringLiteral("2 devices \u00B7 aggregate"));
    EXPECT_EQ(outputLabel({ "a", "b", "c" }, {}), QStringLiteral("3 devices \u00B7 aggregate"));

    // Three rows fit on a card, so three entries leave nothing over and five leave 5 - 3 = 2.
    EXPECT_EQ(moreText(3), std::nullopt);
    EXPECT_EQ(moreText(5), QStringLiteral("2 more"));

    // The colour is decided on the unrounded value.
    EXPECT_EQ(latencyText(14.96), QStringLiteral("15.0 ms"));
    EXPECT_FALSE(isLatencyHigh(14.96));
    // The limit itself counts as high, while 14.96 does not although it is shown as 15.0.
    EXPECT_TRUE(isLatencyHigh(15.0));
    EXPECT_EQ(latencyText(0), std::nullopt);
    EXPECT_EQ(latencyText(std::nan("")), std::nullopt);

    const double inf = std::numeric_limits<double>::infinity();
    // Rates are shown in whole kilohertz: 44500 / 1000 = 44.5 becomes 45. Zero, negative and
    // non-finite rates give no text, and the huge one would overflow if it were rounded through an
    // integer type.
    const struct {
        double hertz;
        std::optional<QString> text;
    } rates[] = {
        { 44100, QStringLiteral("44 kHz") }, { 44500, QStringLiteral("45 kHz") }, // halves away from zero
        { 48000, QStringLiteral("48 kHz") }, { 88200, QStringLiteral("88 kHz") }, { 0, std::nullopt },
        { -48000, std::nullopt }, { std::nan(""), std::nullopt }, { inf, std::nullopt },
        { -inf, std::nullopt },
        { 1e300, QString::number(1e297, 'f', 0) + QStringLiteral(" kHz") }, // huge, never an integer
    };
    for (const auto& r : rates)
        EXPECT_EQ(rateText(r.hertz), r.text) << r.hertz;

    EXPECT_TRUE(isSystemOutput({ "out" }));
    EXPECT_TRUE(isSystemOutput({ "sys" }));
    EXPECT_TRUE(isSystemOutput({ "out", "in", "sys" }));
    EXPECT_FALSE(isSystemOutput({ "in" })); // the default input alone
    EXPECT_FALSE(isSystemOutput({}));
}

TEST(DiagramHint, WhenItShows)
{
    using Kind = AudioTransport::Kind;
    const auto phoneLink = device(20, "link", "Kim's Mic", Kind::continuityCapture, 1, 0);
    const auto namedPhone = device(21, "named", "Kim's IPHONE", Kind::usb, 1, 0);
    const auto lineIn = device(22, "line", "Line In", Kind::builtIn, 2, 0);
    const auto speakers = device(1, "spk", "Speakers", Kind::builtIn, 0, 2);
    const auto network = device(2, "net", "Living Room", Kind::airPlay, 0, 2);
    const auto phoneOut = device(3, "phone-out", "kim's iphone", Kind::bluetooth, 0, 2);
    const auto linkOut = device(4, "link-out", "Link", Kind::continuityCapture, 0, 2);
    // Only these four can be looked up by id. The network and phone outputs are handed to the rule
    // directly as outputs.
    const QList<AudioDeviceInfo> inventory { phoneLink, namedPhone, lineIn, speakers };
    const auto input = [](std::uint32_t id) {
        return MixChannel { "dev." + QString::number(id), "in", InputDeviceSource { id }, 1.0f, {} };
    };
    const MixChannel app { "app.5", "A", AppSource { 5 }, 1.0f, {} };
    const MixChannel system { "sys", "System Mix", SystemMixSource {}, 1.0f, {} };

    // The hint needs at least one input that is a phone link or has a phone's name, and no output
    // that is on the network, a phone link or named like a phone. One such output is enough to
    // hide it, whatever else is listed. An empty output list hides nothing.
    const struct {
        const char* name;
        std::vector<MixChannel> channels;
        QList<AudioDeviceInfo> outputs;
        bool shows;
    } cases[] = {
        { "phone link input, built-in speakers", { input(20) }, { speakers }, true },
        { "any network output", { input(20) }, { speakers, network }, false },
        { "a phone-named input of any transport and case", { input(21) }, { speakers }, true },
        { "a phone-named output", { input(20) }, { phoneOut }, false },
        { "a phone link output", { input(20) }, { linkOut }, false },
        { "an ordinary input", { input(22) }, { speakers }, false },
        { "an input the inventory does not list", { input(99) }, { speakers }, false },
        { "apps and the system mix", { app, system }, { speakers }, false },
        { "no sources", {}, { speakers }, false },
        { "no outputs at all", { app, input(20) }, {}, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoutingCanvasHintRule::showsHint(c.channels, inventory, c.outputs), c.shows) << c.name;
}

// The hint starts 28 below the lowest bottom edge of the best group there is. The bare layout
// gives 500 + 28 = 528, the lower mix 120 + 208 + 28 = 356, and the lower device 400 + 126 + 28 =
// 554. The lowest card is inserted last among the mixes but first among the devices, so insertion
// order cannot decide it.
TEST(DiagramHint, StandsUnderTheLowestDeviceElseMixElseTheLayout)
{
    RoutingCanvasGeometry geometry;
    geometry.size = { 600, 500 };
    EXPECT_EQ(RoutingCanvasHintRule::hintRect(geometry), QRectF(26, 528, 216, 154));
    geometry.mixes.insert("main", QRectF(40, 100, 216, 208));
    geometry.mixes.insert("send.1", QRectF(300, 120, 216, 208));
    EXPECT_EQ(RoutingCanvasHintRule::hintRect(geometry), QRectF(26, 356, 216, 154));
    geometry.devices.insert("spk", QRectF(40, 400, 176, 126));
    geometry.devices.insert("usb", QRectF(240, 380, 176, 126));
    EXPECT_EQ(RoutingCanvasHintRule::hintRect(geometry), QRectF(26, 554, 216, 154));
}

} // namespace
} // namespace olbrix
