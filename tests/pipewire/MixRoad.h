#pragma once

// The mix road against what a listener hears at the outputs: a program playing clicks or a tone,
// two sinks made for one test (one that drives any graph it is in, one that follows), the graph's
// cycle forced, ports recorded in the same cycles and PipeWire's profiler telling which node drove.
// Shared by the latency and the break tests. Main thread.
#include "AppSound.h"
#include "ChainFixture.h"
#include "app/chain/MasterChainController.h"
#include "audio/CoreAudioProperty.h"
#include "support/PipeWireWorld.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace olbrix::test {

inline constexpr std::size_t kPeriod = 12000; // a click every 0.25 s

// Six clicks; by hand longer (OLBRIX_PIPEWIRE_LISTEN_SECONDS=60 for a minute's steadiness).
inline double listenSeconds()
{
    if (const char* text = std::getenv("OLBRIX_PIPEWIRE_LISTEN_SECONDS"))
        if (const double seconds = std::atof(text); seconds > 0)
            return seconds;
    return 1.6;
}

// Rectangular 2 ms clicks of `level` every kPeriod frames, for a minute.
inline bool writeClickFile(const QString& path, float level)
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
        if (i % kPeriod < 96)
            samples[2 * i] = samples[2 * i + 1] = level;
    }
    const bool written = sf_writef_float(file, samples.data(), sf_count_t(frames)) == sf_count_t(frames);
    return sf_close(file) == 0 && written;
}

