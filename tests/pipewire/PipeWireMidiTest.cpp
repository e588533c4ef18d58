#include "platform/midi/pipewire/PipeWireMidi.h"

#include "app/midi/MidiControlService.h"
#include "platform/dispatch/MainPump.h"
#include "platform/midi/EventList.h"
#include "platform/midi/Midi.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiService.h"
#include "platform/world/OpenWorld.h"
#include "support/EventListWords.h"
#include "support/MidiSender.h"
#include "support/PrivatePipeWire.h"
#include "ui/shell/ShellFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <mutex>
#include <set>

namespace {

using olbrix::test::MidiSender;
using olbrix::test::PrivatePipeWire;

std::uint32_t voice(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return midi::midi1ChannelVoice(0, status >> 4, status & 0xF, data1, data2);
}

// What one client heard, gathered on its receive thread.
struct Heard {
    std::mutex mutex;
    std::vector<std::uint32_t> words;
    std::vector<midi::Notification> notes;

    midi::ReceiveBlock receiver()
    {
        return [this](std::span<const std::byte> list) {
            std::lock_guard lock(mutex);
            olbrix::test::appendEventListWords(list, words);
        };
    }
    midi::NotifyBlock notifier()
    {
        return [this](const midi::Notification& note) {
            std::lock_guard lock(mutex);
            notes.push_back(note);
        };
    }
    std::vector<std::uint32_t> takenWords()
    {
        std::lock_guard lock(mutex);
        return words;
    }
    bool heardNote(midi::NotificationId id, midi::ObjectRef object)
    {
        std::lock_guard lock(mutex);
        return std::any_of(notes.begin(), notes.end(),
            [&](const auto& n) { return n.messageID == id && n.object == object; });
    }
};

// The source whose name holds `name`, 0 when there is none.
midi::EndpointRef sourceNamed(midi::Backend& backend, const std::string& name)
{
    for (const auto source : backend.sources()) {
        std::string found;
        if (backend.objectName(source, &found) == midi::kNoError && found.find(name) != std::string::npos)
            return source;
    }
    return 0;
}

std::shared_ptr<midi::pipewire::PipeWireMidi> connectMidi()
{
    std::string error;
    auto backend = midi::pipewire::PipeWireMidi::connect({}, &error);
    EXPECT_TRUE(backend) << error;
    return backend;
}

// Whether the links out of the node `nodeName` all run, and there is one. A link exists before it
// runs, and what a source sends in between goes nowhere, as it would from any controller.
bool linksOutOfRunMidi(PrivatePipeWire& daemon, const QString& nodeName)
{
    const auto dump = daemon.run(QStringLiteral("pw-dump"), {});
    if (!dump)
        return false;
    const QJsonArray objects = QJsonDocument::fromJson(*dump).array();
    std::set<qint64> nodes;
    for (const QJsonValue& value : objects) {
        const QJsonObject object = value.toObject();
        if (object[QStringLiteral("type")] == QStringLiteral("PipeWire:Interface:Node")
            && object[QStringLiteral("info")][QStringLiteral("props")][QStringLiteral("node.name")]
                == nodeName)
            nodes.insert(object[QStringLiteral("id")].toInteger());
    }
    int links = 0;
    for (const QJsonValue& value : objects) {
        const QJsonObject object = value.toObject();
        const QJsonValue info = object[QStringLiteral("info")];
        if (object[QStringLiteral("type")] != QStringLiteral("PipeWire:Interface:Link")
            || !nodes.contains(info[QStringLiteral("output-node-id")].toInteger()))
            continue;
        if (info[QStringLiteral("state")] != QStringLiteral("active"))
            return false;
        ++links;
    }
    return links > 0;
}

// Another program's MIDI output port appears, is linked to our input port, and what it sends
// (running status, a clock byte inside a note-on) arrives as channel-voice words; it goes again
// and the client is told, without a crash.
TEST(PipeWireMidi, AProgramsOutputPortIsASourceWhoseBytesArriveAsChannelVoiceWords)
{
    auto backend = connectMidi();
    ASSERT_TRUE(backend);
    Heard heard;
    midi::ClientRef client = 0;
    midi::PortRef port = 0;
    midi::EndpointRef control = 0;
    ASSERT_EQ(backend->clientCreate("OLBRIX", heard.notifier(), &client), midi::kNoError);
    ASSERT_EQ(backend->destinationCreate(
                  client, "OLBRIX Control", midi::Protocol::midi1, heard.receiver(), &control),
        midi::kNoError);
    ASSERT_EQ(backend->inputPortCreate(client, "OLBRIX In", midi::Protocol::midi1, heard.receiver(), &port),
        midi::kNoError);
    EXPECT_EQ(backend->inputPortCreate(client, "OLBRIX In 2", midi::Protocol::midi2, heard.receiver(), &port),
        midi::kStatusInvalidArgument)
        << "MIDI 1.0 arrives; it is not made into MIDI 2.0";
    EXPECT_EQ(backend->portConnectSource(port, control), midi::kStatusWrongEndpointType);
    std::string name;
    ASSERT_EQ(backend->objectName(control, &name), midi::kNoError);
    EXPECT_EQ(name, "OLBRIX Control");
    EXPECT_EQ(backend->destinations().front(), control);
    // The destination is a node of the daemon's graph, with its MIDI input port.
    const auto ports = PrivatePipeWire::shared().run("pw-link", { "--input", "--id" });
    ASSERT_TRUE(ports);
    EXPECT_TRUE(ports->contains("OLBRIX Control:input")) << ports->toStdString();

    midi::EndpointRef source = 0;
    {
        MidiSender keys("test-keys");
        ASSERT_TRUE(keys.ready());
        ASSERT_TRUE(
            dispatch::pumpMainUntil([&] { return (source = sourceNamed(*backend, "test-keys")) != 0; }));
        EXPECT_TRUE(dispatch::pumpMainUntil([&] {
            return heard.heardNote(midi::NotificationId::objectAdded, source)
                && heard.heardNote(midi::NotificationId::setupChanged, 0);
        }));
        ASSERT_EQ(backend->portConnectSource(port, source), midi::kNoError);
        EXPECT_EQ(backend->portConnectSource(port, source), midi::kNoError) << "twice is fine";
        // The link carries before anything counts: a note-off is sent until one is heard (a link the
        // graph has not started yet drops what comes before). Note-offs are left out below.
        bool carries = false;
        for (int attempt = 0; attempt < 20 && !carries; ++attempt) {
            keys.send({ 0x80, 1, 0 });
            carries = dispatch::pumpMainUntil(
                [&] { return !heard.takenWords().empty(); }, std::chrono::milliseconds(500));
        }
        ASSERT_TRUE(carries);
        const auto withoutNoteOffs = [&] {
            std::vector<std::uint32_t> words;
            for (const std::uint32_t word : heard.takenWords()) {
                if (((word >> 20) & 0xF) != 0x8)
                    words.push_back(word);
            }
            return words;
        };

        keys.send({ 0x90, 60, 0xF8, 100, 62, 90 });
        keys.send({ 0xB0, 7 });
        keys.send({ 64 });
        const std::vector<std::uint32_t> expected { voice(0x90, 60, 100), voice(0x90, 62, 90),
            voice(0xB0, 7, 64) };
        EXPECT_TRUE(dispatch::pumpMainUntil([&] { return withoutNoteOffs().size() >= expected.size(); }));
        EXPECT_EQ(withoutNoteOffs(), expected);
    }
    EXPECT_TRUE(dispatch::pumpMainUntil(
        [&] { return heard.heardNote(midi::NotificationId::objectRemoved, source); }));
    EXPECT_EQ(sourceNamed(*backend, "test-keys"), 0u);
    EXPECT_EQ(backend->portDisconnectSource(port, source), midi::kStatusNoConnection);
    EXPECT_EQ(backend->portConnectSource(port, source), midi::kStatusUnknownEndpoint);
    EXPECT_EQ(backend->clientDispose(client), midi::kNoError);
    EXPECT_EQ(backend->clientDispose(client), midi::kStatusInvalidClient);
}

// Two programs linked to the input port interleave halves of their messages and lean on running
// status: each one's bytes complete only its own messages; and a burst of program changes from one
// arrives whole, in order.
TEST(PipeWireMidi, TwoSourcesInterleavingPartialMessagesArriveWholeAndApart)
{
    auto backend = connectMidi();
    ASSERT_TRUE(backend);
    Heard heard;
    midi::ClientRef client = 0;
    midi::PortRef port = 0;
    ASSERT_EQ(backend->clientCreate("OLBRIX", heard.notifier(), &client), midi::kNoError);
    // The client's receive thread stops before `heard` goes, whatever ends the test.
    const std::shared_ptr<void> dispose(nullptr, [&](void*) { backend->clientDispose(client); });
    ASSERT_EQ(backend->inputPortCreate(client, "OLBRIX In", midi::Protocol::midi1, heard.receiver(), &port),
        midi::kNoError);
    MidiSender keys("test-keys");
    MidiSender pads("test-pads");
    ASSERT_TRUE(keys.ready() && pads.ready());
    midi::EndpointRef fromKeys = 0;
    midi::EndpointRef fromPads = 0;
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        fromKeys = sourceNamed(*backend, "test-keys");
        fromPads = sourceNamed(*backend, "test-pads");
        return fromKeys != 0 && fromPads != 0;
    }));
    ASSERT_EQ(backend->portConnectSource(port, fromKeys), midi::kNoError);
    ASSERT_EQ(backend->portConnectSource(port, fromPads), midi::kNoError);
    // Both links carry before anything counts: a note-off from each is sent until one is heard (a
    // link the graph has not started yet drops what comes before). Note-offs are left out below.
    const auto heardAtLeast = [&](std::size_t count, std::chrono::milliseconds within) {
        return dispatch::pumpMainUntil([&] { return heard.takenWords().size() >= count; }, within);
    };
    const auto prime = [&](MidiSender& sender, std::uint8_t key) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const std::size_t before = heard.takenWords().size();
            sender.send({ 0x80, key, 0 });
            if (heardAtLeast(before + 1, std::chrono::milliseconds(500)))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(prime(keys, 1));
    ASSERT_TRUE(prime(pads, 2));
    const auto sortedByKind = [&] {
        std::map<std::uint32_t, std::vector<std::uint32_t>> byKind;
        for (const std::uint32_t word : heard.takenWords()) {
            if (((word >> 20) & 0xF) != 0x8)
                byKind[(word >> 20) & 0xF].push_back(word);
        }
        return byKind;
    };

    // Each half goes out in a cycle of its own, so that the halves truly interleave.
    const auto sendAndWait = [](MidiSender& sender, std::vector<std::uint8_t> bytes) {
        const std::size_t before = sender.sent();
        sender.send(std::move(bytes));
        return dispatch::pumpMainUntil([&] { return sender.sent() > before; }, std::chrono::seconds(10));
    };
    ASSERT_TRUE(sendAndWait(keys, { 0x90, 60 }));
    ASSERT_TRUE(sendAndWait(pads, { 0xB0, 7 }));
    ASSERT_TRUE(sendAndWait(keys, { 100 }));
    ASSERT_TRUE(sendAndWait(pads, { 64, 10 }));
    ASSERT_TRUE(sendAndWait(keys, { 62, 90 }));
    ASSERT_TRUE(sendAndWait(pads, { 20 }));
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] {
            auto byKind = sortedByKind();
            return byKind[0x9].size() + byKind[0xB].size() >= 4;
        },
        std::chrono::seconds(10)));
    // Late copies of a note-off have time to arrive: none of them may count as anything else.
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(300));
    auto byKind = sortedByKind();
    EXPECT_EQ(byKind.size(), 2u) << "none mixed";
    EXPECT_EQ(byKind[0x9], (std::vector<std::uint32_t> { voice(0x90, 60, 100), voice(0x90, 62, 90) }));
    EXPECT_EQ(byKind[0xB], (std::vector<std::uint32_t> { voice(0xB0, 7, 64), voice(0xB0, 10, 20) }));

    std::vector<std::uint32_t> programs;
    for (std::uint8_t n = 0; n < 100; ++n) {
        pads.send({ 0xC0, n });
        programs.push_back(voice(0xC0, n, 0));
    }
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return sortedByKind()[0xC].size() >= programs.size(); }, std::chrono::seconds(10)));
    EXPECT_EQ(sortedByKind()[0xC], programs) << "every one, in order";

    // A source let go of gives its port back.
    EXPECT_EQ(backend->portDisconnectSource(port, fromKeys), midi::kNoError);
    EXPECT_TRUE(dispatch::pumpMainUntil([&] {
        const auto inputs = PrivatePipeWire::shared().run("pw-link", { "--input" });
        return inputs && inputs->count("OLBRIX In:") == 1;
    }));
}

