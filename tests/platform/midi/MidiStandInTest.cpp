/*
 * Exercises the emulated MIDI service through the same calls a program would make: clients,
 * destinations, input ports, sources and the connections between them. Lists and notifications are
 * delivered on a client's receive thread and gathered in a Heard, so a test sends, calls drain()
 * and only then looks at what arrived. The emulation's state is shared by the whole process, and
 * the fixture resets it after each test. Further cases cover disposal, including from the receive
 * thread itself, and injected failures.
 */
#include "platform/midi/EventList.h"
#include "platform/midi/Midi.h"
#include "platform/midi/MidiEmulation.h"

#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What one client heard, gathered on its receive thread.
struct Heard {
    // Guards the vectors against receive threads that append to them. The tests read them without
    // the lock, which relies on drain() having come first.
    std::mutex mutex;
    std::vector<std::vector<std::byte>> lists;
    std::vector<midi::Notification> notes;
    std::vector<std::thread::id> threads;

    midi::ReceiveBlock receiver()
    {
        // The block keeps a pointer to this Heard, so the Heard must outlive the deliveries. The
        // bytes are copied because a span does not own them.
        return [this](std::span<const std::byte> list) {
            std::lock_guard lock(mutex);
            lists.emplace_back(list.begin(), list.end());
            threads.push_back(std::this_thread::get_id());
        };
    }
    midi::NotifyBlock notifier()
    {
        return [this](const midi::Notification& note) {
            std::lock_guard lock(mutex);
            notes.push_back(note);
        };
    }
};

class MidiStandIn : public ::testing::Test {
protected:
    // Object counts and lookups by index in the tests start from nothing, which holds only if no
    // client, source or fault is left from the test before.
    void TearDown() override { midi::emulation::reset(); }

    midi::ClientRef makeClient(Heard* heard = nullptr)
    {
        // A function that returns a value cannot use ASSERT, so a failed creation is recorded and
        // the reference is returned regardless.
        midi::ClientRef client = 0;
        EXPECT_EQ(midi::clientCreate("test", heard ? heard->notifier() : midi::NotifyBlock {}, &client),
            midi::kNoError);
        return client;
    }

    static std::vector<std::byte> noteOn(std::uint8_t key)
    {
        // One packet at time 0 with a note-on for group 0, channel 0. Key 60 gives the word
        // 0x20903C64.
        return midi::EventListBuilder().add(0, { midi::midi1ChannelVoice(0, 9, 0, key, 100) }).bytes();
    }
};

TEST_F(MidiStandIn, EventListLayoutIsHeaderThenPackedPackets)
{
    // Three words in two packets. The 8-byte list header is followed by the first packet's 12-byte
    // header and its one word, so the second packet starts at 8 + 12 + 4 = 24, with its time stamp
    // there and its word count at 32.
    const auto bytes = midi::EventListBuilder().add(7, { 0x20903C64u }).add(8, { 1u, 2u }).bytes();
    ASSERT_EQ(bytes.size(), midi::kEventListHeaderBytes + 2 * midi::kEventPacketHeaderBytes + 3 * 4);
    std::uint32_t protocol = 0, packets = 0, secondCount = 0;
    std::uint64_t secondStamp = 0;
    std::memcpy(&protocol, bytes.data(), 4);
    std::memcpy(&packets, bytes.data() + 4, 4);
    std::memcpy(&secondStamp, bytes.data() + 8 + 12 + 4, 8);
    std::memcpy(&secondCount, bytes.data() + 8 + 12 + 4 + 8, 4);
    EXPECT_EQ(protocol, 1u);
    EXPECT_EQ(packets, 2u);
    EXPECT_EQ(secondStamp, 8u);
    EXPECT_EQ(secondCount, 2u);
    // Each argument lands in its own digits: type 2, group 11 = B, status 9, channel 15 = F, then
    // key 3C and velocity 64.
    EXPECT_EQ(midi::midi1ChannelVoice(11, 9, 15, 60, 100), 0x2B9F3C64u);
}

