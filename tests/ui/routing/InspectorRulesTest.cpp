/*
 * Checks the plain functions that choose an inspector page and word its rows, without building a
 * widget. Three small builders make mixes, sources and devices, and the tests hand these straight
 * to the functions and compare what comes back. No state passes from one test to the next. Tables
 * of inputs and expected results cover the boundaries: a focus whose target is gone, the level
 * where mute begins, and the first and last plug-in slot.
 */
#include "app/view/FigureText.h"
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"

#include <gtest/gtest.h>

namespace olbrix::test {
namespace {

namespace Rules = RoutingCanvasInspectorRules;
using Kind = Rules::Page::Kind;

// The id alone decides isMain, so a mix named Main under another id counts as a send. Without a
// third argument the mix has no outputs.
MixDestination mix(const QString& id, const QString& name, QStringList outputs = {})
{
    MixDestination d;
    d.id = id;
    d.name = name;
    d.isMain = id == QStringLiteral("main");
    d.outputUIDs = std::move(outputs);
    return d;
}

// The AppSource number is 7 whatever the id says; the tests tell sources apart by id, name and
// routes.
MixChannel source(const QString& id, const QString& name, QSet<QString> to, float gain = 1.0f)
{
    return MixChannel { id, name, AppSource { 7 }, gain, std::move(to) };
}

// The uid fills both text fields; apart from id and uid, all devices made here are alike.
AudioDeviceInfo inspectedDevice(std::uint32_t id, const QString& uid)
{
    return AudioDeviceInfo { id, uid, uid, AudioTransport::Kind::usb, 0, 2, 48000, false };
}

TEST(DiagramInspectorRules, PageChoiceLooksEveryFocusUpAgain)
{
    const std::vector<MixChannel> channels { source(QStringLiteral("app.7"), QStringLiteral("A"), {}) };
    const std::vector<MixDestination> destinations { mix(QStringLiteral("main"), QStringLiteral("Main")),
        mix(QStringLiteral("send.1"), QStringLiteral("Send 1")) };
    const QList<AudioDeviceInfo> outputs { inspectedDevice(3, QStringLiteral("out.a")),
        inspectedDevice(4, QStringLiteral("out.b")) };
    // Inputs and outputs carry different ids, 9 against 3 and 4, so the cases below can ask in the
    // wrong list: device in.a and pending input 3 both exist, yet both must come out as missing.
    const QList<AudioDeviceInfo> inputs { inspectedDevice(9, QStringLiteral("in.a")) };
    const QList<AudioProcessInfo> processes { AudioProcessInfo { 21, 100, std::nullopt, false, false } };
    // The last number of a page is the position in the list that belongs to its kind, such as 1
    // for out.b among the outputs or 0 for process 21. It is -1 when there is nothing to point at.
    const struct {
        std::optional<RoutingCanvasFocus> focus;
        Rules::Page page;
    } cases[] = {
        { std::nullopt, { Kind::none, {}, -1 } },
        { RoutingCanvasFocus::source(QStringLiteral("app.7")), { Kind::source, {}, 0 } },
        { RoutingCanvasFocus::source(QStringLiteral("app.8")),
            { Kind::missing, QStringLiteral("That source left the mix."), -1 } },
        { RoutingCanvasFocus::mix(QStringLiteral("send.1")), { Kind::mix, {}, 1 } },
        { RoutingCanvasFocus::mix(QStringLiteral("send.2")),
            { Kind::missing, QStringLiteral("That mix is gone."), -1 } },
        { RoutingCanvasFocus::device(QStringLiteral("out.b")), { Kind::device, {}, 1 } },
        { RoutingCanvasFocus::device(QStringLiteral("in.a")),
            { Kind::missing, QStringLiteral("That device disconnected."), -1 } },
        { RoutingCanvasFocus::pendingApp(21), { Kind::pendingApp, {}, 0 } },
        { RoutingCanvasFocus::pendingApp(22), { Kind::missing, QStringLiteral("That app closed."), -1 } },
        { RoutingCanvasFocus::pendingInput(9), { Kind::pendingInput, {}, 0 } },
        { RoutingCanvasFocus::pendingInput(3),
            { Kind::missing, QStringLiteral("That device disconnected."), -1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rules::page(c.focus, channels, destinations, outputs, processes, inputs), c.page)
            << c.page.message.toStdString() << " " << c.page.index;
}

TEST(DiagramInspectorRules, LevelMuteAndDelay)
{
    // Mute begins between two neighbouring rows: a gain of 0.0001 is -80 dB and must read as
    // silence, while 0.0002 is about -74 dB and must not. A change to the cut-off has to keep the
    // text and the switch in step.
    const struct {
        float gain;
        bool muted;
    } levels[] = { { 0.0f, true }, { 0.0001f, true }, { 0.0002f, false }, { 0.5f, false }, { 1.0f, false },
        { 2.0f, false } };
    for (const auto& l : levels) {
        // The mute switch is on exactly when the level reads silence.
        EXPECT_EQ(FigureText::gain(l.gain) == FigureText::gain(0.0f), l.muted) << l.gain;
        EXPECT_EQ(Rules::isMuted(l.gain), l.muted) << l.gain;
    }

    const std::vector<MixDestination> destinations { mix(QStringLiteral("main"), QStringLiteral("Main")),
        mix(QStringLiteral("send.1"), QStringLiteral("Send 1")),
        mix(QStringLiteral("send.2"), QStringLiteral("Send 2")) };
    // One mix reports a delay, so the results below show whether its route was counted.
    const auto latency = [](const QString& id) { return id == QStringLiteral("send.2") ? 12.34 : 0.0; };
    const auto nowhere = source(QStringLiteral("a"), QStringLiteral("A"), {});
    EXPECT_EQ(Rules::sourceDelayMs(nowhere, destinations, latency), 0.0);
    EXPECT_EQ(Rules::sourceDetails(nowhere, Rules::routedNames(nowhere, destinations), 0),
        (Rules::Rows { { QStringLiteral("Kind"), QStringLiteral("App") },
            { QStringLiteral("Mixes"), QStringLiteral("Not routed") },
            { QStringLiteral("Delay to speakers"), QStringLiteral("0.0 ms") } }));
    // The routes are a QSet and have no order, so the names are expected in the order of
    // destinations: Main before Send 2, though send.2 is written first here. The two delays are
    // 0.0 and 12.34, which gives 12.34.
    const auto both = source(
        QStringLiteral("a"), QStringLiteral("A"), { QStringLiteral("send.2"), QStringLiteral("main") });
    EXPECT_EQ(Rules::sourceDelayMs(both, destinations, latency), 12.34);
    EXPECT_EQ(Rules::routedNames(both, destinations),
        (QStringList { QStringLiteral("Main"), QStringLiteral("Send 2") }));
}

TEST(DiagramInspectorRules, MixTextsMovesAndOutputToggle)
{
    const auto main = mix(QStringLiteral("main"), QStringLiteral("Main"));
    const auto send = mix(QStringLiteral("send.1"), QStringLiteral("Send 1"));
    // The noun is singular for exactly one source; zero takes the plural.
    EXPECT_EQ(Rules::mixSubtitle(main, 0), QStringLiteral("Main mix \u00B7 0 sources"));
    EXPECT_EQ(Rules::mixSubtitle(send, 1), QStringLiteral("Send \u00B7 1 source"));
    EXPECT_EQ(Rules::mixSubtitle(send, 2), QStringLiteral("Send \u00B7 2 sources"));
    EXPECT_EQ(Rules::mixDetails({}, 0, 0),
        (Rules::Rows { { QStringLiteral("Sources"), QStringLiteral("None yet") },
            { QStringLiteral("Plug-in delay"), QStringLiteral("0.0 ms") },
            { QStringLiteral("Outputs"), QStringLiteral("None") } }));
    EXPECT_EQ(Rules::mixDetails({ QStringLiteral("A"), QStringLiteral("B") }, 1.25, 2)[0].second,
        QStringLiteral("A, B"));
    EXPECT_EQ(Rules::mixDetails({}, 1.25, 2)[2].second, QStringLiteral("2"));
    // A zero delay gives no text at all rather than "0.0 ms"; 3.04 is shown with one decimal, as
    // 3.0.
    EXPECT_EQ(Rules::pluginTrailing(0), std::nullopt);
    EXPECT_EQ(Rules::pluginTrailing(3.04), QStringLiteral("3.0 ms"));

    using Move = Rules::SlotMove;
    const QString up = QStringLiteral("Move Up");
    const QString down = QStringLiteral("Move Down");
    // A move's target is a gap counted before the slot is taken out. Moving slot 0 down therefore
    // goes to 2, the gap after its neighbour, and moving slot 1 of 3 down goes to 3, the end of
    // the list. Going up needs no such step: slot 1 goes to 0. A lone slot has no moves.
    const struct {
        int index, count;
        QList<Move> moves;
    } moves[] = { { 0, 1, {} }, { 0, 3, { { down, 0, 2 } } }, { 1, 3, { { up, 1, 0 }, { down, 1, 3 } } },
        { 2, 3, { { up, 2, 1 } } } };
    for (const auto& m : moves)
        EXPECT_EQ(Rules::slotMoves(m.index, m.count), m.moves) << m.index << "/" << m.count;

    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    // No mix at all counts as a mix without outputs. A new uid goes to the end, and switching one
    // off removes every copy of it: a, b, a without a leaves b.
    EXPECT_EQ(Rules::outputToggle(std::nullopt, a), QStringList { a });
    EXPECT_EQ(Rules::outputToggle(mix(QStringLiteral("main"), {}, { a }), b), (QStringList { a, b }));
    EXPECT_EQ(Rules::outputToggle(mix(QStringLiteral("main"), {}, { a, b, a }), a), QStringList { b });
    // main has no outputs here and is left out; the result holds names, not ids.
    EXPECT_EQ(Rules::carrying(a, { main, mix(QStringLiteral("send.1"), QStringLiteral("S"), { a }) }),
        QStringList { QStringLiteral("S") });
    EXPECT_EQ(Rules::deviceDetails(inspectedDevice(1, a), QStringLiteral("\u2014"), {})[3].second,
        QStringLiteral("Nothing"));
}

TEST(DiagramInspectorRules, PendingRows)
{
    // The first number, 5, is not the one shown: subtitle and rows use the pid, 4321. An absent
    // bundle becomes a dash, so the row keeps its place.
    AudioProcessInfo process { 5, 4321, std::nullopt, true, false };
    EXPECT_EQ(Rules::pendingAppSubtitle(process), QStringLiteral("App \u00B7 pid 4321"));
    EXPECT_EQ(Rules::pendingAppRows(process),
        (Rules::Rows { { QStringLiteral("Process ID"), QStringLiteral("4321") },
            { QStringLiteral("Bundle"), QStringLiteral("\u2014") },
            { QStringLiteral("Status"), QStringLiteral("Playing audio") } }));
    process.isRunningOutput = false;
    process.bundleID = QStringLiteral("org.example.player");
    EXPECT_EQ(Rules::pendingAppRows(process)[1].second, QStringLiteral("org.example.player"));
    EXPECT_EQ(Rules::pendingAppRows(process)[2].second, QStringLiteral("Silent"));
}

} // namespace
} // namespace olbrix::test
