// An input source through the mix on the private daemon: a program plays clicks into a virtual
// source, the mix takes the source and plays it to an output. The clicks are heard at the source's
// own port and at the output's monitor in the same cycles; what the mix adds is the delay between
// the two, less the cycle the output's sink holds a buffer when it drives the graph (as for a tap,
// see PipeWireLatencyTest). The source runs on the graph's clock, as every device there does.
#include "MixRoad.h"
#include "audio/MasterChainEngine.h"
#include "audio/RingRateMatcher.h"
#include "audio/RoutingEngine.h"

#include <gtest/gtest.h>
#include <iostream>

namespace olbrix::test {

namespace {

class PipeWireInput : public MixRoadFixture {
protected:
    static inline const QString kSource = QStringLiteral("roadIn");

    void SetUp() override
    {
        MixRoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(PrivatePipeWire::shared().createSource(kSource, QStringLiteral("Road In")));
        m_sinks << kSource; // destroyed with the sinks
        ASSERT_TRUE(PipeWireWorld::waitForDevice(kSource.toStdString()));
    }

    // A program playing clicks into the source: the session manager links players to sinks only,
    // so it is linked by hand.
    bool feed()
    {
        const QString clicks = m_folder.filePath("clicks.wav");
        if (!writeClickFile(clicks, 0.5f))
            return false;
        PrivatePipeWire& daemon = PrivatePipeWire::shared();
        m_tools.push_back(
            daemon.launch("pw-play", { "-P", "{ node.name=roadFeed node.autoconnect=false }", clicks }));
        return dispatch::pumpMainUntil([&] {
            const auto ports = daemon.run("pw-link", { "-o" }, 2000);
            return ports && ports->contains("roadFeed:output_FL");
        }) && daemon.run("pw-link", { "roadFeed:output_FL", kSource + ":input_MONO" });
    }

    // Cycles of Main that found the source's edge ring empty (the output's own lost cycles apart).
    std::uint64_t ringUnderruns() const
    {
        const auto* engine = chain->routing().destinationEngine(MasterChainController::mainID);
        const QString source
            = QStringLiteral("dev.") + QString::number(PipeWireWorld::device(kSource.toStdString()));
        const auto* matcher = engine
            ? engine->matcher(RoutingEngine::edgeInputID(source, MasterChainController::mainID))
            : nullptr;
        return matcher ? matcher->underruns() : ~std::uint64_t(0);
    }
};

} // namespace

// At graph cycles of 64, 256 and 1024 frames, the output driving the graph or following another
// sink: the source is read before the output plays in the same cycle, so the mix adds nothing (a
// late reader on a loaded machine may leave it, or its figure, one cycle off below 1024 frames) and
// the figure says what it adds.
TEST_F(PipeWireInput, AnInputSourceAddsAtMostOneCycleAndTheFigureSaysSo)
{
    eachRound("", { 64u, 256u, 1024u }, { true, false }, [&](const OutputRound& round) {
        const std::uint32_t quantum = round.quantum;
        const QString& output = round.output;
        ASSERT_TRUE(feed());
        chain->setOutputs({ output }, MasterChainController::mainID);
        chain->addChannel(
            InputDeviceSource { PipeWireWorld::device(kSource.toStdString()) }, QStringLiteral("Road In"));
        chain->engage();
        ASSERT_TRUE(chain->isEngaged()) << chain->statusLine().toStdString();
        dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(500));
        chain->refreshMeters();
        const quint64 atEngage = chain->underruns();
        const std::uint64_t ringAtEngage = ringUnderruns();

        // A take where the clicks are not heard at the source's own port (the machine starved the
        // program or the daemon) judges nothing: taken again, three takes at most, saying why.
        std::vector<std::vector<float>> heard;
        std::optional<bool> drove;
        for (int take = 1; take <= 3; ++take) {
            DriverWatch watch(m_folder.path());
            heard = listen(
                m_folder.path(), { kSource + ":capture_MONO", output + ":monitor_FL" }, listenSeconds());
            drove = watch.stop(output);
            const std::size_t expected = std::size_t(listenSeconds() * kAppRate) / kPeriod;
            const std::size_t clicks = heard.empty() ? 0 : clickOnsets(heard[0], 1.0f).size();
            if (heard.empty() || clicks + 1 >= expected)
                break;
            const std::string why = std::to_string(clicks) + " of " + std::to_string(expected)
                + " clicks heard at the source's own port: the machine starved the program or the daemon";
            std::cout << "[ retake   ] take " << take << ": " << why << "\n";
            if (take == 3)
                GTEST_SKIP() << "every take: " << why;
        }
        chain->refreshMeters();
        ASSERT_EQ(heard.size(), 2u) << "the recorder did not start";
        ASSERT_TRUE(drove) << "the profiler did not tell whether the output drove";
        const auto delay = median(clickDelays(heard[0], heard[1]));
        ASSERT_TRUE(delay) << clickOnsets(heard[0], 1.0f).size() << " clicks at the source, "
                           << clickOnsets(heard[1], 1.0f).size() << " at the output";
        const double added = *delay - (*drove ? double(quantum) : 0.0);
        const double figure = chain->latencyMs();
        std::cout << "[ measured ] input source, " << round.name << ": the mix adds " << added * kFrameMs
                  << " ms (" << added << " frames) over the source's own port (the output "
                  << (*drove ? "drove" : "followed") << "); the figure reads " << figure << " ms; "
                  << atEngage << " underruns at engage (" << ringAtEngage << " of the source's ring), "
                  << chain->underruns() << " after " << listenSeconds() << " s (" << ringUnderruns() << "), "
                  << chain->shortReadFrames() << " frames read short\n";
        // At 64 frames (1.3 ms) a loaded machine misses cycles of either stream now and then; they
        // are counted (and printed above). None is counted before the source's first audio.
        if (quantum >= 256) {
            EXPECT_EQ(ringAtEngage, 0u) << "no underrun before the source's first audio";
        }
        EXPECT_NEAR(added, 0.0, lateReaderSlack(quantum));
        EXPECT_NEAR(added, figure / kFrameMs, lateReaderSlack(quantum));
    });
}

} // namespace olbrix::test