TEST_F(MidiStandIn, DestinationHearsListsInOrderOnItsClientsReceiveThread)
{
    Heard heard;
    const auto client = makeClient();
    midi::EndpointRef destination = 0;
    ASSERT_EQ(
        midi::destinationCreate(client, "Control", midi::Protocol::midi1, heard.receiver(), &destination),
        midi::kNoError);
    EXPECT_EQ(midi::emulation::findDestination("Control"), destination);
    ASSERT_EQ(midi::numberOfDestinations(), 1u);
    EXPECT_EQ(midi::getDestination(0), destination);
    // An index past the end gives the null reference 0 and no error.
    EXPECT_EQ(midi::getDestination(1), 0u);

    for (std::uint8_t key = 60; key < 63; ++key)
        ASSERT_EQ(midi::emulation::sendToDestination(destination, noteOn(key)), midi::kNoError);
    // Sending only hands a list over; without this wait the checks below would race with the
    // receive thread.
    midi::emulation::drain();

    ASSERT_EQ(heard.lists.size(), 3u);
    for (std::uint8_t i = 0; i < 3; ++i)
        EXPECT_EQ(heard.lists[i], noteOn(60 + i));
    // The lists arrive on a thread other than the caller's, and the first and last of them on the
    // same one.
    EXPECT_NE(heard.threads[0], std::this_thread::get_id());
    EXPECT_EQ(heard.threads[0], heard.threads[2]);
}

TEST_F(MidiStandIn, SendingRefusesWrongTargetsAndEmptyLists)
{
    Heard heard;
    const auto client = makeClient();
    midi::EndpointRef destination = 0;
    ASSERT_EQ(midi::destinationCreate(client, "D", midi::Protocol::midi1, heard.receiver(), &destination), 0);
    const auto source = midi::emulation::addSource("S");
    // A source exists but is the wrong kind of endpoint, which is told apart from a reference that
    // names nothing. In the other direction, sending from a destination reports it as unknown.
    EXPECT_EQ(midi::emulation::sendToDestination(source, noteOn(60)), midi::kStatusWrongEndpointType);
    EXPECT_EQ(midi::emulation::sendToDestination(99, noteOn(60)), midi::kStatusUnknownEndpoint);
    EXPECT_EQ(midi::emulation::sendToDestination(destination, {}), midi::kStatusInvalidArgument);
    EXPECT_EQ(midi::emulation::sendFromSource(destination, noteOn(60)), midi::kStatusUnknownEndpoint);
    // Gives a wrongly accepted list time to arrive, so that the empty result means something.
    midi::emulation::drain();
    EXPECT_TRUE(heard.lists.empty());
}

TEST_F(MidiStandIn, ConnectedSourcesReachThePortAndDisconnectedOnesDoNot)
{
    Heard heard;
    const auto client = makeClient();
    midi::PortRef port = 0;
    ASSERT_EQ(midi::inputPortCreate(client, "In", midi::Protocol::midi1, heard.receiver(), &port), 0);
    const auto a = midi::emulation::addSource("A");
    const auto b = midi::emulation::addSource("B");
    ASSERT_EQ(midi::numberOfSources(), 2u);
    EXPECT_EQ(midi::getSource(0), a);
    EXPECT_EQ(midi::getSource(1), b);
    EXPECT_EQ(midi::getSource(2), 0u);
    std::string name;
    ASSERT_EQ(midi::objectName(b, &name), midi::kNoError);
    EXPECT_EQ(name, "B");

    ASSERT_EQ(midi::portConnectSource(port, a), midi::kNoError);
    ASSERT_EQ(midi::emulation::sendFromSource(a, noteOn(60)), midi::kNoError);
    ASSERT_EQ(midi::emulation::sendFromSource(b, noteOn(61)), midi::kNoError);
    // The disconnection comes before drain(), yet key 60 is still expected: what counts is that
    // the port was connected when the list was sent. Key 61 comes from a source that was not
    // connected, and key 62 comes too late.
    ASSERT_EQ(midi::portDisconnectSource(port, a), midi::kNoError);
    ASSERT_EQ(midi::emulation::sendFromSource(a, noteOn(62)), midi::kNoError);
    midi::emulation::drain();

    ASSERT_EQ(heard.lists.size(), 1u);
    EXPECT_EQ(heard.lists[0], noteOn(60));
}