// The frames where clicks of one sign begin: beyond half a click's level after 10 ms without one.
std::vector<std::size_t> clickOnsets(std::span<const float> samples, float sign)
{
    std::vector<std::size_t> onsets;
    std::size_t quiet = 480;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] * sign > 0.25f) {
            if (quiet >= 480)
                onsets.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

// The delays from each click of `from` to the next click of `to`, in frames.
std::vector<double> clickDelays(std::span<const float> from, std::span<const float> to)
{
    const auto first = clickOnsets(from, 1.0f);
    const auto second = clickOnsets(to, 1.0f);
    std::vector<double> delays;
    for (const std::size_t click : first) {
        const auto next = std::lower_bound(second.begin(), second.end(), click);
        if (next != second.end() && *next - click < kPeriod / 2)
            delays.push_back(double(*next - click));
    }
    return delays;
}

// Their median; none when fewer than three clicks were heard on both.
std::optional<double> median(std::vector<double> values)
{
    if (values.size() < 3)
        return std::nullopt;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The median time between the clicks two ports heard, in frames (positive: the second later).
std::optional<double> medianApart(std::span<const float> first, std::span<const float> second)
{
    const auto a = clickOnsets(first, 1.0f);
    const auto b = clickOnsets(second, 1.0f);
    std::vector<double> apart;
    for (const std::size_t click : b) {
        const auto near = std::lower_bound(a.begin(), a.end(), click > kPeriod / 2 ? click - kPeriod / 2 : 0);
        if (near != a.end() && std::abs(double(click) - double(*near)) < double(kPeriod / 2))
            apart.push_back(double(std::int64_t(click) - std::int64_t(*near)));
    }
    if (apart.size() < 3)
        return std::nullopt;
    std::nth_element(apart.begin(), apart.begin() + long(apart.size() / 2), apart.end());
    return apart[apart.size() / 2];
}

// The private sink a tapped program now plays into; empty when none shows.
inline QString tapSinkName()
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

// One pw-record hearing the given monitor ports in the same cycles, one channel each (four at most).
std::unique_ptr<QProcess> recordPorts(const QString& path, const QStringList& ports)
{
    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    const QStringList names { "FL", "FR", "FC", "LFE" };
    // A name of its own: the recorder before it may still be leaving the graph.
    static int probes = 0;
    const QString probe = QStringLiteral("olbrixLatencyProbe%1").arg(++probes);
    auto recorder = daemon.launch("pw-record",
        { "-P", QStringLiteral("{ node.name=%1 node.autoconnect=false }").arg(probe), "--rate", "48000",
            "--channels", QString::number(ports.size()), "--channel-map",
            names.mid(0, ports.size()).join(','), "--format", "f32", path });
    const QString last = probe + ":input_" + names[ports.size() - 1];
    const bool ready = dispatch::pumpMainUntil([&] {
        const auto inputs = daemon.run("pw-link", { "-i" }, 2000);
        return inputs && inputs->contains(last.toUtf8());
    });
    for (int i = 0; ready && i < ports.size(); ++i) {
        if (!daemon.run("pw-link", { ports[i], probe + ":input_" + names[i] }))
            return nullptr;
    }
    return ready ? std::move(recorder) : nullptr;
}

// `seconds` of the given ports, one channel each; each group heard by a recorder of its own, so a
// group linked to nothing else is a graph of its own, with a driver of its own.
std::vector<std::vector<float>> listenApart(
    const QString& folder, const QList<QStringList>& groups, double seconds)
{
    const auto pathOf = [&](qsizetype group) { return folder + QStringLiteral("/heard%1.wav").arg(group); };
    std::vector<std::unique_ptr<QProcess>> recorders;
    for (qsizetype group = 0; group < groups.size(); ++group) {
        recorders.push_back(recordPorts(pathOf(group), groups[group]));
        if (!recorders.back())
            return {};
    }
    // `seconds` of each recording, however late a loaded machine let its recorder start (30 s at most).
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(int(seconds * 1000)));
    dispatch::pumpMainUntil(
        [&] {
            for (qsizetype group = 0; group < groups.size(); ++group) {
                const auto bytes = qint64(44 + groups[group].size() * sizeof(float) * seconds * kAppRate);
                if (QFileInfo(pathOf(group)).size() < bytes)
                    return false;
            }
            return true;
        },
        std::chrono::seconds(30));
    for (auto& recorder : recorders)
        recorder->terminate();
    std::vector<std::vector<float>> heard;
    for (qsizetype group = 0; group < groups.size(); ++group) {
        recorders[std::size_t(group)]->waitForFinished(5000);
        for (qsizetype port = 0; port < groups[group].size(); ++port)
            heard.push_back(readWavChannel(pathOf(group), int(port)));
    }
    return heard;
}

// `seconds` of the given ports in the same cycles, one channel each.
std::vector<std::vector<float>> listen(const QString& folder, const QStringList& ports, double seconds)
{
    return listenApart(folder, { ports }, seconds);
}

inline std::uint32_t quantumOf(const QString& device)
{
    const auto id = PipeWireWorld::device(device.toStdString());
    return id ? AudioObject(id).read<std::uint32_t>(hal::kSelectorBufferFrameSize, hal::kScopeGlobal, 0) : 0;
}

// PipeWire's profiler, run while a graph is heard: each cycle it logs the driver's times, then the
// id and times of each node that follows it (eight fields each).
class DriverWatch {
public:
    explicit DriverWatch(const QString& folder)
        : m_log(folder + "/profile.log")
    {
        m_profiler.setWorkingDirectory(folder); // where it leaves its plots
        m_profiler.start("pw-profiler", { "-o", m_log });
        m_profiler.waitForStarted(5000);
    }

    // Whether `sink`, which the graph plays to, drove while it was heard: it never showed among the
    // nodes that follow a driver, in any cycle logged (the profiler logs every driver's cycles, so the
    // last line alone may be another graph's); none when nothing was logged.
    std::optional<bool> stop(const QString& sink)
    {
        m_profiler.terminate();
        m_profiler.waitForFinished(5000);
        QFile file(m_log);
        const auto id = PrivatePipeWire::shared().nodeID(sink);
        if (!id || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        bool follows = false;
        bool logged = false;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const auto fields = line.split('\t');
            for (qsizetype at = 4; at < fields.size(); at += 8) {
                bool number = false;
                const int follower = fields[at].trimmed().toInt(&number);
                logged = logged || number;
                follows = follows || (number && follower == *id);
            }
        }
        return logged ? std::optional<bool>(!follows) : std::nullopt;
    }

private:
    QString m_log;
    QProcess m_profiler;
};

// A program playing clicks or a tone, and its process.
struct Player {
    std::unique_ptr<QProcess> program;
    hal::ObjectID process = 0;

    ~Player()
    {
        if (program) {
            program->kill();
            program->waitForFinished(3000);
        }
    }
};

// At small cycles (64 frames is 1.3 ms, 256 is 5.3 ms) a loaded machine runs a reader (a tap's or
// an input's) late now and then; the mix then holds that cycle of delay until the cycles have been
// on time for a while rather than break the sound at every late cycle (and the figure may be a
// cycle off the median of a take in which that happened). At 1024 frames nothing is added and the
// figure is exact; a mix that adds a cycle by design fails there.
inline double lateReaderSlack(std::uint32_t quantum)
{
    return quantum < 1024 ? double(quantum) + 1.0 : 1.0;
}

// Two sinks made for one test: of the sinks one graph plays to, the one with the highest driver
// priority drives it, so "latencyHigh" drives any graph it is in, "latencyLow" one without it. Each
// round forces the graph's cycle and measures the mix's road; undone after each round and the test.
class MixRoadFixture : public ChainFixture {
protected:
    static inline const QString kHigh = QStringLiteral("latencyHigh");
    static inline const QString kLow = QStringLiteral("latencyLow");

    void SetUp() override
    {
        ChainFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (const auto& [name, priority] : { std::pair { kHigh, 3000 }, std::pair { kLow, 1500 } }) {
            ASSERT_TRUE(PrivatePipeWire::shared().createSink(
                name, name, "FL FR", QStringLiteral("priority.driver=%1").arg(priority)))
                << name.toStdString();
            m_sinks << name;
            ASSERT_TRUE(PipeWireWorld::waitForDevice(name.toStdString())) << name.toStdString();
        }
    }

    void TearDown() override
    {
        endRound();
        PrivatePipeWire& daemon = PrivatePipeWire::shared();
        for (const QString& sink : m_sinks) {
            daemon.destroyNode(sink);
            PipeWireWorld::waitForDevice(sink.toStdString(), false);
        }
        ChainFixture::TearDown();
    }

    // What a round made: the mix disengaged and emptied, the program and the tools gone, the
    // graph's cycle free again, and no tap's sink left for the next round to find.
    void endRound()
    {
        if (chain) {
            chain->disengage();
            while (!chain->channels().empty())
                chain->removeChannel(chain->channels().front().id);
        }
        m_player.reset();
        for (auto& tool : m_tools) {
            tool->terminate();
            tool->waitForFinished(3000);
        }
        m_tools.clear();
        PrivatePipeWire& daemon = PrivatePipeWire::shared();
        daemon.forceQuantum(0);
        dispatch::pumpMainUntil([&] {
            const auto nodes = daemon.run("pw-cli", { "ls", "Node" }, 2000);
            return nodes && !nodes->contains("olbrix-tap-");
        });
    }

    // A round of one output: the graph's cycle, the output that plays, and whether it drives.
    struct OutputRound {
        std::string name;
        std::uint32_t quantum = 0;
        bool outputDrives = true;
        QString output;
    };

    // Each graph cycle of `quanta`, with each of `drives` (the output drives the graph, or follows
    // another sink): the round set up, `body` run, the round ended.
    template <typename Body>
    void eachRound(const std::string& prefix, std::initializer_list<std::uint32_t> quanta,
        std::initializer_list<bool> drives, Body body)
    {
        for (const std::uint32_t quantum : quanta) {
            for (const bool outputDrives : drives) {
                OutputRound round { prefix + "quantum " + std::to_string(quantum)
                        + (outputDrives ? ", the output drives" : ", another sink drives"),
                    quantum, outputDrives, outputDrives ? kHigh : kLow };
                SCOPED_TRACE(round.name);
                if (!outputDrives)
                    joinGraph(round.output, kHigh);
                ASSERT_TRUE(forceQuantum(quantum, round.output))
                    << "the graph's cycle stays " << quantumOf(round.output);
                body(round);
                if (::testing::Test::HasFatalFailure())
                    return;
                endRound();
            }
        }
    }

    // Joins `driver` to the graph `sink` plays in (a loopback of the sink's monitor into it).
    void joinGraph(const QString& sink, const QString& driver)
    {
        m_tools.push_back(PrivatePipeWire::shared().launch("pw-loopback",
            { QStringLiteral("--capture-props={ target.object=%1 stream.capture.sink=true }").arg(sink),
                QStringLiteral("--playback-props={ target.object=%1 }").arg(driver) }));
    }

    bool forceQuantum(std::uint32_t frames, const QString& sink)
    {
        return PrivatePipeWire::shared().forceQuantum(frames)
            && dispatch::pumpMainUntil([&] { return quantumOf(sink) == frames; });
    }

    // The program playing clicks into `sink`, its process listed.
    bool play(const QString& sink)
    {
        const QString clicks = m_folder.filePath("clicks.wav");
        return writeClickFile(clicks, 0.5f) && playFile(sink, clicks, QStringLiteral("appClicks"));
    }

    // The program playing a 1 kHz tone at -12 dBFS for `seconds` into `sink`, as node `name`.
    bool playTone(const QString& sink, const QString& name, double seconds)
    {
        const QString tone = m_folder.filePath("tone.wav");
        return writeToneFile(tone, 1000.0, kAppLevel, seconds, 2) && playFile(sink, tone, name);
    }

    bool playFile(const QString& sink, const QString& file, const QString& name)
    {
        m_player = std::make_unique<Player>();
        m_player->program = PrivatePipeWire::shared().launch(
            "pw-play", { "--target", sink, "-P", QStringLiteral("{ node.name=%1 }").arg(name), file });
        const auto pid = std::int32_t(m_player->program->processId());
        return dispatch::pumpMainUntil([&] {
            std::uint32_t size = sizeof m_player->process;
            return hal::getPropertyData(hal::kSystemObject,
                       { hal::kSelectorTranslatePIDToProcess, hal::kScopeGlobal, hal::kElementMain },
                       sizeof pid, &pid, &size, &m_player->process)
                == hal::kNoError
                && m_player->process != 0;
        });
    }

    // A second program, a quiet 200 Hz tone that no click search hears, taken into the mix.
    bool takeSecondProgram(const QString& output)
    {
        const QString file = m_folder.filePath("second.wav");
        if (!writeToneFile(file, 200.0, 0.01, 60.0, 2))
            return false;
        m_tools.push_back(PrivatePipeWire::shared().launch(
            "pw-play", { "--target", output, "-P", QStringLiteral("{ node.name=appSecond }"), file }));
        const auto pid = std::int32_t(m_tools.back()->processId());
        hal::ObjectID process = 0;
        const bool listed = dispatch::pumpMainUntil([&] {
            std::uint32_t size = sizeof process;
            return hal::getPropertyData(hal::kSystemObject,
                       { hal::kSelectorTranslatePIDToProcess, hal::kScopeGlobal, hal::kElementMain },
                       sizeof pid, &pid, &size, &process)
                == hal::kNoError
                && process != 0;
        });
        if (listed)
            chain->addChannel(AppSource { process }, QStringLiteral("Second"));
        return listed;
    }

    struct Road {
        bool firstDrove = false; // the first output drove the graph while it was heard
        std::optional<double> addedFrames; // what the mix adds at the first output
        std::optional<double> secondAfterFirst; // frames the second output hears the clicks later
        double spreadFrames = 0; // the largest less the smallest delay of one click
        std::size_t clicks = 0;
        double reportedMs = 0;
        std::string failure; // why nothing was measured
        bool starved = false; // every take's reference was too short to judge: the machine's doing
    };

    // The mix takes the program and plays it to `outputs` (the first the clock device); what it adds
    // at the first and the figure the window shows.
    Road measure(const QStringList& outputs, std::uint32_t quantum)
    {
        chain->setOutputs(outputs, MasterChainController::mainID);
        chain->setPreferredClock(outputs.front(), MasterChainController::mainID);
        chain->addChannel(AppSource { m_player->process }, QStringLiteral("Clicks"));
        chain->engage();
        EXPECT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
        return hear(outputs, quantum);
    }

    // What the engaged mix adds at the first of `outputs`, and the figure the window shows. Which
    // sink drives is PipeWire's choice: the profiler tells which did. `clickSink`: the tap's sink the
    // clicks play into, where more than one tap is open.
    Road hear(const QStringList& outputs, std::uint32_t quantum, QString clickSink = {})
    {
        Road road;
        const QString tapSink = !chain->isEngaged() ? QString()
            : clickSink.isEmpty()                   ? tapSinkName()
                                                    : clickSink;
        if (tapSink.isEmpty()) {
            road.failure = "no tap's sink: " + chain->statusLine().toStdString();
            return road;
        }
        QStringList ports { tapSink + ":monitor_FL" };
        for (const QString& output : outputs)
            ports << output + ":monitor_FL";
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(500));
        // A take where the clicks are not heard where the mix takes them (the machine starved the
        // program or the daemon) judges nothing: taken again, three takes at most, saying why.
        std::vector<std::vector<float>> heard;
        std::optional<bool> firstDrove;
        for (int take = 1; take <= 3; ++take) {
            DriverWatch watch(m_folder.path());
            heard = listen(m_folder.path(), ports, listenSeconds());
            firstDrove = watch.stop(outputs.front());
            const std::size_t expected = std::size_t(listenSeconds() * kAppRate) / kPeriod;
            const std::size_t clicks = heard.empty() ? 0 : clickOnsets(heard[0], 1.0f).size();
            if (heard.empty() || clicks + 1 >= expected)
                break;
            const std::string why = std::to_string(clicks) + " of " + std::to_string(expected)
                + " clicks heard where the mix takes them: the machine starved the program or the daemon";
            std::cout << "[ retake   ] take " << take << ": " << why << "\n";
            if (take == 3) {
                road.starved = true;
                road.failure = "every take: " + why;
                return road;
            }
        }
        chain->refreshMeters();
        road.reportedMs = chain->latencyMs();
        if (heard.size() < 2) {
            road.failure = "the recorder did not start";
            return road;
        }

        const auto delays = clickDelays(heard[0], heard[1]);
        road.clicks = delays.size();
        if (!delays.empty())
            road.spreadFrames = *std::max_element(delays.begin(), delays.end())
                - *std::min_element(delays.begin(), delays.end());
        road.firstDrove = firstDrove.value_or(false);
        if (!firstDrove)
            road.failure = "the profiler did not tell whether the output drove";
        else if (const auto delay = median(delays))
            road.addedFrames = *delay - (road.firstDrove ? double(quantum) : 0.0);
        else
            road.failure = std::to_string(clickOnsets(heard[0], 1.0f).size())
                + " clicks where the mix takes them, " + std::to_string(clickOnsets(heard[1], 1.0f).size())
                + " at the output";
        if (heard.size() == 3)
            road.secondAfterFirst = medianApart(heard[1], heard[2]);
        return road;
    }

    QTemporaryDir m_folder { memoryFolderTemplate() };
    std::unique_ptr<Player> m_player;
    std::vector<std::unique_ptr<QProcess>> m_tools;
    QStringList m_sinks;
};

inline constexpr double kFrameMs = 1000.0 / kAppRate;

} // namespace olbrix::test
