// A view holds only the parts of the mix it shows: each part hears the changes it names, and only
// those, and reads what the mix holds.
#include "app/chain/MasterChainModel.h"
#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixPresetsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"
#include "platform/au/BuiltInEffects.h"
#include "support/InsertFixture.h"

#include <functional>

namespace olbrix::test {
namespace {

// The fixture turns signals into text, so a test can state what an edit should cause as a plain
// list. Connections last for one call of hear() only, so several edits in a row are told apart.
class MasterChainModelParts : public InsertFixture {
protected:
    // Every signal of every part that `edit` gives rise to, named "part.signal(argument)", once the
    // load, recall or listing it may start has ended.
    QStringList hear(const std::function<void()>& edit)
    {
        QStringList heard;
        // The name is captured by value and the list by reference: the inner function outlives the
        // call that makes it, but not the list, as long as the connections are cut before hear()
        // returns.
        const auto note = [&heard](const char* name) {
            return [&heard, name] { heard.append(QString::fromLatin1(name)); };
        };
        // One generic function serves signals with different argument types. QVariant turns a bool
        // into "true" or "false" and leaves an id as it is, which gives texts such as
        // "inserts.isBusyChanged(true)".
        const auto noteWith = [&heard](const char* name) {
            return [&heard, name](const auto& value) {
                heard.append(
                    QStringLiteral("%1(%2)").arg(QString::fromLatin1(name), QVariant(value).toString()));
            };
        };
        MasterChainModel& mix = *chain;
        const QList<QMetaObject::Connection> connections {
            QObject::connect(
                &mix.sources(), &MixSourcesModel::channelsChanged, note("sources.channelsChanged")),
            QObject::connect(
                &mix.sources(), &MixSourcesModel::sourceChanged, noteWith("sources.sourceChanged")),
            QObject::connect(
                &mix.sources(), &MixSourcesModel::presenceChanged, note("sources.presenceChanged")),
            QObject::connect(
                &mix.outputs(), &MixOutputsModel::destinationsChanged, note("outputs.destinationsChanged")),
            QObject::connect(
                &mix.outputs(), &MixOutputsModel::destinationChanged, noteWith("outputs.destinationChanged")),
            QObject::connect(
                &mix.outputs(), &MixOutputsModel::presenceChanged, note("outputs.presenceChanged")),
            QObject::connect(
                &mix.inserts(), &MixInsertsModel::isBusyChanged, noteWith("inserts.isBusyChanged")),
            QObject::connect(&mix.run(), &MixRunModel::isEngagedChanged, noteWith("run.isEngagedChanged")),
            QObject::connect(&mix.run(), &MixRunModel::statusLineChanged, note("run.statusLineChanged")),
            QObject::connect(
                &mix.figures(), &MixFiguresModel::sourcePeaksChanged, note("figures.sourcePeaksChanged")),
            QObject::connect(
                &mix.figures(), &MixFiguresModel::underrunsChanged, note("figures.underrunsChanged")),
            QObject::connect(
                &mix.figures(), &MixFiguresModel::latencyMsChanged, note("figures.latencyMsChanged")),
            QObject::connect(
                &mix.presets(), &MixPresetsModel::presetNamesChanged, note("presets.presetNamesChanged")),
            QObject::connect(&mix.presets(), &MixPresetsModel::unreadablePresetsChanged,
                note("presets.unreadablePresetsChanged")),
        };
        edit();
        // A load goes on after the edit has returned. Waiting for its end, then draining the main
        // queue, keeps its late signals in this list and out of the next edit's.
        EXPECT_TRUE(settle());
        dispatch::drainMain();
        // The functions were connected without a context object, so Qt would keep calling them for
        // as long as the part lives. Left connected, they would write to a list that no longer
        // exists.
        for (const auto& connection : connections)
            QObject::disconnect(connection);
        return heard;
    }