TEST_F(MidiStandIn, ConnectionStatuses)
{
    Heard heard;
    const auto client = makeClient();
    midi::PortRef port = 0;
    midi::EndpointRef destination = 0;
    ASSERT_EQ(midi::inputPortCreate(client, "In", midi::Protocol::midi1, heard.receiver(), &port), 0);
    ASSERT_EQ(midi::destinationCreate(client, "D", midi::Protocol::midi1, heard.receiver(), &destination), 0);
    const auto source = midi::emulation::addSource("A");

    struct Case {
        const char* what;
        midi::Status status;
    };
    // The calls run while this table is initialised, and a braced list is evaluated from left to
    // right. The order of the rows is therefore part of the test: "connect again" and "disconnect
    // again" depend on the rows before them.
    const Case cases[] = {
        { "connect", midi::portConnectSource(port, source) },
        { "connect again", midi::portConnectSource(port, source) },
        { "unknown port", midi::portConnectSource(4242, source) },
        { "unknown source", midi::portConnectSource(port, 4242) },
        { "a destination", midi::portConnectSource(port, destination) },
        { "disconnect", midi::portDisconnectSource(port, source) },
        { "disconnect again", midi::portDisconnectSource(port, source) },
        { "disconnect unknown port", midi::portDisconnectSource(4242, source) },
    };
    // Matched to the rows by index, so a new case needs its status at the same place. Connecting
    // twice succeeds but makes a single connection, since one disconnection is enough to remove
    // it.
    const midi::Status expected[] = { 0, 0, midi::kStatusInvalidPort, midi::kStatusUnknownEndpoint,
        midi::kStatusWrongEndpointType, 0, midi::kStatusNoConnection, midi::kStatusInvalidPort };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].status, expected[i]) << cases[i].what;
}

TEST_F(MidiStandIn, HotPlugNotifiesEveryClientOnItsReceiveThread)
{
    Heard first, second;
    makeClient(&first);
    makeClient(&second);
    const auto source = midi::emulation::addSource("Keys");
    ASSERT_EQ(midi::emulation::removeSource(source), midi::kNoError);
    // The second removal is refused and must not notify anybody, which the exact count of four
    // notes below confirms.
    EXPECT_EQ(midi::emulation::removeSource(source), midi::kStatusUnknownEndpoint);
    midi::emulation::drain();

    for (Heard* heard : { &first, &second }) {
        // Two notes for each change: the object that came or went, then a general setup change.
        ASSERT_EQ(heard->notes.size(), 4u);
        EXPECT_EQ(heard->notes[0].messageID, midi::NotificationId::objectAdded);
        EXPECT_EQ(heard->notes[0].object, source);
        EXPECT_EQ(heard->notes[1].messageID, midi::NotificationId::setupChanged);
        EXPECT_EQ(heard->notes[2].messageID, midi::NotificationId::objectRemoved);
        EXPECT_EQ(heard->notes[3].messageID, midi::NotificationId::setupChanged);
    }
    EXPECT_EQ(midi::numberOfSources(), 0u);
}

TEST_F(MidiStandIn, UnpluggingASourceDropsItsConnections)
{
    Heard heard;
    const auto client = makeClient();
    midi::PortRef port = 0;
    ASSERT_EQ(midi::inputPortCreate(client, "In", midi::Protocol::midi1, heard.receiver(), &port), 0);
    const auto source = midi::emulation::addSource("A");
    ASSERT_EQ(midi::portConnectSource(port, source), 0);
    ASSERT_EQ(midi::emulation::connectionCount(), 1u);
    ASSERT_EQ(midi::emulation::removeSource(source), 0);
    EXPECT_EQ(midi::emulation::connectionCount(), 0u);
    // The source no longer exists, but the port does, so the answer is that there is no connection
    // and not that the endpoint is unknown.
    EXPECT_EQ(midi::portDisconnectSource(port, source), midi::kStatusNoConnection);
}

TEST_F(MidiStandIn, DisposingAClientDisposesItsEndpointsAndSilencesIt)
{
    Heard heard;
    const auto client = makeClient();
    // A second client shows that disposal takes down one client and not the service: the client
    // count drops from 2 to 1.
    const auto other = makeClient();
    midi::EndpointRef destination = 0;
    midi::PortRef port = 0;
    ASSERT_EQ(midi::destinationCreate(client, "D", midi::Protocol::midi1, heard.receiver(), &destination), 0);
    ASSERT_EQ(midi::inputPortCreate(client, "In", midi::Protocol::midi1, heard.receiver(), &port), 0);
    const auto source = midi::emulation::addSource("A");
    ASSERT_EQ(midi::portConnectSource(port, source), 0);

    ASSERT_EQ(midi::clientDispose(client), midi::kNoError);
    EXPECT_EQ(midi::clientDispose(client), midi::kStatusInvalidClient);
    EXPECT_EQ(midi::numberOfDestinations(), 0u);
    EXPECT_EQ(midi::emulation::portCount(), 0u);
    EXPECT_EQ(midi::emulation::clientCount(), 1u);
    EXPECT_EQ(midi::emulation::sendToDestination(destination, noteOn(60)), midi::kStatusUnknownEndpoint);
    // The source does not belong to the disposed client, so sending from it still succeeds,
    // although no port is left to hear it.
    EXPECT_EQ(midi::emulation::sendFromSource(source, noteOn(60)), midi::kNoError);
    EXPECT_EQ(midi::portConnectSource(port, source), midi::kStatusInvalidPort);
    midi::PortRef late = 0;
    EXPECT_EQ(midi::inputPortCreate(client, "Late", midi::Protocol::midi1, heard.receiver(), &late),
        midi::kStatusInvalidClient);
    ASSERT_EQ(midi::clientDispose(other), midi::kNoError);
    midi::emulation::drain();
    // Both sends above came after the disposal, so the receiver must not have been called at all.
    EXPECT_TRUE(heard.lists.empty());
}

