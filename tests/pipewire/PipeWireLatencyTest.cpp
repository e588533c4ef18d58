// The added latency of the mix road, measured: a program plays clicks; one recorder hears, in the
// same cycles, the private sink the program plays into (where it would be heard direct) and the
// sinks after the mix or after a direct pw-loopback from that private sink.
#include "AppSound.h"
#include "ChainFixture.h"
#include "app/chain/MasterChainController.h"
#include "audio/CoreAudioProperty.h"
#include "support/PipeWireWorld.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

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

// A program playing clicks into sinkA, and its process object once the server lists it.
struct ClickPlayer {
    std::unique_ptr<QProcess> program;
    hal::ObjectID process = 0;
};

ClickPlayer playClicks(const QString& file)
{
    ClickPlayer player;
    player.program = PrivatePipeWire::shared().launch(
        "pw-play", { "--target", "sinkA", "-P", "{ node.name=appClicks }", file });
    const auto pid = std::int32_t(player.program->processId());
    dispatch::pumpMainUntil([&] {
        std::uint32_t size = sizeof player.process;
        return hal::getPropertyData(hal::kSystemObject,
                   { hal::kSelectorTranslatePIDToProcess, hal::kScopeGlobal, hal::kElementMain }, sizeof pid,
                   &pid, &size, &player.process)
            == hal::kNoError
            && player.process != 0;
    });
    return player;
}

// The private sink a tapped program now plays into; empty when none shows.
QString tapSinkName()
{
    QString tapSink;
    dispatch::pumpMainUntil([&] {
        const auto dump = PrivatePipeWire::shared().run("pw-cli", { "ls", "Node" }, 2000);
        const auto at = dump ? dump->indexOf("node.name = \"olbrix-tap-") : -1;
        if (at < 0)
            return false;
        const auto start = dump->indexOf('"', at) + 1;
        tapSink = QString::fromUtf8(dump->mid(start, dump->indexOf('"', start) - start));
        return true;
    });
    return tapSink;
}

// One pw-record hearing the given monitor ports in the same cycles, one channel each (at most three).
std::unique_ptr<QProcess> recordPorts(const QString& path, const QStringList& ports)
{
    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    const QStringList names { "FL", "FR", "FC" };
    auto recorder = daemon.launch("pw-record",
        { "-P", "{ node.name=olbrixLatencyProbe node.autoconnect=false }", "--rate", "48000", "--channels",
            QString::number(ports.size()), "--channel-map", names.mid(0, ports.size()).join(','), "--format",
            "f32", path });
    const QString last = "olbrixLatencyProbe:input_" + names[ports.size() - 1];
    const bool ready = dispatch::pumpMainUntil([&] {
        const auto inputs = daemon.run("pw-link", { "-i" }, 2000);
        return inputs && inputs->contains(last.toUtf8());
    });
    for (int i = 0; ready && i < ports.size(); ++i) {
        if (!daemon.run("pw-link", { ports[i], "olbrixLatencyProbe:input_" + names[i] }))
            return nullptr;
    }
    return ready ? std::move(recorder) : nullptr;
}

std::uint32_t quantumOf(const std::string& device)
{
    return AudioObject(PipeWireWorld::device(device))
        .read<std::uint32_t>(hal::kSelectorBufferFrameSize, hal::kScopeGlobal, 0);
}

// A program playing clicks; `engage` takes it into the mix, Main playing to the given outputs.
class PipeWireLatency : public ChainFixture {
protected:
    void SetUp() override
    {
        ChainFixture::SetUp();
        if (HasFatalFailure())
            return;
        const QString clicks = folder.filePath("clicks.wav");
        ASSERT_TRUE(writeClickFile(clicks));
        player = playClicks(clicks);
        ASSERT_NE(player.process, 0u);
    }
    void TearDown() override
    {
        if (chain)
            chain->disengage();
        if (player.program) {
            player.program->kill();
            player.program->waitForFinished(3000);
        }
        ChainFixture::TearDown();
    }
    // The private sink the program then plays into; empty when the mix did not engage.
    QString engage(const QStringList& outputs)
    {
        chain->setOutputs(outputs, MasterChainController::mainID);
        chain->addChannel(AppSource { player.process }, QStringLiteral("Clicks"));
        chain->engage();
        EXPECT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
        return chain->isEngaged() ? tapSinkName() : QString();
    }

    QTemporaryDir folder { memoryFolderTemplate() };
    ClickPlayer player;
};