    const QString speakers = qs(MixWorld::speakersUID);
    const QString usb = qs(MixWorld::usbUID);
};

// Each edit made through a part, as a view makes it, is heard by the parts that show what it
// changed: a fader step by the sources alone, a load by the inserts and its destination.
TEST_F(MasterChainModelParts, EachEditIsHeardByThePartsThatShowIt)
{
    MasterChainModel& mix = *chain;
    const QString a = appA();
    // The edits share one mix and build on each other, so their order matters. The route needs
    // both the source and "send.1", the id the first send gets, and the load needs that send as
    // well. A signal listed twice must be heard twice: the load changes the status line when it
    // starts and again when it ends.
    const struct {
        const char* edit;
        std::function<void()> run;
        QStringList heard;
    } edits[] = {
        { "add a source",
            [&] { mix.sources().addChannel(AppSource { world.appA }, QStringLiteral("App A")); },
            { "sources.channelsChanged" } },
        { "fader step", [&] { mix.sources().setGain(a, 0.5f); }, { "sources.sourceChanged(" + a + ")" } },
        { "add a send", [&] { mix.outputs().addSend(); }, { "outputs.destinationsChanged" } },
        { "outputs",
            [&] {
                // Both outputs go to the send in one call and are announced once, by the id of the
                // destination and not by that of each output.
                mix.outputs().setOutputs({ speakers, usb }, "send.1");
            },
            { "outputs.destinationChanged(send.1)" } },
        { "route", [&] { mix.sources().toggleRoute(a, "send.1"); },
            { "sources.sourceChanged(" + a + ")", "outputs.destinationChanged(send.1)" } },
        { "load an insert", [&] { mix.inserts().addPlugin(installed(au::kSubtypeTrim), "send.1"); },
            { "inserts.isBusyChanged(true)", "run.statusLineChanged", "outputs.destinationChanged(send.1)",
                "inserts.isBusyChanged(false)", "run.statusLineChanged" } },
        { "engage", [&] { mix.run().engage(); }, { "run.isEngagedChanged(true)", "run.statusLineChanged" } },
        { "save a preset", [&] { mix.presets().savePreset(QStringLiteral("Warm")); },
            { "run.statusLineChanged", "presets.presetNamesChanged" } },
        { "disengage", [&] { mix.run().disengage(); },
            { "run.isEngagedChanged(false)", "run.statusLineChanged" } },
    };
    for (const auto& e : edits) {
        // Which parts hear what, and how often; the order is the controller's.
        QStringList heard = hear(e.run);
        // The expected list is copied because the table is const. Sorting keeps duplicates, so a
        // signal sent once too often still makes the two lists differ.
        QStringList expected = e.heard;
        heard.sort();
        expected.sort();
        EXPECT_EQ(heard.join(", ").toStdString(), expected.join(", ").toStdString()) << e.edit;
    }

    // What the parts read is compared with the controller after all the edits. The gain of 0.5,
    // the two outputs in their order and the single insert must also have survived engaging and
    // disengaging.
    EXPECT_EQ(mix.sources().channels(), chain->channels());
    EXPECT_EQ(mix.sources().channels().front().gain, 0.5f);
    EXPECT_EQ(mix.outputs().destinations(), chain->destinations());
    EXPECT_EQ(mix.outputs().destination("send.1")->outputUIDs, (QStringList { speakers, usb }));
    EXPECT_EQ(mix.outputs().destination("send.1")->chain.slotList().size(), 1u);
    EXPECT_TRUE(mix.sources().isRouted(a, "send.1"));
    EXPECT_EQ(mix.presets().presetNames(), QStringList { "Warm" });
    EXPECT_EQ(mix.run().statusLine(), chain->statusLine());
}

// The meter tick reaches the figures part alone: a view of peaks and latency needs nothing else.
TEST_F(MasterChainModelParts, TheMeterTickIsHeardByTheFiguresAlone)
{
    MasterChainModel& mix = *chain;
    addA();
    // toggleRoute() flips the route, so calling it without asking first would cut a source that is
    // already routed to the main destination.
    if (!mix.sources().isRouted(appA(), MasterChainModel::mainID))
        mix.sources().toggleRoute(appA(), MasterChainModel::mainID);
    mix.run().engage();
    // Nothing below means much unless the mix is running, so the test ends here if it is not, with
    // the status line as the reason.
    ASSERT_TRUE(mix.run().isEngaged()) << mix.run().statusLine().toStdString();

    // Listening starts only after the source is added and the mix engaged, so the signals of those
    // steps do not count against the other parts.
    const QStringList heard = hear([&] { run(1.0); });
    // These two checks are needed beside the loop, which would also pass if nothing at all had
    // been heard.
    EXPECT_TRUE(heard.contains("figures.latencyMsChanged")) << heard.join(", ").toStdString();
    EXPECT_TRUE(heard.contains("figures.sourcePeaksChanged")) << heard.join(", ").toStdString();
    for (const QString& signal : heard)
        EXPECT_TRUE(signal.startsWith("figures.")) << signal.toStdString();
    EXPECT_GT(mix.figures().latencyMs(), 0.0);
    EXPECT_EQ(mix.figures().latencyMs(), chain->latencyMs());
    // The entry is asserted first because at() throws when the key is missing, which would hide
    // what went wrong.
    ASSERT_TRUE(mix.figures().sourcePeaks().count(appA()));
    EXPECT_GT(mix.figures().sourcePeaks().at(appA()), 0.0f) << "App A plays a tone";
}

} // namespace
} // namespace olbrix::test