TEST_F(MidiStandIn, AClientMayDisposeItselfFromItsOwnReceiveThread)
{
    midi::ClientRef client = 0;
    midi::EndpointRef destination = 0;
    // Carries the status from the receive thread back to the test. A promise can be set only once,
    // which fits the single list sent below.
    std::promise<midi::Status> disposed;
    auto result = disposed.get_future();
    ASSERT_EQ(midi::clientCreate("self", {}, &client), 0);
    ASSERT_EQ(midi::destinationCreate(
                  client, "D", midi::Protocol::midi1,
                  [&](std::span<const std::byte>) { disposed.set_value(midi::clientDispose(client)); },
                  &destination),
        0);
    ASSERT_EQ(midi::emulation::sendToDestination(destination, noteOn(60)), 0);
    // Disposal must not wait for the very thread it runs on. If it did, the time limit would turn
    // the hang into a failed assertion.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), midi::kNoError);
    EXPECT_EQ(midi::emulation::clientCount(), 0u);
}

TEST_F(MidiStandIn, EveryCreationStepCanBeRefused)
{
    Heard heard;
    const auto client = makeClient();
    const auto source = midi::emulation::addSource("A");
    // The client, source and port are made before any fault is set, so that in the loop the
    // refused call is the one under test and its other arguments are valid.
    midi::PortRef port = 0;
    ASSERT_EQ(midi::inputPortCreate(client, "In", midi::Protocol::midi1, heard.receiver(), &port), 0);

    using midi::emulation::Call;
    for (const auto call :
        { Call::clientCreate, Call::destinationCreate, Call::inputPortCreate, Call::portConnectSource }) {
        // The injected status is handed back unchanged, so an unusual number tells it from the
        // service's own errors.
        midi::emulation::failCall(call, -77);
        midi::ClientRef c = 0;
        midi::EndpointRef d = 0;
        midi::PortRef p = 0;
        const midi::Status status = call == Call::clientCreate ? midi::clientCreate("x", {}, &c)
            : call == Call::destinationCreate
            ? midi::destinationCreate(client, "x", midi::Protocol::midi1, heard.receiver(), &d)
            : call == Call::inputPortCreate
            ? midi::inputPortCreate(client, "x", midi::Protocol::midi1, heard.receiver(), &p)
            : midi::portConnectSource(port, source);
        EXPECT_EQ(status, -77) << static_cast<int>(call);
        // Faults stay set until cleared; leaving one in place would affect the calls after the
        // loop.
        midi::emulation::clearFaults();
    }
    // Only the objects made before the loop remain: a refused call must leave nothing half
    // created.
    EXPECT_EQ(midi::emulation::clientCount(), 1u);
    EXPECT_EQ(midi::numberOfDestinations(), 0u);
    EXPECT_EQ(midi::emulation::portCount(), 1u);
    EXPECT_EQ(midi::emulation::connectionCount(), 0u);

    // This fault is tied to one source, unlike those above, which are tied to a kind of call. Once
    // it is cleared, the same connection succeeds.
    midi::emulation::refuseConnection(source, -78);
    EXPECT_EQ(midi::portConnectSource(port, source), -78);
    midi::emulation::clearFaults();
    EXPECT_EQ(midi::portConnectSource(port, source), midi::kNoError);
}

TEST_F(MidiStandIn, UnknownProtocolIsRefused)
{
    Heard heard;
    const auto client = makeClient();
    midi::EndpointRef destination = 0;
    EXPECT_EQ(
        midi::destinationCreate(client, "D", static_cast<midi::Protocol>(3), heard.receiver(), &destination),
        midi::kStatusInvalidArgument);
    // The refusal must come before anything is registered.
    EXPECT_EQ(midi::numberOfDestinations(), 0u);
}

} // namespace