// On PipeWire the world's MIDI service is PipeWire's, installed behind midi:: until it closes.
TEST(PipeWireMidi, ThePipeWireWorldChoosesPipeWiresMidi)
{
    platform::WorldOptions options;
    options.kind = platform::WorldKind::pipewire;
    std::string error;
    auto world = platform::openWorld(options, &error);
    ASSERT_TRUE(world) << error;
    EXPECT_NE(dynamic_cast<midi::pipewire::PipeWireMidi*>(&world->midi()), nullptr);
    EXPECT_EQ(midi::installedBackend().get(), &world->midi());
    world.reset();
    EXPECT_EQ(midi::installedBackend().get(), &midi::detail::MidiService::shared());
}

// The running application with PipeWire's MIDI behind the MIDI service (the audio in virtual time).
class PipeWireMidiRoad : public olbrix::test::ShellFixture {
protected:
    void SetUp() override
    {
        backend = connectMidi();
        ASSERT_TRUE(backend);
        midi::installBackend(backend);
        QSettings().setValue(QStringLiteral("midi.enabled"), true);
        QFile::remove(olbrix::MidiControlService::journalURL());
        start();
        ASSERT_TRUE(service().isListening()) << service().statusLine().toStdString();
    }
    void TearDown() override
    {
        shell.reset();
        midi::installBackend(nullptr);
    }

