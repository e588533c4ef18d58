// The frames the mix adds over the program's own sound, as a table: at graph cycles of 64, 128, 256
// and 1024 frames, for one output and for a two-output aggregate, with the output (the aggregate's
// clock device) driving the graph or following another sink; on a fresh engage, and 5 s after each
// disturbance a user's machine brings (the graph's cycle changed while engaged, a second program
// taken while engaged, the data thread held past a few cycles). A benchmark: minutes of real-time
// playing, run by scripts/pipewire-latency.sh.
#include "MixRoad.h"
#include "audio/MasterChainEngine.h"
#include "audio/RoutingEngine.h"

#include <gtest/gtest.h>
#include <iostream>
#include <thread>

namespace olbrix::test {

namespace {

enum class Disturbance { quantumChange, secondTap, lateCycles };

const char* nameOf(Disturbance disturbance)
{
    switch (disturbance) {
    case Disturbance::quantumChange:
        return "5 s after a quantum change";
    case Disturbance::secondTap:
        return "5 s after a second tap";
    case Disturbance::lateCycles:
        return "5 s after late cycles";
    }
    return "";
}

} // namespace

class PipeWireAddedFrames : public MixRoadFixture {
protected:
    void SetUp() override
    {
        if (!std::getenv("OLBRIX_PIPEWIRE_ADDED_TABLE"))
            GTEST_SKIP() << "a benchmark: scripts/pipewire-latency.sh runs it";
        MixRoadFixture::SetUp();
    }

    // Every quantum, every disturbance, each on an engage of its own: `outputs` (the first the
    // clock device), `driver` the sink that drives the graph.
    void table(const std::string& layout, const QStringList& outputs, const QString& driver)
    {
        for (const std::uint32_t quantum : quanta()) {
            for (const Disturbance disturbance :
                { Disturbance::quantumChange, Disturbance::secondTap, Disturbance::lateCycles }) {
                const std::string name = layout + ", quantum " + std::to_string(quantum);
                SCOPED_TRACE(name + ", " + nameOf(disturbance));
                if (driver != outputs.front())
                    joinGraph(outputs.front(), driver);
                ASSERT_TRUE(forceQuantum(quantum, outputs.front()))
                    << "the graph's cycle stays " << quantumOf(outputs.front());
                ASSERT_TRUE(play(outputs.front()));
                const Road fresh = measure(outputs, quantum);
                print(name, "fresh engage", fresh, held());
                const QString clickSink = tapSinkName();
                disturb(disturbance, quantum, outputs.front());
                dispatch::pumpMainUntil([] { return false; }, std::chrono::seconds(5));
                const Road road = hear(outputs, quantum, clickSink);
                print(name, nameOf(disturbance), road, held());
                endRound();
            }
        }
    }

    void disturb(Disturbance disturbance, std::uint32_t quantum, const QString& output)
    {
        switch (disturbance) {
        case Disturbance::quantumChange: {
            const std::uint32_t other = quantum == 1024 ? 256 : 1024;
            EXPECT_TRUE(forceQuantum(other, output));
            dispatch::pumpMainUntil([] { return false; }, std::chrono::seconds(1));
            EXPECT_TRUE(forceQuantum(quantum, output));
            break;
        }
        case Disturbance::secondTap:
            EXPECT_TRUE(takeSecondProgram(output));
            break;
        case Disturbance::lateCycles:
            // Two and a half cycles, three times.
            for (int hold = 0; hold < 3; ++hold) {
                world.server()->holdDataThread(
                    std::chrono::microseconds(std::int64_t(quantum) * 52'083 / 1000));
                dispatch::pumpMainUntil([] { return false; }, std::chrono::milliseconds(300));
            }
            break;
        }
    }

    // What each input of Main's ring holds now ("-": its audio not placed).
    std::string held() const
    {
        const MasterChainEngine* engine = chain->routing().destinationEngine(MasterChainController::mainID);
        if (!engine)
            return "no engine";
        std::string text;
        for (const std::string& id : engine->inputIDs()) {
            const RingRateMatcher* matcher = engine->matcher(id);
            if (!matcher)
                continue;
            text += (text.empty() ? "" : ", ")
                + (matcher->isPlaying() ? std::to_string(matcher->targetFrames()) : std::string("-"))
                + " (placed " + std::to_string(matcher->placements()) + ", returned "
                + std::to_string(matcher->returns()) + ", skipped " + std::to_string(matcher->skips()) + ")";
        }
        return text;
    }

    // Every quantum, or those OLBRIX_PIPEWIRE_ADDED_QUANTA lists ("64,128").
    static std::vector<std::uint32_t> quanta()
    {
        std::vector<std::uint32_t> chosen;
        if (const char* text = std::getenv("OLBRIX_PIPEWIRE_ADDED_QUANTA"))
            for (const QString& item : QString::fromUtf8(text).split(u',', Qt::SkipEmptyParts))
                if (const std::uint32_t quantum = item.toUInt())
                    chosen.push_back(quantum);
        return chosen.empty() ? std::vector<std::uint32_t> { 64, 128, 256, 1024 } : chosen;
    }

    static void print(const std::string& name, const char* when, const Road& road, const std::string& held)
    {
        std::cout << "[ table ] " << name << " | " << when << " | ";
        if (road.addedFrames)
            std::cout << *road.addedFrames << " added";
        else
            std::cout << "not measured (" << road.failure << ")";
        std::cout << " | figure " << std::llround(road.reportedMs / kFrameMs) << " | the clock device "
                  << (road.firstDrove ? "drove" : "followed") << " | held " << held << "\n";
    }
};

TEST_F(PipeWireAddedFrames, OneOutputDriving)
{
    table("one output, driving", { kHigh }, kHigh);
}

TEST_F(PipeWireAddedFrames, OneOutputFollowing)
{
    table("one output, following", { kLow }, kHigh);
}

TEST_F(PipeWireAddedFrames, AnAggregateWhoseClockDeviceDrives)
{
    table("aggregate, clock device driving", { kHigh, kLow }, kHigh);
}

TEST_F(PipeWireAddedFrames, AnAggregateWhoseOtherOutputDrives)
{
    table("aggregate, other output driving", { kLow, kHigh }, kHigh);
}

} // namespace olbrix::test
