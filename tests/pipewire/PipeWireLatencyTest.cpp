// The added latency of the mix road, measured: a program plays clicks; one recorder hears, in the
// same cycles, the private sink the program plays into (where it would be heard direct), sink A
// after the mix, and sink B after a direct pw-loopback from that private sink.
#include "AppSound.h"
#include "app/chain/MasterChainController.h"
#include "app/permissions/CapturePermission.h"
#include "support/PipeWireWorld.h"

#include <QSettings>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace olbrix::test {
namespace {

// Rectangular 2 ms clicks at 0.5, one every 0.5 s, for a minute.
bool writeClickFile(const QString& path)
{
    SF_INFO info {};
    info.samplerate = int(kAppRate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = std::size_t(60 * kAppRate);
    std::vector<float> samples(frames * 2, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        if (i % std::size_t(kAppRate / 2) < 96)
            samples[2 * i] = samples[2 * i + 1] = 0.5f;
    }
    const bool written = sf_writef_float(file, samples.data(), sf_count_t(frames)) == sf_count_t(frames);
    return sf_close(file) == 0 && written;
}

// The frames where clicks begin: above 0.25 after 10 ms of quiet.
std::vector<std::size_t> clickOnsets(std::span<const float> samples)
{
    std::vector<std::size_t> onsets;
    std::size_t quiet = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 0.25f) {
            if (quiet >= 480)
                onsets.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

// The median delay from each reference click to the next click heard on the other road, in frames.
std::optional<double> medianDelay(std::span<const float> reference, std::span<const float> road)
{
    const auto from = clickOnsets(reference);
    const auto to = clickOnsets(road);
    std::vector<double> delays;
    for (std::size_t click : from) {
        const auto next = std::lower_bound(to.begin(), to.end(), click);
        if (next != to.end() && *next - click < std::size_t(kAppRate / 2))
            delays.push_back(double(*next - click));
    }
    if (delays.size() < 3)
        return std::nullopt;
    std::nth_element(delays.begin(), delays.begin() + long(delays.size() / 2), delays.end());
    return delays[delays.size() / 2];
}

TEST(PipeWireLatency, TheMixRoadAddsWhatItReports)
{
    PipeWireWorld world;
    ASSERT_NE(world.server(), nullptr) << world.error();
    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    QSettings().remove(CapturePermission::kSettingsKey);
    CapturePermission permission;
    MasterChainController chain(permission);

    QTemporaryDir folder(memoryFolderTemplate());
    const QString clicks = folder.filePath("clicks.wav");
    ASSERT_TRUE(writeClickFile(clicks));
    auto player = daemon.launch("pw-play", { "--target", "sinkA", "-P", "{ node.name=appClicks }", clicks });
    const std::int32_t pid = std::int32_t(player->processId());
    hal::ObjectID process = 0;
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        std::uint32_t size = sizeof process;
        return hal::getPropertyData(hal::kSystemObject,
                   { hal::kSelectorTranslatePIDToProcess, hal::kScopeGlobal, hal::kElementMain }, sizeof pid,
                   &pid, &size, &process)
            == hal::kNoError
            && process != 0;
    }));

    chain.setOutputs({ QStringLiteral("sinkA") }, MasterChainController::mainID);
    chain.addChannel(AppSource { process }, QStringLiteral("Clicks"));
    chain.engage();
    ASSERT_TRUE(chain.isEngaged()) << chain.statusLine().toStdString();
    // The private sink the program now plays into.
    QString tapSink;
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        const auto dump = daemon.run("pw-cli", { "ls", "Node" }, 2000);
        const auto at = dump ? dump->indexOf("node.name = \"olbrix-tap-") : -1;
        if (at < 0)
            return false;
        const auto start = dump->indexOf('"', at) + 1;
        tapSink = QString::fromUtf8(dump->mid(start, dump->indexOf('"', start) - start));
        return true;
    }));
    auto loopback = daemon.launch("pw-loopback",
        { QStringLiteral("--capture-props={ target.object=%1 stream.capture.sink=true }").arg(tapSink),
            "--playback-props={ target.object=sinkB }" });
    auto recorder = daemon.launch("pw-record",
        { "-P", "{ node.name=olbrixLatencyProbe node.autoconnect=false }", "--rate", "48000", "--channels",
            "3", "--channel-map", "FL,FR,FC", "--format", "f32", folder.filePath("roads.wav") });
    ASSERT_TRUE(dispatch::pumpMainUntil([&] {
        const auto ports = daemon.run("pw-link", { "-i" }, 2000);
        return ports && ports->contains("olbrixLatencyProbe:input_FC");
    }));
    ASSERT_TRUE(daemon.run("pw-link", { tapSink + ":monitor_FL", "olbrixLatencyProbe:input_FL" }));
    ASSERT_TRUE(daemon.run("pw-link", { "sinkA:monitor_FL", "olbrixLatencyProbe:input_FR" }));
    ASSERT_TRUE(daemon.run("pw-link", { "sinkB:monitor_FL", "olbrixLatencyProbe:input_FC" }));
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(4000));
    chain.refreshMeters();
    const double reportedMs = chain.latencyMs();
    recorder->terminate();
    recorder->waitForFinished(5000);
    loopback->terminate();
    loopback->waitForFinished(5000);
    chain.disengage();
    player->kill();
    player->waitForFinished(3000);

    const QString roads = folder.filePath("roads.wav");
    const auto direct = readWavChannel(roads, 0);
    const auto mixed = medianDelay(direct, readWavChannel(roads, 1));
    const auto looped = medianDelay(direct, readWavChannel(roads, 2));
    ASSERT_TRUE(mixed) << "no clicks heard through the mix";
    ASSERT_TRUE(looped) << "no clicks heard through pw-loopback";
    const hal::PropertyAddress quantumAddress { hal::kSelectorBufferFrameSize, hal::kScopeGlobal,
        hal::kElementMain };
    std::uint32_t quantum = 0;
    std::uint32_t size = sizeof quantum;
    hal::getPropertyData(PipeWireWorld::device("sinkA"), quantumAddress, 0, nullptr, &size, &quantum);
    ASSERT_GT(quantum, 0u);
    const double mixedMs = *mixed / kAppRate * 1000.0;
    const double loopedMs = *looped / kAppRate * 1000.0;
    std::cout << "[ measured ] added latency: mix road " << mixedMs << " ms (" << *mixed / quantum
              << " quanta), reported " << reportedMs << " ms; pw-loopback road " << loopedMs << " ms ("
              << *looped / quantum << " quanta); quantum " << quantum << " frames\n";
    // Within a millisecond for the edge ring's fill, which moves by a few frames; the cycle the
    // output stream holds its buffer is part of what is reported.
    EXPECT_LE(std::abs(mixedMs - reportedMs), 48 / kAppRate * 1000.0);
    EXPECT_LT(loopedMs, mixedMs);
}

} // namespace
} // namespace olbrix::test