    olbrix::MidiControlService& service() { return shell->model().midi(); }
    olbrix::MasterChainController& mix() { return shell->model().chain(); }

    bool eventsReach(qint64 count)
    {
        return dispatch::pumpMainUntil([&] { return service().eventCount() >= count; });
    }

    std::shared_ptr<midi::pipewire::PipeWireMidi> backend;
};

TEST_F(PipeWireMidiRoad, AProgramLinkedToTheControlDestinationDrivesTheMix)
{
    mix().addChannel(olbrix::AppSource { world.appA }, QStringLiteral("App A"));
    MidiSender keys("test-keys");
    ASSERT_TRUE(keys.ready());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return service().sourceCount() == 1; }))
        << service().statusLine().toStdString();
    ASSERT_TRUE(PrivatePipeWire::shared().run("pw-link", { "test-keys:output", "OLBRIX Control:input" }));
    // It reaches us through the destination now, so the input port lets go of it: no message twice.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        return service().statusLine()
            == QStringLiteral("Listening: \"OLBRIX Control\" + 0 sources → Studio bank");
    })) << service().statusLine().toStdString();

    QElapsedTimer sentAt;
    sentAt.start();
    keys.send({ 0x90, 60, 100 }); // note 60: engage
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return mix().isEngaged(); }, std::chrono::seconds(10)))
        << mix().statusLine().toStdString();
    // The figure the README quotes (a loaded machine makes it longer; nothing depends on it).
    std::cout << "note to engage: " << sentAt.elapsed() << " ms\n";
    EXPECT_EQ(service().eventCount(), 1);

    keys.send({ 0xB0, 7, 64 }); // CC 7 on channel 1: source 1's gain
    ASSERT_TRUE(eventsReach(2));
    EXPECT_FLOAT_EQ(mix().channels()[0].gain, 64.0f / 127.0f * 2.0f);
    EXPECT_EQ(service().lastEventText(), QStringLiteral("ch 1 · CC7 = 64"));

    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        QFile journal(olbrix::MidiControlService::journalURL());
        return journal.open(QIODevice::ReadOnly) && journal.readAll().count('\n') == 2;
    }));
    QFile journal(olbrix::MidiControlService::journalURL());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const auto lines = journal.readAll().split('\n');
    EXPECT_TRUE(lines[0].contains("\"number\":60")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("\"number\":7")) << lines[1].toStdString();
    EXPECT_EQ(service().eventCount(), 2);
}

