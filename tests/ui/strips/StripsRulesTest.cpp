/*
 * Pins the plain rules behind the strips console: the functions that turn gains, routes, inserts,
 * delays and device lists into positions, labels, colours and focus, with no widget built. Small
 * builders make destinations, channels, devices and insert slots, and each test feeds them to a
 * rule, often as a table of inputs and expected answers. The rules find things by id, so an id
 * such as send.1 or app.40 written out in a test has to match what the builders produce.
 */
#include "app/chain/MixHealth.h"
#include "app/view/FigureText.h"
#include "ui/palettes/Native.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsAddItems.h"
#include "ui/strips/TivaneStripsDestinationLabels.h"
#include "ui/strips/TivaneStripsFocus.h"
#include "ui/strips/TivaneStripsFooterText.h"
#include "ui/strips/TivaneStripsGain.h"
#include "ui/strips/TivaneStripsLayout.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsRecordRule.h"
#include "ui/strips/TivaneStripsSlotRows.h"
#include "ui/strips/TivaneStripsSourceLabels.h"
#include "ui/widgets/Contrast.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace olbrix {
namespace {

using Action = TivaneStripsSlotRowContent::Action;
// The top of the fader's scale as a linear gain, about 1.995. The round-trip test stops at 1.9 to
// stay below it, because a louder gain is held at the top and could not come back.
const float kPlusSix = static_cast<float>(std::pow(10.0, 6.0 / 20.0));

// The id alone decides whether this is Main. With no outputs given, the destination counts as
// playing nowhere.
MixDestination destination(const QString& id, const QString& name, QStringList outputs = {})
{
    MixDestination d;
    d.id = id;
    d.name = name;
    d.isMain = id == QStringLiteral("main");
    d.outputUIDs = std::move(outputs);
    return d;
}

// Main goes in before the loop, so 3 gives main, send.1 and send.2, and even 0 gives one
// destination.
std::vector<MixDestination> destinations(int count)
{
    std::vector<MixDestination> result { destination(QStringLiteral("main"), QStringLiteral("Main")) };
    for (int i = 1; i < count; ++i)
        result.push_back(destination(QStringLiteral("send.%1").arg(i), QStringLiteral("Send %1").arg(i)));
    return result;
}

// The id comes from the kind, which is why the focus test can expect app.40 for AppSource 40 and
// dev.9 for input 9. Without a set of its own the channel is routed to Main; an empty set makes an
// unrouted source.
MixChannel channel(const SourceKind& kind, QSet<QString> routed = { QStringLiteral("main") })
{
    MixChannel c;
    c.kind = kind;
    c.id = MixChannel::idFor(kind);
    c.name = c.id;
    c.destinationIDs = std::move(routed);
    return c;
}

// The numeric id is what sources and selections carry, while the uid is what a destination stores
// for its outputs. A test that joins the two needs both to match.
AudioDeviceInfo device(std::uint32_t id, const QString& uid, const QString& name, std::int64_t in,
    std::int64_t out, AudioTransport transport = AudioTransport(AudioTransport::Kind::usb))
{
    return AudioDeviceInfo { id, uid, name, transport, in, out, 48000.0, false };
}

InsertSlot slot(const QString& name, bool bypassed = false)
{
    return InsertSlot { QUuid::createUuid(), QStringLiteral("aufx:0:0"), name, QStringLiteral("Maker"),
        bypassed };
}

// The strip's label is FigureText::level's, pinned there; here, where each gain sits on the fader.
TEST(StripsGain, PositionTable)
{
    // The scale runs from −60 dB at 0 to +6 dB at 1, 66 dB in all, so unity sits at 60/66. A gain
    // of 0.5 is about −6.02 dB, giving 53.98/66, which is near enough to 54/66 for the tolerance.
    // 0.0005 is about −66 dB and rests on the floor with zero, negative and NaN; 4.0, about +12
    // dB, is held at 1.
    const struct {
        float gain;
        double position;
    } cases[] = {
        { 0.0f, 0.0 },
        { -1.0f, 0.0 },
        { 0.0001f, 0.0 },
        { std::numeric_limits<float>::quiet_NaN(), 0.0 },
        { 0.0005f, 0.0 },
        { 0.5f, 54.0 / 66.0 },
        { 1.0f, 60.0 / 66.0 },
        { 4.0f, 1.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        EXPECT_NEAR(TivaneStripsGain::position(c.gain), c.position, 0.0005);
    }
}

// The inverse jumps at 0: position 0 is gain 0, yet 1e-12 already gives 0.001, the −60 dB end of
// the scale. Positions out of range are held at the ends, and NaN falls to silence.
TEST(StripsGain, GainAtPositionJumpsAtTheBottom)
{
    const struct {
        double position;
        float gain;
    } cases[] = {
        { 0.0, 0.0f },
        { -0.3, 0.0f },
        { std::numeric_limits<double>::quiet_NaN(), 0.0f },
        { 1.0, kPlusSix },
        { 7.0, kPlusSix },
        { 1e-12, 0.001f },
        { 60.0 / 66.0, 1.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_NEAR(TivaneStripsGain::gain(c.position), c.gain, 1e-6);
    }
    EXPECT_EQ(TivaneStripsGain::gain(0.0), 0.0f); // silence, not −60 dB
}

TEST(StripsGain, PositionAndGainRoundTripWithinTheScale)
{
    // 0.001 lies right at the floor. Its position has to come out just above 0, or the way back
    // would answer silence and miss the tolerance of 1e-8.
    for (const float g : { 0.001f, 0.01f, 0.3f, 1.0f, 1.9f })
        EXPECT_NEAR(TivaneStripsGain::gain(TivaneStripsGain::position(g)), g, g * 1e-5);
}

TEST(StripsGain, ColumnTurnsWarnAboveUnity)
{
    EXPECT_EQ(TivaneStripsGain::columnColour(1.0f, Tivane::accent), Tivane::accent);
    EXPECT_EQ(TivaneStripsGain::columnColour(0.0f, Tivane::accent), Tivane::accent);
    EXPECT_EQ(TivaneStripsGain::columnColour(1.01f, Tivane::accent), Tivane::warn);
}

TEST(StripsGain, DragTravel)
{
    // A negative distance is upward, as in widget coordinates, and the full travel is 62. From the
    // middle, 31 down gives 0.5 − 31/62 = 0.
    EXPECT_DOUBLE_EQ(TivaneStripsGain::draggedPosition(0.0, -62.0), 1.0);
    EXPECT_DOUBLE_EQ(TivaneStripsGain::draggedPosition(0.5, 31.0), 0.0);
    EXPECT_EQ(TivaneStripsGain::gain(TivaneStripsGain::draggedPosition(0.0, 5.0)), 0.0f);
}

TEST(StripsLayout, RawValuesAndCaptions)
{
    EXPECT_EQ(TivaneStripsLayouts::fromRawValue(QStringLiteral("rack")), TivaneStripsLayout::rack);
    EXPECT_EQ(TivaneStripsLayouts::fromRawValue(QStringLiteral("tiers")), TivaneStripsLayout::tiers);
    // The match is case-sensitive, and an unknown string gives nullopt, so the choice of a
    // fallback is left to the caller.
    EXPECT_EQ(TivaneStripsLayouts::fromRawValue(QStringLiteral("Rack")), std::nullopt);
    EXPECT_EQ(TivaneStripsLayouts::caption(TivaneStripsLayout::rack), QStringLiteral("Mix rack"));
    EXPECT_EQ(TivaneStripsLayouts::caption(TivaneStripsLayout::tiers), QStringLiteral("Org chart"));
}

TEST(StripsRows, AssignRowsByDestinationCount)
{
    // send.2 is missing from the one-destination mix below and must add no row there: the rows
    // come from the destination list, and this set only says which of them are on.
    const QSet<QString> routed { QStringLiteral("main"), QStringLiteral("send.2") };

    const auto one = tivaneStripsAssignRows(routed, destinations(1));
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[0].label, QStringLiteral("Main"));
    EXPECT_EQ(one[0].tint, Tivane::accent);
    EXPECT_TRUE(one[0].filled);
    EXPECT_FALSE(one[0].dimmed);
    EXPECT_EQ(one[0].action, Action::toggleRoute);
    for (int i : { 1, 2 }) {
        EXPECT_EQ(one[i].label, QStringLiteral("\u2014"));
        EXPECT_EQ(one[i].tint, Tivane::line);
        EXPECT_FALSE(one[i].filled);
        EXPECT_EQ(one[i].action, Action::none);
    }
    EXPECT_EQ(one[2].letter, QStringLiteral("c"));

    const auto three = tivaneStripsAssignRows(routed, destinations(3));
    EXPECT_EQ(three[1].label, QStringLiteral("Send 1"));
    // Sends are warn and Main accent in these rows, unlike the destination strips' own tint, where
    // Main is warn. Send 1 is not in the routed set, so its row is dimmed and unfilled.
    EXPECT_EQ(three[1].tint, Tivane::warn);
    EXPECT_FALSE(three[1].filled);
    EXPECT_TRUE(three[1].dimmed);
    EXPECT_EQ(three[2].letter, QStringLiteral("c"));
    EXPECT_EQ(three[2].destinationID, QStringLiteral("send.2"));
    EXPECT_TRUE(three[2].filled);

    // From four destinations on, the third row sums up those past the first two: 4 − 2 reads 2
    // more, 5 − 2 reads 3 more. With exactly three, as above, it is still an ordinary row with the
    // letter c.
    const struct {
        int destinations;
        QString label;
    } summaries[] = { { 4, QStringLiteral("2 more") }, { 5, QStringLiteral("3 more") } };
    for (const auto& c : summaries) {
        const auto rows = tivaneStripsAssignRows(routed, destinations(c.destinations));
        EXPECT_EQ(rows[1].destinationID, QStringLiteral("send.1"));
        EXPECT_EQ(rows[2].letter, QStringLiteral("c+"));
        EXPECT_EQ(rows[2].label, c.label);
        EXPECT_EQ(rows[2].tint, Tivane::warn);
        EXPECT_TRUE(rows[2].filled);
        EXPECT_TRUE(rows[2].dimmed);
        EXPECT_EQ(rows[2].action, Action::select); // only focuses
    }
}

TEST(StripsRows, InsertRows)
{
    const auto none = tivaneStripsInsertRows({});
    for (const auto& row : none) {
        EXPECT_EQ(row.label, QStringLiteral("\u2014"));
        EXPECT_EQ(row.action, Action::requestPlugin);
    }

    const std::vector<InsertSlot> two { slot(QStringLiteral("Trim")), slot(QStringLiteral("Echo"), true) };
    const auto rows = tivaneStripsInsertRows(two);
    EXPECT_EQ(rows[0].label, QStringLiteral("Trim"));
    EXPECT_EQ(rows[0].tint, Native::plugin);
    EXPECT_EQ(rows[0].action, Action::openEditor);
    EXPECT_EQ(rows[0].slotID, two[0].id);
    EXPECT_FALSE(rows[0].dimmed);
    // A bypassed insert keeps its row and is only dimmed. It also stays in the total, hence 1/2
    // active below.
    EXPECT_TRUE(rows[1].dimmed);
    EXPECT_EQ(rows[2].label, QStringLiteral("\u2014"));
    EXPECT_EQ(TivaneStripsDestinationLabels::activeCount(two), QStringLiteral("1/2 active"));
    EXPECT_EQ(TivaneStripsDestinationLabels::activeCount({}), QStringLiteral("0/0 active"));

    std::vector<InsertSlot> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(slot(QStringLiteral("FX %1").arg(i)));
    // The first two inserts keep their rows and the third sums up the rest, 5 − 2 = 3. It selects
    // the strip, since it no longer stands for a single editor.
    const auto many = tivaneStripsInsertRows(five);
    EXPECT_EQ(many[1].label, QStringLiteral("FX 1"));
    EXPECT_EQ(many[2].letter, QStringLiteral("c+"));
    EXPECT_EQ(many[2].label, QStringLiteral("3 more inserts"));
    EXPECT_EQ(many[2].action, Action::select);
}

TEST(StripsSourceLabels, KindRouteAndOutput)
{
    using namespace TivaneStripsSourceLabels;
    EXPECT_EQ(kindText(AppSource { 7 }), QStringLiteral("APP"));
    EXPECT_EQ(kindText(InputDeviceSource { 7 }), QStringLiteral("HW"));
    EXPECT_EQ(kindText(SystemMixSource {}), QStringLiteral("SYS"));
    EXPECT_EQ(routeText(0), QStringLiteral("\u2300"));
    EXPECT_EQ(routeColour(0), Tivane::bad);
    EXPECT_EQ(routeText(3), QStringLiteral("\u21923"));
    EXPECT_EQ(routeColour(3), Tivane::dim);

    const auto all = destinations(3);
    // One route gives just the name; more give the first name and the number of the others, so
    // three routes read +2.
    EXPECT_EQ(outputLabel({}, all), QStringLiteral("unrouted"));
    EXPECT_EQ(outputLabel({ QStringLiteral("send.2") }, all), QStringLiteral("Send 2"));
    // The mix's order, not the order the routes were made in.
    EXPECT_EQ(
        outputLabel({ QStringLiteral("send.2"), QStringLiteral("send.1"), QStringLiteral("main") }, all),
        QStringLiteral("Main +2"));
}

TEST(StripsSourceLabels, InputAndSubLabelFollowTheLists)
{
    using namespace TivaneStripsSourceLabels;
    // 40 is the object id that AppSource refers to and 4242 the process id the label shows.
    // Different numbers catch a label that prints the wrong one.
    const QList<AudioProcessInfo> processes { AudioProcessInfo { 40, 4242, std::nullopt, true, false } };
    const QList<AudioDeviceInfo> devices { device(9, QStringLiteral("in"), QStringLiteral("Line In"), 2, 2) };

    // listed says whether the source is in the published lists. An app that is gone loses its pid,
    // but its sub label stays the same because subLabel gets no process list. An input needs the
    // device list for both texts.
    const struct {
        SourceKind kind;
        bool listed;
        QString input;
        QString sub;
    } cases[] = {
        { AppSource { 40 }, true, QStringLiteral("pid 4242"), QStringLiteral("app tap \u00B7 stereo") },
        { AppSource { 40 }, false, QStringLiteral("app tap"), QStringLiteral("app tap \u00B7 stereo") },
        { InputDeviceSource { 9 }, true, QStringLiteral("2 in \u00B7 2 out"), QStringLiteral("usb") },
        { InputDeviceSource { 9 }, false, QStringLiteral("hardware in"), QStringLiteral("hardware in") },
        { SystemMixSource {}, true, QStringLiteral("system mix"),
            QStringLiteral("every app \u00B7 no driver") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const auto shownProcesses = c.listed ? processes : QList<AudioProcessInfo> {};
        const auto shownDevices = c.listed ? devices : QList<AudioDeviceInfo> {};
        EXPECT_EQ(inputLabel(c.kind, shownProcesses, shownDevices), c.input);
        EXPECT_EQ(subLabel(c.kind, shownDevices), c.sub);
    }
    const QList<AudioDeviceInfo> bluetooth { device(9, QStringLiteral("in"), QStringLiteral("Buds"), 1, 2,
        AudioTransport(AudioTransport::Kind::bluetoothLE)) };
    EXPECT_EQ(subLabel(InputDeviceSource { 9 }, bluetooth), QStringLiteral("bluetooth le"));
}

TEST(StripsDestinationLabels, LatencyBandAndPdc)
{
    using namespace TivaneStripsDestinationLabels;
    // The band and the PDC value follow different steps. The band is absent at 0, then dim, then
    // bad; the value shows 0.0 in dim, turns warn with a delay, then bad. Both take 15 ms as still
    // within the limit, so 15.0 passes and 15.1 does not.
    const struct {
        double ms;
        std::optional<QString> band;
        QColor bandColour;
        QString pdc;
        QColor pdcColour;
    } cases[] = {
        { 0.0, std::nullopt, Tivane::dim, QStringLiteral("0.0"), Tivane::dim },
        { 4.0, QStringLiteral("\u03A34.0"), Tivane::dim, QStringLiteral("4.0"), Tivane::warn },
        { 15.0, QStringLiteral("\u03A315.0"), Tivane::dim, QStringLiteral("15.0"), Tivane::warn },
        { 15.1, QStringLiteral("\u03A315.1"), Tivane::bad, QStringLiteral("15.1"), Tivane::bad },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(bandLatency(c.ms), c.band);
        EXPECT_EQ(bandLatencyColour(c.ms), c.bandColour);
        EXPECT_EQ(pdcValue(c.ms), c.pdc);
        EXPECT_EQ(pdcColour(c.ms), c.pdcColour);
    }
    EXPECT_EQ(bandText(true), QStringLiteral("MAIN"));
    EXPECT_EQ(tint(true), Tivane::warn);
    EXPECT_EQ(bandText(false), QStringLiteral("SEND"));
    EXPECT_EQ(tint(false), Tivane::accentSoft);
}

TEST(StripsDestinationLabels, OutputsFeedersAndStranded)
{
    using namespace TivaneStripsDestinationLabels;
    // Sorted by name, as the application lists visible outputs.
    const QList<AudioDeviceInfo> outputs {
        device(3, QStringLiteral("hp"), QStringLiteral("Headphones"), 0, 2),
        device(1, QStringLiteral("spk"), QStringLiteral("Speakers"), 0, 2),
        device(2, QStringLiteral("usb"), QStringLiteral("USB Interface"), 2, 2),
    };
    // The label names the chosen outputs that are present, in the device list's order: usb and spk
    // read Speakers +1 because Speakers is listed first. Offline ones are counted only when none
    // is present. The sub label sees nothing but the chosen uids, so gone.a with spk still reads 2
    // out.
    const struct {
        QStringList uids;
        QString label;
        QString sub;
        bool stranded;
    } cases[] = {
        { {}, QStringLiteral("no output"), QStringLiteral("goes nowhere yet"), true },
        // Every chosen output unplugged: it plays nowhere, like none chosen.
        { { QStringLiteral("gone.a"), QStringLiteral("gone.b") }, QStringLiteral("2 offline"),
            QStringLiteral("2 out \u00B7 aggregate"), true },
        { { QStringLiteral("usb") }, QStringLiteral("USB Interface"),
            QStringLiteral("direct \u00B7 no aggregate"), false },
        { { QStringLiteral("gone.a"), QStringLiteral("spk") }, QStringLiteral("Speakers"),
            QStringLiteral("2 out \u00B7 aggregate"), false },
        { { QStringLiteral("usb"), QStringLiteral("spk") }, QStringLiteral("Speakers +1"),
            QStringLiteral("2 out \u00B7 aggregate"), false },
        { { QStringLiteral("usb"), QStringLiteral("spk"), QStringLiteral("hp") },
            QStringLiteral("Headphones +2"), QStringLiteral("3 out \u00B7 aggregate"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(outputLabel(c.uids, outputs), c.label);
        EXPECT_EQ(subLabel(c.uids), c.sub);
        EXPECT_EQ(MixHealth::goesNowhere(
                      destination(QStringLiteral("main"), QStringLiteral("Main"), c.uids), outputs),
            c.stranded);
    }
    EXPECT_EQ(feedersLabel(0), QStringLiteral("nothing feeding"));
    EXPECT_EQ(feedersLabel(1), QStringLiteral("1 source"));
    EXPECT_EQ(feedersLabel(3), QStringLiteral("3 sources"));
}

TEST(StripsFooter, CountsAndSentences)
{
    using namespace TivaneStripsFooterText;
    EXPECT_EQ(stripCount(1), QStringLiteral("1 strips"));
    EXPECT_EQ(assignmentCount(0), QStringLiteral("0 assignments"));
    EXPECT_EQ(assignmentCount(1), QStringLiteral("1 assignment"));
    EXPECT_EQ(assignmentCount(5), QStringLiteral("5 assignments"));
    EXPECT_EQ(underrunCount(1), QStringLiteral("1 underruns"));

    // The two halves are built separately, each with its own singular, and the dot joins them only
    // when both are there.
    const struct {
        qsizetype stranded, dark;
        QString issue;
    } issues[] = {
        { 0, 0, QString() },
        { 1, 0, QStringLiteral("1 source unrouted") },
        { 2, 0, QStringLiteral("2 sources unrouted") },
        { 0, 1, QStringLiteral("1 destination with no output") },
        { 0, 3, QStringLiteral("3 destinations with no output") },
        { 2, 1, QStringLiteral("2 sources unrouted \u00B7 1 destination with no output") },
    };
    for (const auto& c : issues)
        EXPECT_EQ(issue(c.stranded, c.dark), c.issue);

    auto mix = destinations(3);
    mix[0].outputUIDs = { QStringLiteral("spk") };
    const std::vector<MixChannel> channels {
        channel(
            AppSource { 1 }, { QStringLiteral("main"), QStringLiteral("send.1"), QStringLiteral("send.2") }),
        channel(AppSource { 2 }, {}),
        channel(SystemMixSource {}, {}),
    };
    const QList<AudioDeviceInfo> outputs { device(
        1, QStringLiteral("spk"), QStringLiteral("Speakers"), 0, 2) };
    // In order: strips, assignments, unrouted sources, destinations with no output. Three channels
    // and three destinations make 6 strips, the first app holds all 3 assignments, the other two
    // sources have none, and both sends lack an output.
    EXPECT_EQ(counts(channels, mix, outputs), (Counts { 6, 3, 2, 2 }));
    EXPECT_EQ(counts({}, destinations(1), outputs), (Counts { 1, 0, 0, 1 }));
    // Main's only output unplugged: no longer all clear.
    EXPECT_EQ(counts(channels, mix, {}), (Counts { 6, 3, 2, 3 }));
}

TEST(StripsFocus, SyncFocusTable)
{
    const QString spk = QStringLiteral("spk");
    // Both destinations play to the speakers, so one case can show that Main wins a shared output.
    // USB belongs to the send alone.
    auto mix = destinations(2);
    mix[0].outputUIDs = { spk };
    mix[1].outputUIDs = { QStringLiteral("usb"), spk };
    const std::vector<MixChannel> channels {
        channel(SystemMixSource {}),
        channel(AppSource { 40 }),
        channel(InputDeviceSource { 9 }),
    };
    QList<AudioDeviceInfo> devices {
        device(1, spk, QStringLiteral("Speakers"), 0, 2),
        device(2, QStringLiteral("usb"), QStringLiteral("USB"), 2, 2),
        device(5, QStringLiteral("nowhere"), QStringLiteral("HDMI"), 0, 2),
    };
    // A hidden device must still lead from its id to its uid. Looking only among visible devices
    // would leave the focus where it was.
    devices[1].isHidden = true;
    const TivaneStripsID current = TivaneStripsID::source(QStringLiteral("app.40"));
    const TivaneStripsID elsewhere = TivaneStripsID::destination(QStringLiteral("send.1"));

    // from is the focus before the selection. A selection that leads to no strip hands it back
    // unchanged, as with input 2, which is in the device list but is no channel of the mix.
    const struct {
        const char* what;
        ChannelSelection selection;
        TivaneStripsID from;
        TivaneStripsID expected;
    } cases[] = {
        { "system mix, even as a source", { SourceKind { SystemMixSource {} } }, current,
            TivaneStripsID::destination(QStringLiteral("main")) },
        { "app in the mix", { SourceKind { AppSource { 40 } } }, elsewhere, current },
        { "app not in the mix", { SourceKind { AppSource { 41 } } }, elsewhere, elsewhere },
        { "input in the mix", { SourceKind { InputDeviceSource { 9 } } }, elsewhere,
            TivaneStripsID::source(QStringLiteral("dev.9")) },
        { "input not in the mix", { SourceKind { InputDeviceSource { 2 } } }, current, current },
        { "output of Main and a send", { ChannelSelection::Output { 1 } }, current,
            TivaneStripsID::destination(QStringLiteral("main")) },
        { "hidden output of a send", { ChannelSelection::Output { 2 } }, current, elsewhere },
        { "output nobody plays to", { ChannelSelection::Output { 5 } }, current, current },
        { "unknown output", { ChannelSelection::Output { 77 } }, current, current },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(syncFocus(c.selection, channels, mix, devices, c.from), c.expected);
    }
}

TEST(StripsAddTile, OrderWithAndWithoutAppsAndInputs)
{
    using Kind = TivaneStripsAddItem::Kind;
    // The names come as a separate list, matched to the processes by position. The resulting item
    // carries the first number, 40, not the second.
    const QList<AudioProcessInfo> apps { AudioProcessInfo { 40, 1, std::nullopt, true, false },
        AudioProcessInfo { 41, 2, std::nullopt, false, false } };
    const QList<AudioDeviceInfo> inputs { device(9, QStringLiteral("in"), QStringLiteral("Line In"), 2, 0) };

    const auto full
        = tivaneStripsAddItems(apps, { QStringLiteral("Player"), QStringLiteral("Radio") }, inputs);
    const std::vector<TivaneStripsAddItem> expected {
        { Kind::systemMix, QStringLiteral("System Mix"), 0 },
        { Kind::divider, {}, 0 },
        { Kind::app, QStringLiteral("Player"), 40 },
        { Kind::app, QStringLiteral("Radio"), 41 },
        { Kind::divider, {}, 0 },
        { Kind::input, QStringLiteral("Line In"), 9 },
        { Kind::divider, {}, 0 },
        { Kind::addSend, QStringLiteral("Add Send"), 0 },
    };
    EXPECT_EQ(full, expected);

    std::vector<Kind> kinds;
    // Empty groups keep their dividers, so three stand in a row, and a menu that shows them must
    // not merge neighbouring separators.
    for (const auto& item : tivaneStripsAddItems({}, {}, {}))
        kinds.push_back(item.kind);
    EXPECT_EQ(kinds,
        (std::vector<Kind> { Kind::systemMix, Kind::divider, Kind::divider, Kind::divider, Kind::addSend }));
}

TEST(StripsLook, CardBorderAndSlotRows)
{
    using namespace TivaneStripsLook;
    // The second argument brings the tint of a selected card, the third the dashes of a stranded
    // one. When both hold, selection wins the colour but the dashes stay, so the trouble can still
    // be seen.
    EXPECT_EQ(cardBorder(Tivane::accent, false, false), (Edge { Tivane::line, false }));
    EXPECT_EQ(cardBorder(Tivane::accent, false, true), (Edge { withOpacity(Tivane::bad, 0.45), true }));
    EXPECT_EQ(cardBorder(Tivane::accent, true, true), (Edge { Tivane::accent, true }));
    EXPECT_EQ(cardBorder(Tivane::accent, true, false), (Edge { Tivane::accent, false }));

    // An alert row: dark and dashed when empty, raised and solid when filled, dark and solid dimmed.
    EXPECT_EQ(slotRow(Tivane::accent, false, false, true).fill, Tivane::bg);
    EXPECT_TRUE(slotRow(Tivane::accent, false, false, true).edge.dashed);
    EXPECT_EQ(slotRow(Tivane::accent, true, false, true).fill, Tivane::raised);
    EXPECT_FALSE(slotRow(Tivane::accent, true, false, true).edge.dashed);
    EXPECT_EQ(slotRow(Tivane::accent, true, true, true).fill, Tivane::bg);
    EXPECT_FALSE(slotRow(Tivane::accent, true, true, true).edge.dashed);
    EXPECT_EQ(slotRow(Tivane::accent, true, true, true).label, Tivane::bad);

    EXPECT_EQ(slotRow(Tivane::accent, false, false, false).edge, (Edge { Tivane::line, true }));
    EXPECT_EQ(
        slotRow(Tivane::warn, true, true, false).edge, (Edge { withOpacity(Tivane::warn, 0.18), false }));
    // The text at 88 % as it shows on the row's fill, no fainter than reads there.
    const auto filled = slotRow(Tivane::warn, true, false, false);
    EXPECT_EQ(filled.label, Contrast::shownOver(withOpacity(Tivane::text, 0.88), filled.fill));
    for (const bool filledRow : { false, true })
        for (const bool dimmed : { false, true }) {
            // All four combinations are tried, since the fill and the label can both change with
            // these flags. The streamed pair tells which one failed.
            const auto row = slotRow(Tivane::accent, filledRow, dimmed, false);
            EXPECT_GE(Contrast::ratio(row.label, row.fill), Contrast::kReadable) << filledRow << dimmed;
        }
}

TEST(StripsRecord, AnotherSourcesTakeIsLeftAlone)
{
    // The first argument says whether a take is running, the second whether it is this source's
    // own, which matters only while one runs. A source can stop its own take but gets no action
    // for another's.
    EXPECT_EQ(tivaneStripsRecordAction(false, false), TivaneStripsRecordAction::start);
    EXPECT_EQ(tivaneStripsRecordAction(false, true), TivaneStripsRecordAction::start);
    EXPECT_EQ(tivaneStripsRecordAction(true, true), TivaneStripsRecordAction::stop);
    EXPECT_EQ(tivaneStripsRecordAction(true, false), TivaneStripsRecordAction::none);
}

} // namespace
} // namespace olbrix
