// Breaks of a tone through the mix against the program's own port, at small graph cycles, with the
// output driving the graph or following another sink. Both are recorded in the same cycles; a take
// whose program broke too (a loaded machine's missed cycle) cannot judge the mix and is taken again.
// On a clean take every break at the output must come with a cycle the mix counted in the window's
// underruns: a loaded machine still runs this process's cycles late now and then, but never
// silently. The test holds the data thread itself for a few cycles; the long takes
// (PipeWireBreakTakes) are a benchmark, run by scripts/pipewire-breaks.sh, where the breaks are
// measured against the program's, and against a second program that plays the same tone straight
// into a sink of its own, meanwhile.
#include "MixRoad.h"
#include "support/Lv2Installed.h"

#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <thread>

namespace olbrix::test {

class PipeWireBreaks : public MixRoadFixture {
protected:
    // A sink of its own where a second program plays the same tone, untapped: what a sink of this
    // machine hears of a program without the mix, meanwhile. It takes the output's part: heard in the
    // mix's graph, it follows the driver there; heard apart, it drives a graph of its own, as a
    // driving output does (a driver plays what the graph gave it by its next wake-up, a follower
    // whenever the graph reaches it, so the two break differently on a loaded machine).
    static inline const QString kStraight = QStringLiteral("breakStraight");

    void SetUp() override
    {
        MixRoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(
            PrivatePipeWire::shared().createSink(kStraight, kStraight, "FL FR", "priority.driver=100"));
        m_sinks << kStraight;
        ASSERT_TRUE(PipeWireWorld::waitForDevice(kStraight.toStdString()));
    }

    // A break at the output this close to one at the program's port is the program's: the two are
    // recorded in the same cycles, and the output hears the program in the same cycle or the next.
    static constexpr std::size_t kSameBreak = 1024;

    // When a long take's breaks came, in seconds from its start: a period shows a cause.
    static void printWhen(const char* what, const std::vector<std::size_t>& breaks, std::size_t from)
    {
        std::cout << "[ measured ] " << what << " at (s):";
        for (const std::size_t at : breaks)
            std::cout << ' ' << QString::number(double(at + from) / kAppRate, 'f', 2).toStdString();
        std::cout << '\n';
    }

    // Seconds per take of the benchmark; none outside it.
    static std::optional<double> takeSeconds()
    {
        if (const char* text = std::getenv("OLBRIX_PIPEWIRE_BREAK_SECONDS"))
            if (const double seconds = std::atof(text); seconds > 0)
                return seconds;
        return std::nullopt;
    }

    // The first output port of the program's node, as pw-link lists it.
    static QString programPort(const QString& node)
    {
        QString port;
        dispatch::pumpMainUntil([&] {
            const auto outputs = PrivatePipeWire::shared().run("pw-link", { "-o" }, 2000);
            for (const QByteArray& line : outputs ? outputs->split('\n') : QList<QByteArray>()) {
                if (line.startsWith((node + ":output_").toUtf8())) {
                    port = QString::fromUtf8(line.trimmed());
                    return true;
                }
            }
            return false;
        });
        return port;
    }

