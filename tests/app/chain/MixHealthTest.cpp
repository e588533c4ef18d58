/*
 * Checks the rules that tell whether a mix really leads anywhere: a destination needs an output
 * that is present and can play, and a channel needs a destination to feed. Three small builders
 * make devices, destinations and channels, which are passed to the MixHealth functions as plain
 * values, with no controller or audio server involved.
 */
#include "app/chain/MixHealth.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

// Every device built here has id 1, so destinations can be matched to devices by uid alone. It has
// no input channels and 2 output channels.
AudioDeviceInfo output(const QString& uid)
{
    return AudioDeviceInfo { 1, uid, uid, AudioTransport::Kind::usb, 0, 2, 48000, false };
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

// The source kind is the same even for ids like "app.1", since these checks turn on what a channel
// feeds.
MixChannel channel(const QString& id, QSet<QString> feeds)
{
    return MixChannel { id, id, SystemMixSource {}, 1.0f, std::move(feeds) };
}

TEST(MixHealth, ADestinationGoesNowhereWithoutAnOutputPresentNow)
{
    const QList<AudioDeviceInfo> present { output(QStringLiteral("spk")), output(QStringLiteral("usb")) };
    const struct {
        QStringList outputs;
        bool nowhere;
    } cases[] = {
        { {}, true }, // none chosen
        { { QStringLiteral("gone") }, true }, // its only output unplugged
        { { QStringLiteral("gone"), QStringLiteral("also.gone") }, true },
        { { QStringLiteral("gone"), QStringLiteral("usb") }, false }, // one of them still plays
        { { QStringLiteral("spk") }, false },
    };
    for (const auto& c : cases) {
        // Names the failing row by its outputs; the first row, with none, gives an empty trace.
        SCOPED_TRACE(c.outputs.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(MixHealth::goesNowhere(destination(QStringLiteral("main"), c.outputs), present), c.nowhere);
    }
    // With no device present at all, even a chosen output leads nowhere.
    EXPECT_TRUE(MixHealth::goesNowhere(destination(QStringLiteral("main"), { QStringLiteral("spk") }), {}));
    // A device of that uid that only records plays nothing.
    AudioDeviceInfo microphone = output(QStringLiteral("spk"));
    // The channel counts are turned round: the uid still matches, but there is nothing to play
    // through.
    microphone.inputChannelCount = 2;
    microphone.outputChannelCount = 0;
    EXPECT_TRUE(MixHealth::goesNowhere(
        destination(QStringLiteral("main"), { QStringLiteral("spk") }), { microphone }));
}

TEST(MixHealth, CountsWhatGoesNowhereInTheMixAsItIs)
{
    const QList<AudioDeviceInfo> present { output(QStringLiteral("spk")) };
    const std::vector<MixDestination> mix { destination(QStringLiteral("main"), { QStringLiteral("spk") }),
        destination(QStringLiteral("send.1"), { QStringLiteral("gone") }),
        destination(QStringLiteral("send.2"), {}) };
    const std::vector<MixChannel> channels { channel(QStringLiteral("sys"), { QStringLiteral("main") }),
        channel(QStringLiteral("app.1"), { QStringLiteral("send.1"), QStringLiteral("main") }),
        channel(QStringLiteral("app.2"), {}) };
    // One channel feeds nothing (app.2) and two destinations go nowhere: send.1, whose output is
    // absent, and send.2, which has none.
    EXPECT_EQ(MixHealth::counts(channels, mix, present), (MixHealth::Counts { 1, 2 }));
    EXPECT_FALSE(MixHealth::counts(channels, mix, present).isClean());
    EXPECT_TRUE(MixHealth::counts({}, { mix[0] }, present).isClean());
    // Both sys and app.1 feed Main; app.1 counts here although it feeds send.1 too.
    EXPECT_EQ(MixHealth::feeders(mix[0], channels), 2);
    EXPECT_EQ(MixHealth::feeders(mix[2], channels), 0);
    EXPECT_TRUE(MixHealth::isUnrouted(channels[2]));
    EXPECT_FALSE(MixHealth::isUnrouted(channels[1]));
}

} // namespace
} // namespace olbrix
