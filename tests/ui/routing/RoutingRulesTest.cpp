/*
 * Checks the canvas's rules as plain functions, without showing a widget. Most tests run a table
 * of inputs against worked numbers, while small builders make devices, destinations and channels
 * in which one string serves as both id and name. Computed layouts feed the later stages: the
 * board tests add card offsets to them, and the cable tests combine them with channels,
 * destinations and listed devices to get wire ends. Coordinates are mostly compared exactly, so a
 * changed card size, gap or margin shows up in several tables at once.
 */
#include "app/chain/MasterChainController.h"
#include "ui/palettes/Native.h"
#include "ui/routing/RoutingCanvasBarText.h"
#include "ui/routing/RoutingCanvasBoard.h"
#include "ui/routing/RoutingCanvasCables.h"
#include "ui/routing/RoutingCanvasChrome.h"
#include "ui/routing/RoutingCanvasFaderRule.h"
#include "ui/routing/RoutingCanvasFocusRule.h"
#include "ui/routing/RoutingCanvasLayout.h"
#include "ui/routing/RoutingCanvasMode.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace olbrix {
namespace {

using Mode = RoutingCanvasMode;
using RoutingCanvasLayout::compute;

// ids("s", 3) gives s0, s1, s2. The keys are distinct, so each one can own a rectangle in the
// layout's hashes.
QStringList ids(const char* prefix, int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(QString::fromLatin1(prefix) + QString::number(i));
    return result;
}

TEST(DiagramLayout, WorkedExamplesAndEdges)
{
    // The points are the top left corners of cards, in key order. `captions` holds the origins of
    // the tiers expected to exist, from top to bottom.
    struct Case {
        const char* name;
        Mode mode;
        int sources, mixes, devices;
        bool placeholder;
        QList<QPointF> sourceAt, mixAt, deviceAt;
        std::optional<QPointF> placeholderAt;
        QList<QPointF> captions;
        QSizeF size;
    };
    // In diagram mode the widest row starts at x 26 and the others are centred on it. Three
    // 176-wide sources with gaps of 26 make 580, so a 216-wide mix starts at 26 + (580 - 216) / 2
    // = 208, and the board is 580 + 2 × 26 = 632 wide. Rows keep their height on the board when a
    // tier above is empty, and an empty tier gets no caption. Mixer mode has one row at y 74
    // without captions, with gaps of 8 inside a group and 26 between groups.
    const QList<Case> cases {
        { "one of each", Mode::diagram, 1, 1, 1, false, { { 46, 74 } }, { { 26, 360 } }, { { 46, 646 } }, {},
            { { 46, 18 }, { 26, 304 }, { 46, 590 } }, { 268, 798 } },
        { "placeholder only", Mode::diagram, 0, 1, 0, true, {}, { { 26, 360 } }, {}, QPointF(46, 74),
            { { 46, 18 }, { 26, 304 } }, { 268, 594 } },
        { "three sources", Mode::diagram, 3, 1, 0, false, { { 26, 74 }, { 228, 74 }, { 430, 74 } },
            { { 208, 360 } }, {}, {}, { { 26, 18 }, { 208, 304 } }, { 632, 594 } },
        { "two sources and a placeholder: a row 580 wide", Mode::diagram, 2, 1, 0, true,
            { { 26, 74 }, { 228, 74 } }, { { 208, 360 } }, {}, QPointF(430, 74), { { 26, 18 }, { 208, 304 } },
            { 632, 594 } },
        { "devices without mixes", Mode::diagram, 0, 0, 1, false, {}, {}, { { 26, 646 } }, {},
            { { 26, 590 } }, { 228, 798 } },
        { "empty: Main alone", Mode::diagram, 0, 1, 0, false, {}, { { 26, 360 } }, {}, {}, { { 26, 304 } },
            { 268, 594 } },
        { "mixer row", Mode::mixer, 2, 2, 1, false, { { 26, 74 }, { 210, 74 } }, { { 412, 74 }, { 636, 74 } },
            { { 878, 74 } }, {}, {}, { 1080, 308 } },
        { "mixer, placeholder only", Mode::mixer, 0, 1, 0, true, {}, { { 228, 74 } }, {}, QPointF(26, 74), {},
            { 488, 308 } },
        { "mixer, nothing", Mode::mixer, 0, 0, 0, false, {}, {}, {}, {}, {}, { 228, 308 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sources = ids("s", c.sources);
        const auto mixes = ids("m", c.mixes);
        const auto devices = ids("d", c.devices);
        const auto geo = compute(sources, mixes, devices, c.placeholder, c.mode);
        // ASSERT_EQ returns from this lambda only, so the other rows are still checked after a
        // failure. The size check also catches extra rectangles, which the loop over the keys
        // would miss. A missing key yields an empty rectangle and fails the comparison.
        const auto expectRow = [](const QHash<QString, QRectF>& rects, const QStringList& keys,
                                   const QList<QPointF>& at, QSizeF size) {
            ASSERT_EQ(rects.size(), at.size());
            for (qsizetype i = 0; i < keys.size(); ++i)
                EXPECT_EQ(rects.value(keys[i]), QRectF(at[i], size)) << keys[i].toStdString();
        };
        expectRow(geo.sources, sources, c.sourceAt, RoutingCanvasLayout::kSourceCard);
        expectRow(geo.mixes, mixes, c.mixAt, RoutingCanvasLayout::kMixCard);
        expectRow(geo.devices, devices, c.deviceAt, RoutingCanvasLayout::kDeviceCard);
        EXPECT_EQ(geo.placeholder.has_value(), c.placeholderAt.has_value());
        // The check above doesn't stop the test, so both optionals are tested again before they
        // are dereferenced.
        if (c.placeholderAt && geo.placeholder) {
            EXPECT_EQ(*geo.placeholder, QRectF(*c.placeholderAt, RoutingCanvasLayout::kSourceCard));
        }
        QList<QPointF> captions;
        for (const auto& tier : geo.tiers)
            captions.append(tier.origin);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(geo.size, c.size);
    }
}

TEST(DiagramLayout, TierTexts)
{
    // One card in each row, so that all three tiers exist. The ASSERT on the count protects the
    // indexing that follows.
    const auto geo = compute({ "a" }, { "main" }, { "d" }, false, Mode::diagram);
    ASSERT_EQ(geo.tiers.size(), 3);
    EXPECT_EQ(geo.tiers[0].title, QStringLiteral("Sources"));
    EXPECT_EQ(geo.tiers[0].help, QStringLiteral("Apps and inputs. Each one can feed any mix."));
    EXPECT_EQ(geo.tiers[1].title, QStringLiteral("Mixes"));
    EXPECT_EQ(geo.tiers[1].help, QStringLiteral("Plug-ins and outputs live here."));
    EXPECT_EQ(geo.tiers[2].id, QStringLiteral("outputs"));
    EXPECT_EQ(geo.tiers[2].help, QStringLiteral("Pick two and OLBRIX builds the aggregate."));
}

// The uid fills both text fields, so a test can name a device with one string.
AudioDeviceInfo routedDevice(hal::ObjectID id, const QString& uid)
{
    return AudioDeviceInfo { id, uid, uid, AudioTransport(AudioTransport::Kind::usb), 0, 2, 48000.0, false };
}

// Only the id "main" sets isMain. The outputs keep their order and their duplicates, which the
// tests for used devices and counts rely on.
MixDestination destination(const QString& id, const QStringList& outputs)
{
    MixDestination d;
    d.id = id;
    d.name = id;
    d.isMain = id == QStringLiteral("main");
    d.outputUIDs = outputs;
    return d;
}

// Destinations are inserted into a set, so a repeated id counts once. The kind keeps its default;
// SyncFocus sets it afterwards where the source matters.
MixChannel channel(const QString& id, const QStringList& destinations)
{
    MixChannel c;
    c.id = id;
    c.name = id;
    for (const auto& d : destinations)
        c.destinationIDs.insert(d);
    return c;
}

// Reduces devices to their uids, in order, so that a failed comparison prints readable names.
QStringList uids(const QList<AudioDeviceInfo>& devices)
{
    QStringList result;
    for (const auto& d : devices)
        result.append(d.uid);
    return result;
}

TEST(DiagramBoard, UsedDevicesOnceInFirstReferenceOrderAndOnlyWhileListed)
{
    const std::vector<MixDestination> destinations {
        destination("main", { "usb", "speakers", "usb" }),
        destination("send.1", { "speakers", "gone", "headphones" }),
    };
    // Listed in a different order from the references, so a result in inventory order would fail.
    // "usb" and "speakers" are referenced twice but appear once, and "gone" drops out because it
    // isn't listed.
    const QList<AudioDeviceInfo> listed { routedDevice(1, "headphones"), routedDevice(2, "speakers"),
        routedDevice(3, "usb") };
    EXPECT_EQ(uids(RoutingCanvasBoard::usedDevices(destinations, listed)),
        QStringList({ "usb", "speakers", "headphones" }));
    EXPECT_EQ(uids(RoutingCanvasBoard::usedDevices(destinations, { routedDevice(2, "speakers") })),
        QStringList({ "speakers" }));
    EXPECT_TRUE(RoutingCanvasBoard::usedDevices(destinations, {}).isEmpty());
}

TEST(DiagramBoard, SizeFollowsMovedCardsButNeverShrinks)
{
    // 268 × 798; Main's right edge (242) and the device's bottom (772) reach past it with the margin.
    const auto geo = compute({ "a" }, { "main" }, { "d" }, false, Mode::diagram);
    // Keys carry a prefix for the kind of card: "s:", "m:" or "d:" before the id, and "ph" for the
    // placeholder. Each axis takes the larger of the layout's size and the furthest card edge plus
    // its margin, 40 to the right and 40 + 180 below.
    RoutingCanvasBoard::Offsets moved;
    EXPECT_EQ(RoutingCanvasBoard::boardSize(geo, moved), QSizeF(242 + 40, 772 + 40 + 180));

    moved.insert(QStringLiteral("s:a"), QPointF(300, 0)); // right edge 46 + 300 + 176
    EXPECT_EQ(RoutingCanvasBoard::boardSize(geo, moved), QSizeF(522 + 40, 992));
    // insert() replaces the earlier offset, so the board returns to 282. The extra width lasts
    // only while a card needs it.
    moved.insert(QStringLiteral("s:a"), QPointF(0, 0));
    EXPECT_EQ(RoutingCanvasBoard::boardSize(geo, moved), QSizeF(282, 992));

    moved.insert(QStringLiteral("d:d"), QPointF(0, 100)); // bottom 772 + 100
    EXPECT_EQ(RoutingCanvasBoard::boardSize(geo, moved), QSizeF(282, 872 + 40 + 180));
    moved.insert(QStringLiteral("m:main"), QPointF(-500, -500)); // up and left: the layout still holds
    moved.insert(RoutingCanvasBoard::kHintKey, QPointF(2000, 2000)); // the hint never counts
    // With Main out of the way the furthest right edge is 46 + 176 = 222. Adding 40 gives 262,
    // less than the layout's 268, so the layout wins. The height still comes from the moved
    // device.
    EXPECT_EQ(RoutingCanvasBoard::boardSize(geo, moved), QSizeF(268, 872 + 40 + 180));

    // The placeholder counts like a card.
    const auto empty = compute({}, { "main" }, {}, true, Mode::diagram);
    RoutingCanvasBoard::Offsets placeholderMoved { { QStringLiteral("ph"), QPointF(400, 0) } };
    EXPECT_EQ(RoutingCanvasBoard::boardSize(empty, {}), QSizeF(282, 568 + 40 + 180));
    EXPECT_EQ(RoutingCanvasBoard::boardSize(empty, placeholderMoved).width(), 46 + 400 + 176 + 40);
    const auto mixer = compute({ "a" }, { "main" }, {}, false, Mode::mixer); // 488 × 308
    // Each axis is decided separately. Main's right edge at 444 + 40 = 484 stays inside 488, while
    // its bottom at 282 + 220 = 502 goes past 308.
    EXPECT_EQ(RoutingCanvasBoard::boardSize(mixer, {}), QSizeF(488, 282 + 40 + 180));
}

TEST(DiagramBoard, ZoomStepsAndLabels)
{
    // Each step is 0.1. Three steps down reach 70%, two more reach the floor, and the last three
    // must stay there.
    double zoom = 1.0;
    for (int i = 0; i < 3; ++i)
        zoom = RoutingCanvasBoard::zoomedOut(zoom);
    EXPECT_EQ(RoutingCanvasBoard::zoomLabel(zoom), QStringLiteral("70%"));
    for (int i = 0; i < 5; ++i)
        zoom = RoutingCanvasBoard::zoomedOut(zoom);
    // Compared exactly, so the limit has to be hit as 0.5 itself and not as a sum of steps with a
    // rounding error.
    EXPECT_EQ(zoom, 0.5);
    EXPECT_EQ(RoutingCanvasBoard::zoomLabel(zoom), QStringLiteral("50%"));
    QStringList up;
    zoom = 1.0;
    // Six steps reach 160%, and the last two show that the ceiling holds.
    for (int i = 0; i < 8; ++i) {
        zoom = RoutingCanvasBoard::zoomedIn(zoom);
        up.append(RoutingCanvasBoard::zoomLabel(zoom));
    }
    EXPECT_EQ(up, QStringList({ "110%", "120%", "130%", "140%", "150%", "160%", "160%", "160%" }));
    EXPECT_EQ(zoom, 1.6);
    EXPECT_EQ(RoutingCanvasBoard::zoomLabel(0.995), QStringLiteral("100%")); // halves away from zero
}

// One source on Main and two sends, a second source on Main, Main on the speakers, send 1 on
// the USB interface.
struct CableWorld {
    std::vector<MixChannel> channels { channel("s1", { "main", "send.1", "send.2" }),
        channel("s2", { "main" }) };
    std::vector<MixDestination> destinations {
        destination("main", { "speakers" }),
        destination("send.1", { "usb" }),
        destination("send.2", {}),
    };
    QList<AudioDeviceInfo> used { routedDevice(1, "speakers"), routedDevice(2, "usb") };
    // Built once from the ids above. A test that changes the listed devices has to compute it
    // again, or the rectangles no longer match `used`.
    RoutingCanvasGeometry geo = compute(
        { "s1", "s2" }, { "main", "send.1", "send.2" }, { "speakers", "usb" }, false, Mode::diagram);

    // Reads the members at each call, so a test can edit the world and ask again.
    QList<RoutingCanvasWire> wires(
        std::optional<RoutingCanvasFocus> focus = {}, RoutingCanvasBoard::Offsets moved = {})
    {
        return RoutingCanvasCables::cables(channels, destinations, used, geo, focus, moved);
    }
};

TEST(DiagramCables, FanOutFromTheBottomEdgeAndEndMidTop)
{
    CableWorld world;
    const auto wires = world.wires();
    // Wires come grouped by where they start: three from s1, one from s2, then one each from Main
    // and send 1. Send 2 has no output and adds none. The tests below index into this order.
    ASSERT_EQ(wires.size(), 6);
    const QRectF s1 = world.geo.sources.value("s1");
    const QStringList mixes { "main", "send.1", "send.2" };
    // Neighbouring cables start 14 apart, centred on the card, so cable i of n is shifted by (i -
    // (n - 1) / 2) × 14. Three give -14, 0 and 14.
    const QList<double> fan { -14, 0, 14 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(wires[i].a, QPointF(s1.center().x() + fan[i], s1.bottom()));
        const QRectF mix = world.geo.mixes.value(mixes[i]);
        EXPECT_EQ(wires[i].b, QPointF(mix.center().x(), mix.top()));
    }
    // One cable leaves the middle.
    const QRectF s2 = world.geo.sources.value("s2");
    EXPECT_EQ(wires[3].a, QPointF(s2.center().x(), s2.bottom()));

    // Two leave at ±7, not at 0 and +14.
    world.channels[0].destinationIDs.remove("send.2");
    const auto two = world.wires();
    EXPECT_EQ(two[0].a.x(), s1.center().x() - 7);
    EXPECT_EQ(two[1].a.x(), s1.center().x() + 7);

    // A moved mix takes its cable ends with it.
    const auto moved = world.wires({}, { { "m:main", QPointF(30, 40) } });
    const QRectF main = world.geo.mixes.value("main").translated(30, 40);
    EXPECT_EQ(moved[0].b, QPointF(main.center().x(), main.top()));
    // Index 3 is Main's cable to the speakers here: without s1's cable to send 2, every later wire
    // has moved up by one.
    EXPECT_EQ(moved[3].a, QPointF(main.center().x(), main.bottom()));
}

TEST(DiagramCables, AnUnlistedOutputLeavesOneCableFromTheMiddle)
{
    CableWorld world;
    world.destinations[0].outputUIDs = { "speakers", "unplugged" };
    world.used = { routedDevice(1, "speakers") };
    world.geo = compute({ "s1", "s2" }, { "main", "send.1", "send.2" }, { "speakers" }, false, Mode::diagram);
    // The fan is sized by the cables that are drawn. If the unplugged output still held a place,
    // the remaining cable would start 7 left of the middle.
    const auto wires = world.wires();
    const QRectF main = world.geo.mixes.value("main");
    // All mixes share one row, so their bottom edges are equal and this picks up cables from any
    // mix. Here they can only be Main's, because send 1's "usb" is no longer in `used` and send 2
    // has no outputs.
    QList<RoutingCanvasWire> fromMain;
    for (const auto& w : wires)
        if (w.a.y() == main.bottom())
            fromMain.append(w);
    ASSERT_EQ(fromMain.size(), 1);
    EXPECT_EQ(fromMain[0].a.x(), main.center().x());
}

TEST(DiagramCables, HotByFocus)
{
    // Wires: s1→main, s1→send.1, s1→send.2, s2→main, main→speakers, send.1→usb.
    CableWorld world;
    struct Case {
        const char* name;
        std::optional<RoutingCanvasFocus> focus;
        QList<bool> hot;
    };
    // Only cables that touch the focused card are hot. Focusing "usb" lights send 1's cable to it
    // but not s1's cable into send 1. A mix lights both what enters and what leaves it, and a
    // pending source has no cables yet.
    const QList<Case> cases {
        { "source", RoutingCanvasFocus::source("s1"), { true, true, true, false, false, false } },
        { "mix", RoutingCanvasFocus::mix("main"), { true, false, false, true, true, false } },
        { "device", RoutingCanvasFocus::device("usb"), { false, false, false, false, false, true } },
        { "pending app", RoutingCanvasFocus::pendingApp(1), { false, false, false, false, false, false } },
        { "pending input", RoutingCanvasFocus::pendingInput(2),
            { false, false, false, false, false, false } },
        { "none", std::nullopt, { false, false, false, false, false, false } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<bool> hot;
        for (const auto& w : world.wires(c.focus))
            hot.append(w.isHot);
        EXPECT_EQ(hot, c.hot);
    }
}

TEST(DiagramCables, CurvesLeaveAndArriveVerticallyAndDotsAre5Point2)
{
    const RoutingCanvasWire down { { 10, 20 }, { 110, 220 }, false };
    const RoutingCanvasWire up { { 0, 300 }, { 50, 100 }, false };
    const QPainterPath path = RoutingCanvasCables::curves({ down, up });
    // Each wire adds a move and a cubic curve, which QPainterPath stores as four elements: start,
    // two control points, end. The second wire therefore starts at element 4.
    ASSERT_EQ(path.elementCount(), 8);
    // The control points keep the x of their own end and shift y by 0.55 of the height difference,
    // which makes the curve vertical at both ends. Here that is 0.55 × 200 = 110, giving y 130 and
    // 110.
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(10, 20 + 0.55 * 200));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(110, 220 - 0.55 * 200));
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(110, 220));
    EXPECT_EQ(QPointF(path.elementAt(5)), QPointF(0, 300 + 0.55 * -200)); // b above a: the same formula
    // A dot of radius 2.6 sits on each end, so the bounds reach 2.6 beyond both points.
    const QRectF dots = RoutingCanvasCables::dots({ down }).boundingRect();
    EXPECT_NEAR(dots.left(), 10 - 2.6, 1e-9);
    EXPECT_NEAR(dots.top(), 20 - 2.6, 1e-9);
    EXPECT_NEAR(dots.right(), 110 + 2.6, 1e-9);
    EXPECT_NEAR(dots.bottom(), 220 + 2.6, 1e-9);
}

TEST(DiagramBlocks, ChromeBorderAndShadow)
{
    const QPalette palette = QApplication::palette();
    QColor neutral = WidgetStyle::primary(palette);
    // Scales the alpha the palette colour already has, so a translucent text colour gives an even
    // fainter border.
    neutral.setAlphaF(neutral.alphaF() * 0.22f);
    struct Case {
        bool selected, highlighted, dashed;
        QColor colour;
        double width;
        double shadowOpacity, shadowRadius;
    };
    // Highlighting decides the colour and selection the shadow, so a card with both has the green
    // border and the deeper shadow. Dashing changes neither colour nor width.
    const QList<Case> cases {
        { true, true, false, Native::good, 1.75, 0.14, 12 }, // highlighted beats selected
        { false, true, false, Native::good, 1.75, 0.08, 7 },
        { true, false, false, Native::accentDeep, 1.75, 0.14, 12 },
        { false, false, true, neutral, 1.1, 0.08, 7 },
        { false, false, false, neutral, 1.1, 0.08, 7 },
    };
    for (const auto& c : cases) {
        const auto border = RoutingCanvasChrome::border(c.selected, c.highlighted, c.dashed, palette);
        EXPECT_EQ(border.colour, c.colour);
        EXPECT_EQ(border.width, c.width);
        EXPECT_EQ(border.dashed, c.dashed);
        const auto shadow = RoutingCanvasChrome::shadow(c.selected);
        EXPECT_EQ(shadow.opacity, c.shadowOpacity);
        EXPECT_EQ(shadow.radius, c.shadowRadius);
    }
}

TEST(DiagramBlocks, FaderLaw)
{
    using namespace RoutingCanvasFaderRule;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Press {
        double y;
        float gain;
    };
    // Positions beyond the ends are clamped to 2 and 0. NaN needs its own answer, silence, because
    // it fails every comparison and would slip through an ordinary clamp.
    for (const auto& p : { Press { 6.5, 2.0f }, Press { 100, 1.0f }, Press { 300, 0.0f }, Press { -40, 2.0f },
             Press { nan, 0.0f } })
        EXPECT_FLOAT_EQ(gainAt(p.y, 200, 13), p.gain) << p.y;
    struct Shown {
        double gain;
        double fraction;
    };
    // The fraction is gain / 2, held between 0 and 1, so unity sits at one half.
    for (const auto& s : { Shown { 1.0, 0.5 }, Shown { 3.0, 1.0 }, Shown { 2.0, 1.0 }, Shown { -1.0, 0.0 },
             Shown { nan, 0.0 } })
        EXPECT_EQ(shownFraction(s.gain), s.fraction) << s.gain;
    EXPECT_EQ(thumbTop(1.0, 200, 13) + 6.5, 100); // unity: the thumb's centre half-way down
    EXPECT_EQ(thumbTop(3.0, 200, 13), 0);
    EXPECT_EQ(thumbTop(-1.0, 200, 13), 187);
    // Shorter than its thumb: a travel of 1, so almost every position is an end.
    EXPECT_EQ(travel(10, 13), 1);
    // The formula still subtracts half the thumb, 6.5. Position 2 falls 4.5 above the travel and
    // position 9 falls 2.5 below its start, beyond its length of 1, so both clamp.
    EXPECT_FLOAT_EQ(gainAt(2, 10, 13), 2.0f);
    EXPECT_FLOAT_EQ(gainAt(9, 10, 13), 0.0f);
}

TEST(DiagramBars, Texts)
{
    using namespace RoutingCanvasBarText;
    // Here the nouns follow the number, unlike in counts() below, which expects "1 mixes".
    EXPECT_EQ(subtitle(1, 0), QStringLiteral("1 mix \u00B7 0 sources"));
    EXPECT_EQ(subtitle(2, 1), QStringLiteral("2 mixes \u00B7 1 source"));
    EXPECT_EQ(subtitle(2, 3), QStringLiteral("2 mixes \u00B7 3 sources"));

    EXPECT_EQ(counts({}, { destination("main", {}) }, { "x" }),
        QStringLiteral("0 sources \u00B7 1 mixes \u00B7 0 outputs"));
    // Outputs are counted once across all mixes and only while listed: x is used three times, y
    // once, and "gone" isn't available, so the answer is 2.
    EXPECT_EQ(counts({ channel("a", {}) },
                  { destination("main", { "x" }), destination("send.1", { "x" }),
                      destination("send.2", { "x", "y", "gone" }) },
                  { "x", "y" }),
        QStringLiteral("1 sources \u00B7 3 mixes \u00B7 2 outputs"));
    EXPECT_EQ(counts({}, { destination("main", { "gone" }) }, { "x" }),
        QStringLiteral("0 sources \u00B7 1 mixes \u00B7 0 outputs"))
        << "an output that went plays nothing";

    EXPECT_EQ(latency(true, false, 12.34), QStringLiteral("\u00B7 12.3 ms to your speakers"));
    // 592 / 48 is 12.333…, which is shown with one decimal.
    EXPECT_EQ(latency(true, false, 592.0 / 48.0), QStringLiteral("\u00B7 12.3 ms to your speakers"));
    // No text at all, rather than an empty one, when the first flag is off, the latency is zero or
    // the second flag is on.
    EXPECT_FALSE(latency(false, false, 12.34));
    EXPECT_FALSE(latency(true, false, 0));
    EXPECT_FALSE(latency(true, true, 2.8)) << "Main with no output reaches no speakers";

    // An output can't be recorded as a source, so it gives nothing. A selected source gives
    // itself, and the default selection gives the system mix.
    EXPECT_FALSE(recordSource(ChannelSelection { ChannelSelection::Output { 7 } }));
    EXPECT_EQ(
        recordSource(ChannelSelection { SourceKind { AppSource { 9 } } }), SourceKind { AppSource { 9 } });
    EXPECT_EQ(recordSource(ChannelSelection {}), SourceKind { SystemMixSource {} });

    QStringList bare;
    // With nothing to offer, the fixed entries remain. Dividers are written as "---" so that their
    // place in the order is checked too.
    for (const auto& item : addItems({}, {}, {}))
        bare.append(item.kind == AddItem::Kind::divider ? QStringLiteral("---") : item.title);
    EXPECT_EQ(bare, QStringList({ "System Mix", "---", "New Send\u2026" }));
}

TEST(DiagramRoot, SyncFocus)
{
    const std::vector<MixChannel> none;
    MixChannel sys = channel("sys", {});
    sys.kind = SystemMixSource {};
    MixChannel app = channel("app.5", {});
    app.kind = AppSource { 5 };
    // The app comes first, so the system mix has to be found by its kind and not by its position.
    const std::vector<MixChannel> some { app, sys };
    AudioDeviceInfo hiddenOut = routedDevice(40, "hidden-out");
    hiddenOut.isHidden = true;
    const QList<AudioDeviceInfo> devices { routedDevice(30, "speakers"), hiddenOut };
    const auto main = RoutingCanvasFocus::mix(MasterChainController::mainID);
    struct Case {
        const char* name;
        ChannelSelection selection;
        // A reference, so `none` and `some` have to outlive the table.
        const std::vector<MixChannel>& channels;
        RoutingCanvasFocus focus;
    };
    // A selection that matches a channel's kind focuses that channel by id. An app or input
    // without a channel becomes pending under its own number. Outputs are looked up by object id
    // and focused by uid, hidden ones included. Whatever can't be resolved falls back to Main.
    const QList<Case> cases {
        { "system mix, no source", ChannelSelection {}, none, main },
        { "system mix, a source", ChannelSelection {}, some, RoutingCanvasFocus::source("sys") },
        { "app not a source", ChannelSelection { SourceKind { AppSource { 6 } } }, some,
            RoutingCanvasFocus::pendingApp(6) },
        { "app a source", ChannelSelection { SourceKind { AppSource { 5 } } }, some,
            RoutingCanvasFocus::source("app.5") },
        { "input not a source", ChannelSelection { SourceKind { InputDeviceSource { 8 } } }, some,
            RoutingCanvasFocus::pendingInput(8) },
        { "output in the inventory", ChannelSelection { ChannelSelection::Output { 30 } }, none,
            RoutingCanvasFocus::device("speakers") },
        { "hidden output", ChannelSelection { ChannelSelection::Output { 40 } }, none,
            RoutingCanvasFocus::device("hidden-out") },
        { "output not in the inventory", ChannelSelection { ChannelSelection::Output { 99 } }, none, main },
    };
    for (const auto& c : cases)
        EXPECT_EQ(routingCanvasSyncFocus(c.selection, c.channels, devices), c.focus) << c.name;
}

TEST(DiagramRoot, FocusEqualityModesAndTint)
{
    // App 5 and input 5 share a number but are different things, so the kind has to take part in
    // both equality and the hash.
    EXPECT_NE(RoutingCanvasFocus::pendingApp(5), RoutingCanvasFocus::pendingInput(5));
    EXPECT_EQ(RoutingCanvasFocus::source("a"), RoutingCanvasFocus::source("a"));
    EXPECT_NE(RoutingCanvasFocus::source("a"), RoutingCanvasFocus::mix("a"));
    EXPECT_NE(qHash(RoutingCanvasFocus::pendingApp(5)), qHash(RoutingCanvasFocus::pendingInput(5)));

    EXPECT_EQ(RoutingCanvasModes::fromRawValue("diagram"), Mode::diagram);
    EXPECT_EQ(RoutingCanvasModes::fromRawValue("mixer"), Mode::mixer);
    // Raw values are case-sensitive and separate from the titles: "Mixer" is what the user reads,
    // "mixer" is what is parsed.
    EXPECT_FALSE(RoutingCanvasModes::fromRawValue("Mixer"));
    EXPECT_EQ(RoutingCanvasModes::title(Mode::diagram), QStringLiteral("Diagram"));
    EXPECT_EQ(RoutingCanvasModes::title(Mode::mixer), QStringLiteral("Mixer"));
}

} // namespace
} // namespace olbrix