    // The program plays a tone into the first of `outputs` (the clock device), the mix takes it
    // (through an LV2 insert when asked) and plays it there; the breaks at the program's own port
    // and at that output over one take, and the underruns counted meanwhile.
    void listenForBreaks(const std::string& round, const QStringList& outputs, bool insert)
    {
        const bool outputDrives = outputs.front() == kHigh;
        const double seconds = takeSeconds().value_or(3.0);
        // A take whose program broke (the machine missed its cycle) cannot tell the mix's breaks
        // from the program's: a short one is taken again, three times at most, the tone still on.
        const int takes = seconds > 10 ? 1 : 3;
        ASSERT_TRUE(playTone(outputs.front(), QStringLiteral("appTone"), takes * (seconds + 3) + 10));
        chain->setOutputs(outputs, MasterChainController::mainID);
        chain->setPreferredClock(outputs.front(), MasterChainController::mainID);
        chain->addChannel(AppSource { m_player->process }, QStringLiteral("Tone"));
        if (insert) {
            chain->addPlugin(Lv2Installed::descriptor(kSwhAmp), MasterChainController::mainID);
            ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain->isBusy(); }));
        }
        chain->engage();
        ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
        const QString program = programPort(QStringLiteral("appTone"));
        ASSERT_FALSE(program.isEmpty());
        ASSERT_FALSE(tapSinkName().isEmpty());
        m_tools.push_back(PrivatePipeWire::shared().launch("pw-play",
            { "--target", kStraight, "-P", "{ node.name=straightTone }", m_folder.filePath("tone.wav") }));
        const QString straightProgram = programPort(QStringLiteral("straightTone"));
        ASSERT_FALSE(straightProgram.isEmpty());
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(500));
        for (int take = 1; take <= takes; ++take) {
            chain->refreshMeters();
            const quint64 underrunsBefore = chain->underruns();
            const QStringList mixPorts { program, outputs.front() + ":monitor_FL" };
            const QStringList straightPorts { straightProgram, kStraight + ":monitor_FL" };
            const auto heard = outputDrives
                ? listenApart(m_folder.path(), { mixPorts, straightPorts }, seconds)
                : listen(m_folder.path(), mixPorts + straightPorts, seconds);
            chain->refreshMeters();
            const quint64 underruns = chain->underruns() - underrunsBefore;
            ASSERT_EQ(heard.size(), 4u);
            const auto skip = std::size_t(0.3 * kAppRate);
            ASSERT_GT(heard[0].size(), skip + std::size_t(kAppRate)) << "the recorder heard too little";
            const auto breaksIn = [&](std::size_t port) {
                return sineDiscontinuities(
                    std::span<const float>(heard[port]).subspan(skip), kAppRate, 1000.0);
            };
            const auto programAt = breaksIn(0);
            const auto outputAt = breaksIn(1);
            const int programBreaks = int(programAt.size());
            const int outputBreaks = int(outputAt.size());
            const auto own = breaksApart(outputAt, programAt, kSameBreak);
            const auto straightAt = breaksIn(3);
            const auto straightOwn = breaksApart(straightAt, breaksIn(2), kSameBreak);
            std::cout << "[ measured ] " << round << ", take " << take << " of " << seconds
                      << " s: " << programBreaks << " breaks at the program's own port, " << outputBreaks
                      << " at the output, " << own.size() << " of them the output's own; " << underruns
                      << " underruns counted; " << straightAt.size() << " breaks at a "
                      << (outputDrives ? "driving" : "following") << " sink a program plays straight into, "
                      << straightOwn.size() << " of them the sink's own\n";
            if (seconds > 10) {
                printWhen("the output's own breaks", own, skip);
                printWhen("the straight sink's own breaks", straightOwn, skip);
            }
            const auto outputHeard = std::span<const float>(heard[1]).subspan(skip);
            EXPECT_GT(rms(outputHeard), 0.1) << "the tone is not heard through the mix";
            if (programBreaks > 0) {
                std::cout << "[ retake   ] the program's own port broke: the machine starved it\n";
                continue;
            }
            // A lost cycle breaks the tone where its gap begins and ends, and where the audio after
            // it is placed again; a break without one is a cycle lost silently.
            EXPECT_LE(outputBreaks, 4 * int(underruns)) << "a break nobody counted";
            return;
        }
        std::cout << "[ measured ] " << round << ": every take's program broke (a loaded machine)\n";
    }
};

// The long takes: minutes of real-time playing each, so a benchmark rather than a test.
class PipeWireBreakTakes : public PipeWireBreaks {
protected:
    void SetUp() override
    {
        if (!takeSeconds())
            GTEST_SKIP() << "a benchmark: scripts/pipewire-breaks.sh runs it";
        PipeWireBreaks::SetUp();
    }
};