TEST_F(PipeWireLatency, TheMixRoadAddsWhatItReports)
{
    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    const QString tapSink = engage({ QStringLiteral("sinkA") });
    ASSERT_FALSE(tapSink.isEmpty());
    auto loopback = daemon.launch("pw-loopback",
        { QStringLiteral("--capture-props={ target.object=%1 stream.capture.sink=true }").arg(tapSink),
            "--playback-props={ target.object=sinkB }" });
    auto recorder = recordPorts(
        folder.filePath("roads.wav"), { tapSink + ":monitor_FL", "sinkA:monitor_FL", "sinkB:monitor_FL" });
    ASSERT_TRUE(recorder);
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(4000));
    chain->refreshMeters();
    const double reportedMs = chain->latencyMs();
    recorder->terminate();
    recorder->waitForFinished(5000);
    loopback->terminate();
    loopback->waitForFinished(5000);

    const QString roads = folder.filePath("roads.wav");
    const auto direct = readWavChannel(roads, 0);
    const auto mixed = medianDelay(direct, readWavChannel(roads, 1));
    const auto looped = medianDelay(direct, readWavChannel(roads, 2));
    ASSERT_TRUE(mixed) << "no clicks heard through the mix";
    ASSERT_TRUE(looped) << "no clicks heard through pw-loopback";
    const std::uint32_t quantum = quantumOf("sinkA");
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

// Two speakers of one aggregate in one room: whichever is the clock master, both play each click at
// the same moment, and that moment is the latency the mix reports.
TEST_F(PipeWireLatency, EveryOutputOfAnAggregateIsHeardAtOnceAndAsLateAsReported)
{
    const QString sinkA = QStringLiteral("sinkA"), sinkB = QStringLiteral("sinkB");
    const QString tapSink = engage({ sinkA, sinkB });
    ASSERT_FALSE(tapSink.isEmpty());
    const std::uint32_t quantum = quantumOf("sinkA");
    ASSERT_GT(quantum, 0u);
    const double frameMs = 1000.0 / kAppRate;

    struct Heard {
        std::optional<double> toA; // frames
        std::optional<double> toB;
        double reportedMs = 0;
    };
    const auto listen = [&](const QString& label) {
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(1500));
        const QString roads = folder.filePath("roads-" + label + ".wav");
        Heard heard;
        auto recorder
            = recordPorts(roads, { tapSink + ":monitor_FL", "sinkA:monitor_FL", "sinkB:monitor_FL" });
        if (!recorder)
            return heard;
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(4000));
        chain->refreshMeters();
        heard.reportedMs = chain->latencyMs();
        recorder->terminate();
        recorder->waitForFinished(5000);
        const auto direct = readWavChannel(roads, 0);
        heard.toA = medianDelay(direct, readWavChannel(roads, 1));
        heard.toB = medianDelay(direct, readWavChannel(roads, 2));
        std::cout << "[ measured ] aggregate, " << label.toStdString() << ": mix road to A "
                  << heard.toA.value_or(-1) * frameMs << " ms, to B " << heard.toB.value_or(-1) * frameMs
                  << " ms, B after A by " << (heard.toB.value_or(0) - heard.toA.value_or(0)) * frameMs
                  << " ms (" << (heard.toB.value_or(0) - heard.toA.value_or(0)) / quantum
                  << " quanta); reported " << heard.reportedMs << " ms; quantum " << quantum << " frames\n";
        return heard;
    };

    for (const QString& clock : { sinkA, sinkB }) {
        chain->setPreferredClock(clock, MasterChainController::mainID);
        ASSERT_EQ(chain->statusLine(), "Clock master → " + clock);
        const Heard heard = listen("clock " + clock);
        ASSERT_TRUE(heard.toA && heard.toB)
            << "clicks not heard on both sinks, clock " << clock.toStdString();
        EXPECT_LE(std::abs(*heard.toB - *heard.toA), 48.0) << "clock " << clock.toStdString();
        EXPECT_LE(std::abs(*heard.toA * frameMs - heard.reportedMs), 48 * frameMs)
            << "clock " << clock.toStdString();
        EXPECT_LE(std::abs(*heard.toB * frameMs - heard.reportedMs), 48 * frameMs)
            << "clock " << clock.toStdString();
    }

    // A sub-device without drift compensation runs on its own driver: it is fed through a ring that
    // absorbs the drift, so it is still heard, only not in step.
    chain->setPreferredClock(sinkA, MasterChainController::mainID);
    chain->setDriftEnabled(false, sinkB, MasterChainController::mainID);
    const Heard free = listen("clock sinkA, sinkB without drift compensation");
    ASSERT_TRUE(free.toA && free.toB) << "clicks not heard on both sinks";
    EXPECT_LE(std::abs(*free.toA * frameMs - free.reportedMs), 48 * frameMs);
}

} // namespace
} // namespace olbrix::test
