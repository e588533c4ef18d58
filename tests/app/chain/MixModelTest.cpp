/*
 * Exercises the controller's model while nothing plays: its first state, destinations and sends,
 * routes, output summaries, source ids and the preset list. The fixture supplies a controller over
 * simulated devices; tests that need other starting conditions first change the presets folder or
 * the device list and then construct a second controller, because that state is read at start-up.
 * Changes to destinations are visible as soon as the call returns, so they are read back at once.
 * Preset names come from a listing made off the main thread, so those tests pump the main queue
 * until they arrive.
 */
#include "platform/dispatch/MainPump.h"
#include "platform/oslog/LogCapture.h"
#include "support/MixFixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <sys/stat.h>

namespace olbrix::test {
namespace {

using Model = MixFixture;

TEST_F(Model, FreshControllerHasMainOnTheDefaultOutputAndNoSources)
{
    ASSERT_EQ(chain->destinations().size(), 1u);
    const auto& main = chain->destinations().front();
    EXPECT_EQ(main.id, "main");
    EXPECT_EQ(main.name, "Main");
    EXPECT_TRUE(main.isMain);
    EXPECT_EQ(main.outputUIDs, QStringList { qs(MixWorld::speakersUID) });
    EXPECT_TRUE(main.chain.isEmpty());
    EXPECT_FALSE(main.preferredClockUID);
    EXPECT_EQ(chain->statusLine(), "Idle. Engage to run audio through the mix.");
    EXPECT_TRUE(chain->channels().empty());
    EXPECT_FALSE(chain->isEngaged());
    EXPECT_EQ(MasterChainController::mainID, "main");
    EXPECT_TRUE(chain->presetNames().isEmpty());
}

TEST_F(Model, PresetNamesAreReadAtConstruction)
{
    ChainPresetStore store;
    // Saved in the opposite order to the one expected below, so a list that merely kept the order
    // of saving would fail.
    store.save(ChainPreset { ChainPreset::currentSchema, "b warm", {} });
    store.save(ChainPreset { ChainPreset::currentSchema, "A bright", {} });
    MasterChainController fresh(*permission);
    EXPECT_TRUE(dispatch::pumpMainUntil(
        [&] { return fresh.presetNames() == QStringList { "A bright", "b warm" }; }));
    // The store and the controller read the same folder, so presets left here could turn up in a
    // controller that expects none.
    for (const QString& name : store.names())
        store.deletePreset(name);
}

// Start-up never waits on what lies in the presets folder: a pipe named like a preset, a link
// to an endless device and a huge file are listed as unreadable, off the main thread.
TEST_F(Model, AHostilePresetsFolderNeitherHangsNorStopsStartUp)
{
    // The fixture's controller lists the folder off the main thread too, maybe after the files
    // below exist, and would log them a second time.
    chain.reset();
    ChainPresetStore store;
    store.save(ChainPreset { ChainPreset::currentSchema, "Good", {} });
    QDir folder(store.directory());
    // Opening a pipe for reading normally blocks until something opens it for writing, so a
    // listing that simply opened each file would hang here.
    ASSERT_EQ(::mkfifo(folder.filePath("x.json").toLocal8Bit().constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", folder.filePath("zero.json")));
    QFile huge(folder.filePath("huge.json"));
    // Sets the length without writing the content, which is enough to pass the 8 MiB limit named
    // in the message below.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(100 * 1024 * 1024));
    huge.close();

    oslog::LogCapture log("chain");
    MasterChainController fresh(*permission);
    // Waits for the unreadable files, not for the names, so the checks below see the finished
    // listing.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return fresh.unreadablePresets().size() == 3; }));
    EXPECT_EQ(fresh.presetNames(), QStringList { "Good" });
    EXPECT_EQ(fresh.unreadablePresets()[0], (ChainPresetStore::Unreadable { "huge.json", "larger than 8 MiB" }));
    EXPECT_EQ(fresh.unreadablePresets()[1], (ChainPresetStore::Unreadable { "x.json", "not a regular file" }));
    EXPECT_EQ(fresh.unreadablePresets()[2], (ChainPresetStore::Unreadable { "zero.json", "not a regular file" }));
    // Logged once each, though the folder is listed again after a save.
    ASSERT_EQ(::mkfifo(folder.filePath("w.json").toLocal8Bit().constData(), 0644), 0);
    // Saving makes the controller list the folder again, now with w.json in it. The three files
    // found before are still unreadable, so they would be logged twice if the controller did not
    // remember them.
    fresh.savePreset("Good");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return fresh.unreadablePresets().size() == 4; }));
    std::vector<std::string> said;
    for (const auto& line : log.lines())
        if (line.level == oslog::Level::error)
            said.push_back(line.message);
    // The new file comes last here although its name sorts before x.json, because the log follows
    // the order of the listings: three files from the first, one from the second.
    EXPECT_EQ(said,
        (std::vector<std::string> { "preset file “huge.json” unreadable: larger than 8 MiB",
            "preset file “x.json” unreadable: not a regular file",
            "preset file “zero.json” unreadable: not a regular file",
            "preset file “w.json” unreadable: not a regular file" }));
    folder.removeRecursively();
}

TEST_F(Model, WithoutADefaultOutputMainStartsWithNoOutputs)
{
    // The fixture's controller goes first, so it does not react to the devices being removed.
    chain.reset();
    world.server().removeDevice(world.speakers);
    // The other two devices go as well, since one that stayed could become the default output in
    // place of the speakers.
    world.server().removeDevice(world.usb);
    world.server().removeDevice(world.headphones);
    MasterChainController fresh(*permission);
    EXPECT_TRUE(fresh.destinations().front().outputUIDs.isEmpty());
    EXPECT_EQ(fresh.outputSummary("main"), "No output — goes nowhere yet.");
}

TEST_F(Model, SendsAreNumberedByACounterThatNeverGoesBack)
{
    int changes = 0;
    QObject::connect(chain.get(), &MasterChainController::destinationsChanged, [&] { ++changes; });
    chain->addSend();
    chain->addSend();
    chain->addSend();
    EXPECT_EQ(changes, 3);
    // Removes the newest send. Numbering by the count of sends or by the highest id left would now
    // hand out send.3 again, while the counter goes on to send.4.
    chain->removeSend("send.3");
    chain->addSend();

    QStringList ids, names;
    for (const auto& send : chain->sends()) {
        ids << send.id;
        names << send.name;
        EXPECT_FALSE(send.isMain);
        EXPECT_TRUE(send.outputUIDs.isEmpty());
    }
    EXPECT_EQ(ids, (QStringList { "send.1", "send.2", "send.4" }));
    EXPECT_EQ(names, (QStringList { "Send 1", "Send 2", "Send 4" }));
    EXPECT_EQ(chain->destinations().front().id, "main");
    EXPECT_EQ(chain->statusLine(), "Idle. Engage to run audio through the mix.");
}

TEST_F(Model, MainCanBeNeitherRemovedNorRenamed)
{
    int changes = 0;
    QObject::connect(chain.get(), &MasterChainController::destinationsChanged, [&] { ++changes; });
    // The protected destination and an unknown id are treated alike: no change to the list and no
    // signal, so views are not refreshed for nothing.
    chain->removeSend("main");
    chain->renameSend("main", "Front");
    chain->removeSend("send.9");
    chain->renameSend("send.9", "Nothing");
    ASSERT_EQ(chain->destinations().size(), 1u);
    EXPECT_EQ(chain->destinations().front().name, "Main");
    EXPECT_EQ(changes, 0);
}

TEST_F(Model, RenameKeepsTheTextAsGivenAndSignalsOnlyAChange)
{
    chain->addSend();
    int changes = 0;
    QObject::connect(chain.get(), &MasterChainController::destinationsChanged, [&] { ++changes; });
    chain->renameSend("send.1", "  Reverb bus ");
    // The same text again is no change, so the counter stays at 1 after two calls.
    chain->renameSend("send.1", "  Reverb bus ");
    EXPECT_EQ(chain->destination("send.1")->name, "  Reverb bus ");
    EXPECT_EQ(changes, 1);
    // An empty name is accepted too; there is no trimming and no fallback to the default name.
    chain->renameSend("send.1", "");
    EXPECT_EQ(chain->destination("send.1")->name, "");
}

TEST_F(Model, RemovingASendLeavesItsSourcesInTheMix)
{
    chain->addSend();
    addA();
    addB();
    // A new source already feeds main, so toggling adds the send as a second route. Removing the
    // send must take its id out of both sources and leave main.
    chain->toggleRoute(appA(), "send.1");
    chain->toggleRoute(appB(), "send.1");
    chain->removeSend("send.1");
    ASSERT_EQ(chain->channels().size(), 2u);
    for (const auto& channel : chain->channels())
        EXPECT_EQ(channel.destinationIDs, QSet<QString> { "main" });
    EXPECT_FALSE(chain->destination("send.1"));
}

TEST_F(Model, OutputSummaries)
{
    const QString speakers = qs(MixWorld::speakersUID), usb = qs(MixWorld::usbUID),
                  phones = qs(MixWorld::headphonesUID);
    // The count is of different outputs: the same device chosen twice gives one output, which
    // plays direct and needs no aggregate.
    const struct {
        QStringList outputs;
        QString summary;
    } cases[] = {
        { { speakers }, "1 output — playing direct, no aggregate." },
        { { usb, usb }, "1 output — playing direct, no aggregate." },
        { { usb, phones }, "2 outputs — OLBRIX built the aggregate, drift-compensated." },
        { { speakers, usb, phones }, "3 outputs — OLBRIX built the aggregate, drift-compensated." },
        { {}, "No output — goes nowhere yet." },
    };
    for (const auto& c : cases) {
        chain->setOutputs(c.outputs, "main");
        EXPECT_EQ(chain->outputSummary("main"), c.summary) << c.outputs.join(",").toStdString();
    }
    // An unknown destination gives an empty text, unlike a known one without outputs, which says
    // that it goes nowhere.
    EXPECT_EQ(chain->outputSummary("send.7"), "");
}

TEST_F(Model, SourceIdsNameWhatIsTapped)
{
    // The prefix keeps the kinds apart, so a process and an input device with the same number
    // still get different ids.
    EXPECT_EQ(MixChannel::idFor(AppSource { 123 }), "app.123");
    EXPECT_EQ(MixChannel::idFor(InputDeviceSource { 45 }), "dev.45");
    EXPECT_EQ(MixChannel::idFor(SystemMixSource {}), "sys");
}

} // namespace
} // namespace olbrix::test