// Plugging in: a new source is connected to the input port and heard; unplugging it leaves one
// source fewer, and nothing crashes.
TEST_F(PipeWireMidiRoad, ANewSourceIsConnectedAndHeardAndItsGoingIsCounted)
{
    const auto listening = [](int sources) {
        return QStringLiteral("Listening: \"OLBRIX Control\" + %1 source%2 → Studio bank")
            .arg(sources)
            .arg(sources == 1 ? "" : "s");
    };
    EXPECT_EQ(service().sourceCount(), 0);
    {
        MidiSender pads("test-pads");
        ASSERT_TRUE(pads.ready());
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return service().sourceCount() == 1; }))
            << service().statusLine().toStdString();
        EXPECT_EQ(service().statusLine(), listening(1));
        pads.send({ 0xC0, 5 });
        ASSERT_TRUE(eventsReach(1));
        EXPECT_EQ(service().lastEventText(), QStringLiteral("ch 1 · program 5"));
    }
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return service().sourceCount() == 0; }));
    EXPECT_EQ(service().statusLine(), listening(0));
    EXPECT_TRUE(service().isListening());
}

// The daemon goes while a source is connected: the service stays on with no source and no crash;
// when the daemon is back "OLBRIX Control" is there again and a new source is heard. Leaves the
// daemon as the environment made it.
TEST_F(PipeWireMidiRoad, TheDaemonGoingAndComingBackLeavesTheServiceListening)
{
    auto pads = std::make_unique<MidiSender>("test-pads");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return service().sourceCount() == 1; }));

    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    daemon.killDaemon();
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return service().sourceCount() == 0; }));
    EXPECT_EQ(
        service().statusLine(), QStringLiteral("Listening: \"OLBRIX Control\" + 0 sources → Studio bank"));
    EXPECT_TRUE(service().isListening());
    pads.reset();

    ASSERT_TRUE(daemon.start()) << daemon.error().toStdString();
    ASSERT_TRUE(daemon.createSink("sinkA", "Sink A"));
    ASSERT_TRUE(daemon.createSink("sinkB", "Sink B"));
    ASSERT_TRUE(daemon.createSource("micA", "Mic A"));
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] {
            const auto inputs = daemon.run("pw-link", { "--input" });
            return inputs && inputs->contains("OLBRIX Control:input");
        },
        std::chrono::seconds(10)));
    MidiSender keys("test-keys");
    ASSERT_TRUE(keys.ready());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return service().sourceCount() == 1; }))
        << service().statusLine().toStdString();
    // A daemon just started takes longer to run a new link than one long running.
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return linksOutOfRunMidi(daemon, QStringLiteral("test-keys")); }, std::chrono::seconds(10)));
    keys.send({ 0xC0, 3 });
    ASSERT_TRUE(eventsReach(1));
    EXPECT_EQ(service().lastEventText(), QStringLiteral("ch 1 · program 3"));
}

} // namespace
