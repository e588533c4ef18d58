// Which change signal each edit of the mix emits: an edit of one destination names it, and the
// coarse signals stay for what changes the lists.
#include "platform/au/BuiltInEffects.h"
#include "support/InsertFixture.h"

#include <functional>

namespace olbrix::test {
namespace {

// Listens to the controller itself, where a signal either names one destination or source or says
// that a whole list has changed. Each test states both what must be heard and what must stay
// quiet.
class MixChangeSignals : public InsertFixture {
protected:
    // The ids are kept in a list and not in a set, so an edit that names its destination twice
    // does not compare equal to a single entry.
    struct Heard {
        QStringList destinations;
        QStringList sources;
        int destinationLists = 0;
        int sourceLists = 0;
    };

    // What `edit` emits, once the load or recall it may start has ended.
    Heard hear(const std::function<void()>& edit)
    {
        Heard heard;
        MasterChainController* c = chain.get();
        const QList<QMetaObject::Connection> connections {
            QObject::connect(c, &MasterChainController::destinationChanged,
                [&](const QString& id) { heard.destinations.append(id); }),
            QObject::connect(c, &MasterChainController::sourceChanged,
                [&](const QString& id) { heard.sources.append(id); }),
            QObject::connect(
                c, &MasterChainController::destinationsChanged, [&] { ++heard.destinationLists; }),
            QObject::connect(c, &MasterChainController::channelsChanged, [&] { ++heard.sourceLists; }),
        };
        edit();
        // Loading an insert ends later than the call that starts it. Without this wait its signal
        // would be missed here, as the connections are cut next.
        EXPECT_TRUE(settle());
        for (const auto& connection : connections)
            QObject::disconnect(connection);
        return heard;
    }

    const AudioUnitDescriptor trim = installed(au::kSubtypeTrim);
    const QString speakers = qs(MixWorld::speakersUID);
    const QString usb = qs(MixWorld::usbUID);
};

TEST_F(MixChangeSignals, AnEditOfOneDestinationNamesThatDestinationOnly)
{
    // This preparation runs outside hear(), so its signals are not counted. The send starts with
    // the speakers alone, which makes adding the USB output below a real change.
    chain->addSend();
    chain->setOutputs({ speakers }, "send.1");
    const QUuid first = load(trim, "send.1");
    const QUuid second = load(trim, "send.1");
    // The last edit removes this insert by its id, so it has to be a real one for that edit to
    // change anything.
    ASSERT_FALSE(second.isNull());

    // The order matters: the USB device can become the clock only once the first edit has put it
    // among the outputs. Inserts are bypassed and removed by id, so the move before those edits
    // does not change which ones they reach.
    const struct {
        const char* edit;
        std::function<void()> run;
    } edits[] = {
        { "outputs",
            [&] {
                chain->setOutputs({ speakers, usb }, "send.1");
            } },
        { "clock", [&] { chain->setPreferredClock(usb, "send.1"); } },
        { "drift", [&] { chain->setDriftEnabled(false, speakers, "send.1"); } },
        { "delay pad", [&] { chain->setOutputDelayMs(12, speakers, "send.1"); } },
        { "insert added", [&] { chain->addPlugin(trim, "send.1"); } },
        { "insert moved", [&] { chain->moveSlot(0, 2, "send.1"); } },
        { "insert bypassed", [&] { chain->toggleBypass(first, "send.1"); } },
        { "insert removed", [&] { chain->removeSlot(second, "send.1"); } },
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.edit);
        const Heard heard = hear(edit.run);
        // Exactly one entry is expected: the destination is named, and named once, even for the
        // edit that loads an insert.
        EXPECT_EQ(heard.destinations, QStringList { QStringLiteral("send.1") });
        EXPECT_EQ(heard.destinationLists, 0);
        EXPECT_EQ(heard.sourceLists, 0);
        EXPECT_TRUE(heard.sources.isEmpty());
    }
}

TEST_F(MixChangeSignals, AnEditThatChangesNothingSaysNothing)
{
    // The main destination has the speakers only, so the USB device used below is not among its
    // outputs, and one insert, at position 0.
    chain->setOutputs({ speakers }, "main");
    // This insert does exist, so the bypass in the last case can fail only because of the unknown
    // destination.
    const QUuid slot = load(trim);
    const struct {
        const char* edit;
        std::function<void()> run;
    } edits[] = {
        { "same outputs", [&] { chain->setOutputs({ speakers }, "main"); } },
        { "same clock", [&] { chain->setPreferredClock(std::nullopt, "main"); } },
        { "clock not among the outputs", [&] { chain->setPreferredClock(usb, "main"); } },
        { "delay pad of an output not chosen", [&] { chain->setOutputDelayMs(5, usb, "main"); } },
        { "insert moved onto itself", [&] { chain->moveSlot(0, 0, "main"); } },
        { "unknown slot removed", [&] { chain->removeSlot(QUuid::createUuid(), "main"); } },
        { "unknown destination", [&] { chain->toggleBypass(slot, "send.9"); } },
    };
    // All cases use the same mix without rebuilding it, which works because none of them is meant
    // to change it.
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.edit);
        const Heard heard = hear(edit.run);
        EXPECT_TRUE(heard.destinations.isEmpty());
        EXPECT_EQ(heard.destinationLists, 0);
    }
}