TEST_F(PipeWireBreakTakes, OneOutputBreaksOnlyWhereItCountsALostCycle)
{
    eachRound("one output, ", { 256u, 128u }, { false, true },
        [&](const OutputRound& round) { listenForBreaks(round.name, { round.output }, false); });
}

// Main to both sinks, clock on the one that drives, through an LV2 insert.
TEST_F(PipeWireBreakTakes, AnAggregateWithAnInsertBreaksOnlyWhereItCountsALostCycle)
{
    if (!Lv2Installed::any())
        GTEST_SKIP() << "no LV2 plug-in installed";
    const Lv2Installed plugins;
    for (const std::uint32_t quantum : { 256u, 128u }) {
        const std::string round = "aggregate with an LV2 insert, quantum " + std::to_string(quantum);
        SCOPED_TRACE(round);
        ASSERT_TRUE(forceQuantum(quantum, kHigh)) << "the graph's cycle stays " << quantumOf(kHigh);
        listenForBreaks(round, { kHigh, kLow }, true);
        endRound();
    }
}

// The data thread held past a few cycles (as a loaded system leaves it unrun) while the output
// drives: the program's own port goes on undisturbed, the output breaks, and each break comes with
// cycles the mix counted and logged.
TEST_F(PipeWireBreaks, ADataThreadHeldPastItsCyclesIsCountedEveryTime)
{
    constexpr int kHolds = 6;
    ASSERT_TRUE(forceQuantum(256, kHigh)) << "the graph's cycle stays " << quantumOf(kHigh);
    ASSERT_TRUE(playTone(kHigh, QStringLiteral("appTone"), 20));
    chain->setOutputs({ kHigh }, MasterChainController::mainID);
    chain->addChannel(AppSource { m_player->process }, QStringLiteral("Tone"));
    chain->engage();
    ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
    const QString program = programPort(QStringLiteral("appTone"));
    ASSERT_FALSE(program.isEmpty());
    dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(1500));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        chain->refreshMeters();
        const quint64 underrunsBefore = chain->underruns();
        std::thread holder([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            for (int hold = 0; hold < kHolds; ++hold) {
                // Two and a half cycles: the hold ends at another phase of the cycle each time.
                world.server()->holdDataThread(std::chrono::microseconds(13'333 + 1'100 * hold));
                std::this_thread::sleep_for(std::chrono::milliseconds(450));
            }
        });
        const auto heard = listen(m_folder.path(), { program, kHigh + ":monitor_FL" }, 4.5);
        holder.join();
        chain->refreshMeters();
        const quint64 underruns = chain->underruns() - underrunsBefore;
        ASSERT_EQ(heard.size(), 2u);
        const auto skip = std::size_t(0.3 * kAppRate);
        ASSERT_GT(heard[0].size(), skip + std::size_t(kAppRate));
        const int programBreaks
            = countSineDiscontinuities(std::span<const float>(heard[0]).subspan(skip), kAppRate, 1000.0);
        const int outputBreaks
            = countSineDiscontinuities(std::span<const float>(heard[1]).subspan(skip), kAppRate, 1000.0);
        std::cout << "[ measured ] data thread held " << kHolds << " times, take " << attempt << ": "
                  << programBreaks << " breaks at the program's own port, " << outputBreaks
                  << " at the output; " << underruns << " underruns counted\n";
        if (programBreaks > 0) {
            std::cout << "[ retake   ] the program's own port broke " << programBreaks
                      << " times: the machine starved it, so this take cannot judge the mix\n";
            continue;
        }
        EXPECT_GE(outputBreaks, kHolds) << "a hold past its cycles is heard";
        // A hold spans two cycle starts at least; the first cycle is always lost, the next one may
        // still be played in time when the hold began early in its cycle.
        EXPECT_GE(underruns, quint64(kHolds)) << "a hold nobody counted";
        EXPECT_LE(outputBreaks, 4 * int(underruns)) << "a break nobody counted";
        return;
    }
    GTEST_SKIP() << "the program's own port broke in every take: the machine starved it, nothing judged";
}

} // namespace olbrix::test
