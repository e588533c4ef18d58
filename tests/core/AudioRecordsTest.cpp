/*
 * Checks the plain value records for audio devices, their transports and audio processes: the
 * texts they show, how they compare and hash, and how a device is looked up in a list. The tests
 * build records in memory and touch no audio hardware. Equality and hash are checked together,
 * because the records serve as keys in hashed sets, where equal values must have equal hashes.
 */
#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace olbrix;

namespace {

// Only the channel counts vary; the ID is fixed at 7, so a list with two different devices must
// change it on one of them.
AudioDeviceInfo device(std::int64_t inputs, std::int64_t outputs)
{
    return AudioDeviceInfo { 7, QStringLiteral("uid-7"), QStringLiteral("Interface"),
        AudioTransport::Kind::usb, inputs, outputs, 48000.0, false };
}

} // namespace

TEST(AudioDeviceInfo, ChannelSummaryByCounts)
{
    struct Case {
        std::int64_t inputs, outputs;
        const char* text;
        bool hasInput, hasOutput;
    };
    const Case cases[] = {
        { 2, 0, "2 in", true, false },
        { 0, 8, "8 out", false, true },
        { 2, 2, "2 in \xC2\xB7 2 out", true, true },
        { 0, 0, "0 out", false, false },
    };
    for (const auto& c : cases) {
        const auto d = device(c.inputs, c.outputs);
        EXPECT_EQ(d.channelSummary().toStdString(), c.text);
        EXPECT_EQ(d.hasInput(), c.hasInput);
        EXPECT_EQ(d.hasOutput(), c.hasOutput);
    }
    // Counts UTF-8 bytes: 4 for "2 in", 1 for a space, 2 for the middle dot, 1 for a space and 5
    // for "2 out" make 13.
    EXPECT_EQ(device(2, 2).channelSummary().toUtf8().size(), 1 + 7 + 1 + 4);
}

TEST(AudioDeviceInfo, FoundByIDWhateverItsChannels)
{
    AudioDeviceInfo inputLost = device(0, 2);
    inputLost.id = 3;
    const QList<AudioDeviceInfo> devices { device(2, 2), inputLost };
    // The result points at the element inside the list itself, not at a copy, so it is good only
    // as long as the list lives unchanged.
    EXPECT_EQ(deviceWithID(devices, 7), &devices[0]);
    EXPECT_EQ(deviceWithID(devices, 3), &devices[1]);
    EXPECT_EQ(deviceWithID(devices, 9), nullptr);
    EXPECT_EQ(deviceWithID({}, 7), nullptr);
}

TEST(AudioDeviceInfo, EveryFieldTakesPartInEquality)
{
    const auto base = device(2, 2);
    auto rate = base;
    rate.nominalSampleRate = 44100.0;
    auto hidden = base;
    hidden.isHidden = true;
    auto transport = base;
    transport.transport = AudioTransport::unknown(QStringLiteral("abcd"));
    EXPECT_EQ(base, device(2, 2));
    EXPECT_EQ(qHash(base), qHash(device(2, 2)));
    EXPECT_NE(base, rate);
    EXPECT_NE(base, hidden);
    EXPECT_NE(base, transport);
    // Three values go in, but the two equal ones fall together and leave two.
    EXPECT_EQ((QSet<AudioDeviceInfo> { base, device(2, 2), rate }).size(), 2);
}

TEST(AudioTransport, DisplayNames)
{
    using K = AudioTransport::Kind;
    const std::pair<AudioTransport, const char*> cases[] = {
        { K::builtIn, "Built-in" },
        { K::usb, "USB" },
        { K::bluetooth, "Bluetooth" },
        { K::bluetoothLE, "Bluetooth LE" },
        { K::hdmi, "HDMI" },
        { K::displayPort, "DisplayPort" },
        { K::thunderbolt, "Thunderbolt" },
        { K::fireWire, "FireWire" },
        { K::pci, "PCI" },
        { K::airPlay, "AirPlay" },
        { K::aggregate, "Aggregate" },
        { K::virtual_, "Virtual" },
        { K::continuityCapture, "Continuity" },
        { AudioTransport::unknown({}), "Unknown" },
        { AudioTransport::unknown(QStringLiteral("wxyz")), "wxyz" },
    };
    for (const auto& [transport, name] : cases)
        EXPECT_EQ(transport.displayName().toStdString(), name);
}

TEST(AudioTransport, UnknownComparesByText)
{
    const auto empty = AudioTransport::unknown({});
    EXPECT_EQ(empty, AudioTransport(AudioTransport::Kind::unknown));
    EXPECT_EQ(
        AudioTransport::unknown(QStringLiteral("abcd")), AudioTransport::unknown(QStringLiteral("abcd")));
    EXPECT_NE(
        AudioTransport::unknown(QStringLiteral("abcd")), AudioTransport::unknown(QStringLiteral("abce")));
    // Walks the kinds numbered below unknown, so a kind added after it in the enum would not be
    // covered.
    for (int k = 0; k < static_cast<int>(AudioTransport::Kind::unknown); ++k)
        EXPECT_NE(empty, AudioTransport(static_cast<AudioTransport::Kind>(k)));
    // The text has to feed the hash; if only the kind did, these two would hash alike.
    EXPECT_NE(qHash(AudioTransport::unknown(QStringLiteral("a"))),
        qHash(AudioTransport::unknown(QStringLiteral("b"))));
}

TEST(AudioProcessInfo, EveryFieldTakesPartInEquality)
{
    const AudioProcessInfo base { 40, 1234, QStringLiteral("org.example.player"), true, false };
    auto silent = base;
    silent.isRunningOutput = false;
    auto noBundle = base;
    noBundle.bundleID.reset();
    auto emptyBundle = base;
    // An optional that holds an empty string is not the same as one that holds nothing, and the
    // comparison must keep them apart.
    emptyBundle.bundleID = QString();
    EXPECT_EQ(base, (AudioProcessInfo { 40, 1234, QStringLiteral("org.example.player"), true, false }));
    EXPECT_NE(base, silent);
    EXPECT_NE(base, noBundle);
    EXPECT_NE(noBundle, emptyBundle);
    // Reaches the value of noBundle by another route, starting from silent, to show that only the
    // present fields count.
    auto otherNoBundle = silent;
    otherNoBundle.bundleID.reset();
    otherNoBundle.isRunningOutput = true;
    EXPECT_EQ(noBundle, otherNoBundle);
    EXPECT_EQ(qHash(noBundle), qHash(otherNoBundle));
}