TEST_F(MixChangeSignals, ARouteNamesItsSourceAndItsDestination)
{
    chain->addSend();
    addA();
    // The same call is made twice: the first adds the route and the second takes it away. Both
    // directions must name the source and the destination, each once.
    for (const bool routed : { true, false }) {
        SCOPED_TRACE(routed ? "routed" : "unrouted");
        const Heard heard = hear([&] { chain->toggleRoute(appA(), "send.1"); });
        EXPECT_EQ(chain->isRouted(appA(), "send.1"), routed);
        EXPECT_EQ(heard.sources, QStringList { appA() });
        EXPECT_EQ(heard.destinations, QStringList { QStringLiteral("send.1") });
        EXPECT_EQ(heard.sourceLists, 0);
        EXPECT_EQ(heard.destinationLists, 0);
    }
    // Nothing to route: nothing changes and nothing is said.
    const Heard heard = hear([&] { chain->toggleRoute(QStringLiteral("app.999"), QStringLiteral("main")); });
    // The destination in this call exists and only the source is unknown, yet the destination must
    // stay quiet too.
    EXPECT_TRUE(heard.sources.isEmpty());
    EXPECT_TRUE(heard.destinations.isEmpty());
    EXPECT_EQ(heard.sourceLists, 0);
}

TEST_F(MixChangeSignals, ListsChangeWithTheCoarseSignals)
{
    Heard heard = hear([&] { chain->addSend(); });
    EXPECT_EQ(heard.destinationLists, 1);
    EXPECT_TRUE(heard.destinations.isEmpty());
    // Renaming concerns a single send but is announced as a change of the list, and the send is
    // not named on top of it.
    heard = hear([&] { chain->renameSend("send.1", "Reverb"); });
    EXPECT_EQ(heard.destinationLists, 1);
    EXPECT_TRUE(heard.destinations.isEmpty());
    // A removed send is not named either; the change of the list is all that is said.
    heard = hear([&] { chain->removeSend("send.1"); });
    EXPECT_EQ(heard.destinationLists, 1);
    EXPECT_TRUE(heard.destinations.isEmpty());
    heard = hear([&] { addA(); });
    EXPECT_EQ(heard.sourceLists, 1);
    // Adding a source changed the list; its gain changes only that source, so the source is named
    // and the list signal stays quiet.
    heard = hear([&] { chain->setGain(appA(), 0.5f); });
    EXPECT_EQ(heard.sources, QStringList { appA() });
    EXPECT_EQ(heard.sourceLists, 0);
}

} // namespace
} // namespace olbrix::test
