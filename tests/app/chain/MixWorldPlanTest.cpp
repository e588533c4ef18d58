/*
 * Checks the planner that compares the mix as it stands with the devices and processes now present
 * and returns the steps that bring the two together. The helpers build small mixes and worlds,
 * describe() turns a plan into one line of text, and a table pairs each situation with the line
 * expected. No audio is opened and no state is shared, since a plan depends only on the mix and
 * the world passed in. Twins noted beside a source and the answers given without a known world are
 * not part of that line and have tests of their own.
 */
#include "app/chain/MixWorldPlan.h"

#include <gtest/gtest.h>

namespace olbrix::world_plan_test {
namespace {

using namespace MixWorldPlan;

// Builds a world whose server answers. The case of a server that has stopped builds its World
// directly, with false in that place.
World worldOf(QList<AudioDeviceInfo> devices, QList<AudioProcessInfo> processes,
    std::optional<std::uint32_t> own = std::nullopt)
{
    return World { true, std::move(devices), std::move(processes), own };
}

// The uid also serves as the name. The channel counts, 0 in and 2 out, are what set this apart
// from input() below, which has them the other way round.
AudioDeviceInfo output(const QString& uid, std::uint32_t id)
{
    return AudioDeviceInfo { id, uid, uid, AudioTransport::Kind::usb, 0, 2, 48000, false };
}

AudioDeviceInfo input(const QString& uid, std::uint32_t id)
{
    return AudioDeviceInfo { id, uid, uid, AudioTransport::Kind::usb, 2, 0, 48000, false };
}

// A process with `plays` false exists but makes no sound, which decides whether a waiting source
// may follow it.
AudioProcessInfo program(std::uint32_t id, const QString& bundle, bool plays = true)
{
    return AudioProcessInfo { id, std::int32_t(1000 + id), bundle, plays, false };
}

MixDestination destination(const QString& id, QStringList outputs)
{
    MixDestination d;
    d.id = id;
    d.name = id;
    d.isMain = id == QStringLiteral("main");
    d.outputUIDs = std::move(outputs);
    return d;
}

// The id is derived from the source, so app(10) becomes "app.10", the key used in the identity and
// waiting maps of the cases. The name is the same for every app and tells nothing apart.
MixChannel app(std::uint32_t process)
{
    const SourceKind kind = AppSource { process };
    return MixChannel { MixChannel::idFor(kind), QStringLiteral("A"), kind, 1.0f, { "main" } };
}

MixChannel device(std::uint32_t id)
{
    const SourceKind kind = InputDeviceSource { id };
    return MixChannel { MixChannel::idFor(kind), QStringLiteral("In"), kind, 1.0f, { "main" } };
}

// The usual engaged mix: Main chosen and playing on `outputs` (clocked from the first when two),
// every source open and following its identity.
Mix engagedOn(
    const QStringList& outputs, std::vector<MixChannel> channels, std::map<QString, QString> identities)
{
    Mix mix;
    mix.destinations = { destination("main", outputs) };
    mix.engaged = true;
    // Has to run before the channels are moved into the mix, which leaves the parameter without
    // them.
    for (const MixChannel& channel : channels)
        mix.open.insert(channel.id);
    mix.channels = std::move(channels);
    mix.identities = std::move(identities);
    mix.playing["main"] = outputs;
    // With a single output there is no clock entry, so the loss of a clock can arise only in the
    // cases with two.
    if (outputs.size() > 1)
        mix.playingClock["main"] = outputs.first();
    return mix;
}

// The last return stands for the system mix, the kind that carries no number.
QString kindText(const SourceKind& kind)
{
    if (const auto* a = std::get_if<AppSource>(&kind))
        return QStringLiteral("app %1").arg(a->processObjectID);
    if (const auto* d = std::get_if<InputDeviceSource>(&kind))
        return QStringLiteral("dev %1").arg(d->deviceID);
    return QStringLiteral("system");
}

QString waitingText(Waiting waiting)
{
    return waiting == Waiting::absent ? QStringLiteral("absent") : QStringLiteral("parked");
}

// A source marked "gone too" was already let go, so only its reason for waiting changes; that is
// why this form names no earlier state.
QString holdText(const Hold& hold)
{
    switch (hold.act) {
    case Hold::Act::letGo:
        return QStringLiteral("let go %1 (%2)").arg(hold.sourceID, waitingText(hold.waiting));
    case Hold::Act::markAbsent:
        return QStringLiteral("gone too %1").arg(hold.sourceID);
    case Hold::Act::takeAgain:
        return QStringLiteral("take %1 (was %2)").arg(hold.sourceID, waitingText(hold.waiting));
    }
    return {};
}

QString outputText(const OutputChange& change)
{
    // Indexed by the number of the act, so the words must stay in the order of the enum's values.
    static const char* const acts[] = { "stop", "keep", "restart" };
    QString text = QString::fromLatin1(acts[int(change.act)]) + u' ' + change.destinationID;
    for (const QString& uid : change.gone)
        text += QStringLiteral(" -") + uid;
    for (const QString& uid : change.back)
        text += QStringLiteral(" +") + uid;
    return change.wasStopped ? text + QStringLiteral(" (was stopped)") : text;
}

// The plan in one line a table can read: its steps in the order they are applied.
std::string describe(const Plan& plan)
{
    // The groups are written in a fixed order: server, sources to follow, sources to let go or
    // take, outputs. Within a group the plan's own order is kept, so a plan that lists its steps
    // differently fails the comparison.
    QStringList steps;
    if (plan.serverGone)
        steps << QStringLiteral("server gone");
    for (const Retarget& retarget : plan.retargets)
        steps << QStringLiteral("follow %1 to %2").arg(retarget.sourceID, kindText(retarget.kind));
    for (const Hold& hold : plan.holds)
        steps << holdText(hold);
    for (const OutputChange& change : plan.outputs)
        steps << outputText(change);
    return steps.join(QStringLiteral("; ")).toStdString();
}

// An empty plan text means that nothing is to be done.
struct PlanCase {
    const char* name;
    Mix mix;
    World world;
    const char* plan;
};

std::vector<PlanCase> planCases()
{
    const std::map<QString, QString> a { { "app.10", "org.a" } };
    const QList<AudioDeviceInfo> speakers { output("spk", 1) };
    const QList<AudioDeviceInfo> both { output("spk", 1), output("hp", 2) };
    // The source was let go because its output went away: Main still has "spk" chosen but plays on
    // nothing, so the output's return has to restart Main and take the source again.
    Mix parked = engagedOn({ "spk" }, { app(10) }, a);
    parked.open.clear();
    parked.waiting["app.10"] = Waiting::parked;
    parked.playing["main"].clear();
    // Here the program itself went away. Main goes on playing, so its return needs no step for the
    // output.
    Mix away = engagedOn({ "spk" }, { app(10) }, a);
    away.open.clear();
    away.waiting["app.10"] = Waiting::absent;
    Mix idle = engagedOn({ "spk" }, { app(10) }, a);
    idle.engaged = false;
    idle.open.clear();
    idle.playing.clear();
    // Both outputs are chosen but only the first one plays, so the second counts as coming back
    // once the world has it.
    Mix oneLeft = engagedOn({ "spk", "hp" }, { app(10) }, a);
    oneLeft.playing["main"] = { "spk" };
    // Process 11 was already running beside the source and was left out of the mix, so it must not
    // be taken for the program's return when 10 quits.
    Mix twin = engagedOn({ "spk" }, { app(10) }, a);
    twin.bystanders["app.10"] = { 11 };
    const std::map<QString, QString> two { { "app.10", "org.a" }, { "app.11", "org.a" } };
    // Losing "spk" from two outputs restarts Main because "spk" is its clock, while losing "hp"
    // lets it keep playing. When process 10 is gone and 12 plays under the same identity, the
    // source is first pointed at 12 and then taken again. In the case with two sources, 11 belongs
    // to the other one, so 12 is the only choice left.
    return {
        { "nothing changed", engagedOn({ "spk" }, { app(10) }, a),
            worldOf(speakers, { program(10, "org.a") }), "" },
        { "the server stops answering", engagedOn({ "spk" }, { app(10) }, a),
            World { false, speakers, {}, std::nullopt }, "server gone" },
        { "the only output is unplugged", engagedOn({ "spk" }, { app(10) }, a),
            worldOf({}, { program(10, "org.a") }), "let go app.10 (parked); stop main -spk" },
        { "the output comes back", parked, worldOf(speakers, { program(10, "org.a") }),
            "take app.10 (was parked); restart main +spk (was stopped)" },
        { "the clock output of two goes", engagedOn({ "spk", "hp" }, { app(10) }, a),
            worldOf({ output("hp", 2) }, { program(10, "org.a") }), "restart main -spk" },
        { "another output of two goes", engagedOn({ "spk", "hp" }, { app(10) }, a),
            worldOf(speakers, { program(10, "org.a") }), "keep main -hp" },
        { "an output of two comes back", oneLeft, worldOf(both, { program(10, "org.a") }),
            "restart main +hp" },
        { "the program quits", engagedOn({ "spk" }, { app(10) }, a), worldOf(speakers, {}),
            "let go app.10 (absent)" },
        { "the program plays again as another process", away, worldOf(speakers, { program(12, "org.a") }),
            "follow app.10 to app 12; take app.10 (was absent)" },
        { "one that does not play is not followed", away, worldOf(speakers, { program(12, "org.a", false) }),
            "" },
        { "nor one of another application", away, worldOf(speakers, { program(12, "org.b") }), "" },
        { "nor this program's own process", away, worldOf(speakers, { program(12, "org.a") }, 12), "" },
        { "a twin left out of the mix is not taken for it", twin, worldOf(speakers, { program(11, "org.a") }),
            "let go app.10 (absent)" },
        { "nor one another source follows", engagedOn({ "spk" }, { app(10), app(11) }, two),
            worldOf(speakers, { program(11, "org.a"), program(12, "org.a") }),
            "follow app.10 to app 12; take app.10 (was absent)" },
        { "disengaged, a source follows and nothing else", idle, worldOf({}, { program(12, "org.a") }),
            "follow app.10 to app 12" },
        { "a parked source whose program quits", parked, worldOf({}, {}), "gone too app.10" },
        { "an input device is unplugged", engagedOn({ "spk" }, { device(5) }, { { "dev.5", "usb-in" } }),
            worldOf(speakers, {}), "let go dev.5 (absent)" },
        { "it is plugged in again", engagedOn({ "spk" }, { device(5) }, { { "dev.5", "usb-in" } }),
            worldOf({ output("spk", 1), input("usb-in", 7) }, {}),
            "follow dev.5 to dev 7; take dev.5 (was absent)" },
    };
}

class MixWorldPlanTable : public ::testing::TestWithParam<PlanCase> { };

TEST_P(MixWorldPlanTable, StepsInOrder)
{
    const PlanCase& c = GetParam();
    // The test names carry only a row's position, so the row's own name is printed when it fails.
    EXPECT_EQ(describe(plan(c.mix, c.world)), c.plan) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MixWorldPlanTable, ::testing::ValuesIn(planCases()));

TEST(MixWorldPlan, APresentSourceNotesTheTwinsBesideIt)
{
    const Mix mix = engagedOn({ "spk" }, { app(10) }, { { "app.10", "org.a" } });
    const World world
        = worldOf({ output("spk", 1) }, { program(10, "org.a"), program(11, "org.a"), program(12, "org.b") });
    // Process 11 shares the application of the source's process 10 without being in the mix, so it
    // is noted. Process 12 belongs to another application and is not.
    const Plan planned = plan(mix, world);
    ASSERT_EQ(planned.bystanders.size(), 1U);
    EXPECT_EQ(planned.bystanders.at("app.10"), QSet<std::uint32_t>({ 11 }));
}

// No world at all means that nothing is known yet, so sources and chosen outputs get the benefit
// of the doubt. An empty world is knowledge: the app is then absent, while the system mix is
// present still, since it depends on no single process or device.
TEST(MixWorldPlan, WithoutAWorldEverySourceIsPresentAndChosenOutputsPlay)
{
    const std::vector<MixDestination> destinations { destination("main", { "spk" }) };
    EXPECT_TRUE(isPresent(app(10), std::nullopt));
    EXPECT_TRUE(mayTake(app(10), destinations, std::nullopt));
    EXPECT_EQ(outputsTakenAsPresent(destinations, std::nullopt), QSet<QString>({ "spk" }));
    const World empty = worldOf({}, {});
    EXPECT_FALSE(isPresent(app(10), empty));
    EXPECT_TRUE(isPresent(MixChannel { "sys", "System Mix", SystemMixSource {}, 1.0f, { "main" } }, empty));
}

} // namespace
} // namespace olbrix::world_plan_test
