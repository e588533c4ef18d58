/*
 * Drives a RoutingEngine through gtest cases that connect sources to destinations by string ID and
 * check what arrives. Audio enters through a source's splitter, passes into one ring per edge, and
 * leaves when the destination's engine is rendered offline, so results depend on how many frames
 * were written and rendered, not on timing. An edge shows up in the destination engine as an input
 * named "source->destination", which is how the tests look up gains and list connections. Offline
 * rendering has to be started on an engine before a test asks it for audio.
 */
#include "audio/RoutingEngine.h"

#include <gtest/gtest.h>
#include <vector>

using namespace olbrix;

namespace {

// The count is in frames, so the buffer holds twice as many floats for two channels. With one
// constant value throughout, a level check needs no knowledge of the sample layout.
void write(SignalSplitter& splitter, std::int64_t frames, float value)
{
    std::vector<float> block(std::size_t(frames) * 2, value);
    splitter.write(block.data(), frames);
}

// Renders 256 frames and returns the first sample of channel 0, which suits checks for silence
// where no settling is needed.
float firstSample(MasterChainEngine& engine)
{
    return engine.renderOffline(256)->floatChannelData()[0][0];
}

// An edge is read through its rate matcher, which starts the audio once the ring holds its target
// and fades it in past its resampler's filter: a sample of the render after the first.
float settledSample(MasterChainEngine& engine)
{
    // The first render is thrown away because it covers the start and fade-in. The sample returned
    // below is then 256 + 200 = 456 frames into the audio.
    engine.renderOffline(256);
    return engine.renderOffline(256)->floatChannelData()[0][200];
}

// gtest builds a new fixture object for each test, so IDs, edges and underrun counts never carry
// over from one test to the next.
class Routing : public ::testing::Test {
protected:
    RoutingEngine routing { 48000.0, 2, 4096 };
};

} // namespace

TEST_F(Routing, SourcesAndDestinationsAreMadeOnceAndFoundByID)
{
    auto splitter = routing.addSource(QStringLiteral("sys"));
    // Adding a known ID must hand back the existing splitter, since a second one would cut off
    // whoever already writes to the first.
    EXPECT_EQ(routing.addSource(QStringLiteral("sys")), splitter);
    EXPECT_EQ(routing.sink(QStringLiteral("sys")), splitter);
    EXPECT_EQ(routing.sink(QStringLiteral("app.7")), nullptr);
    auto& main = routing.addDestination(QStringLiteral("main"));
    EXPECT_EQ(&routing.addDestination(QStringLiteral("main")), &main);
    EXPECT_EQ(routing.destinationEngine(QStringLiteral("main")), &main.engine());
    EXPECT_EQ(routing.destination(QStringLiteral("send.1")), nullptr);
    EXPECT_EQ(routing.destinationEngine(QStringLiteral("send.1")), nullptr);
}

TEST_F(Routing, AnEdgeIsOneRingFromTheSplitterIntoANamedEngineInput)
{
    auto splitter = routing.addSource(QStringLiteral("sys"));
    auto& main = routing.addDestination(QStringLiteral("main"));
    // The gain is set before any edge exists, so the check below shows that connecting applies a
    // gain stored earlier.
    routing.setSourceGain(QStringLiteral("sys"), 0.5f);
    routing.connect(QStringLiteral("sys"), QStringLiteral("main"));
    EXPECT_TRUE(routing.isConnected(QStringLiteral("sys"), QStringLiteral("main")));
    EXPECT_EQ(main.engine().inputIDs(), (std::vector<std::string> { "sys->main" }));
    EXPECT_FLOAT_EQ(main.engine().gain("sys->main"), 0.5f);
    EXPECT_EQ(splitter->destinationCount(), 1);

    main.engine().startOffline(256);
    // Writes 4 * 512 = 2048 frames while settledSample() renders only 512, leaving plenty in the
    // ring for the rate matcher to start and keep going.
    for (int block = 0; block < 4; ++block)
        write(*splitter, 512, 0.4f);
    // 0.4 written at a gain of 0.5 gives 0.2. The tolerance allows for the resampler.
    EXPECT_NEAR(settledSample(main.engine()), 0.2f, 1e-3f);

    routing.disconnect(QStringLiteral("sys"), QStringLiteral("main"));
    EXPECT_FALSE(routing.isConnected(QStringLiteral("sys"), QStringLiteral("main")));
    EXPECT_TRUE(main.engine().inputIDs().empty());
    EXPECT_EQ(splitter->destinationCount(), 0);
    // With its only input gone the engine renders exact silence, so this compares without a
    // tolerance.
    EXPECT_EQ(firstSample(main.engine()), 0.0f);
}

TEST_F(Routing, EdgesToOrFromNothingAndRepeatedEdgesChangeNothing)
{
    auto splitter = routing.addSource(QStringLiteral("sys"));
    auto& main = routing.addDestination(QStringLiteral("main"));
    routing.connect(QStringLiteral("ghost"), QStringLiteral("main"));
    routing.connect(QStringLiteral("sys"), QStringLiteral("ghost"));
    EXPECT_TRUE(main.engine().inputIDs().empty());
    EXPECT_EQ(splitter->destinationCount(), 0);
    EXPECT_FALSE(routing.isConnected(QStringLiteral("ghost"), QStringLiteral("main")));

    routing.connect(QStringLiteral("sys"), QStringLiteral("main"));
    // The edge has already made an input of this name; the call fetches it for the comparison at
    // the end of the test.
    auto first = main.engine().addInput("sys->main", 1.0f);
    routing.connect(QStringLiteral("sys"), QStringLiteral("main"));
    EXPECT_EQ(main.engine().inputIDs().size(), 1u);
    routing.disconnect(QStringLiteral("sys"), QStringLiteral("main"));
    routing.connect(QStringLiteral("sys"), QStringLiteral("main"));
    EXPECT_NE(main.engine().addInput("sys->main", 1.0f), first); // a new ring and input
}

TEST_F(Routing, ASourceGainReachesEveryEdgeAndLaterEdges)
{
    routing.addSource(QStringLiteral("app.1"));
    auto& main = routing.addDestination(QStringLiteral("main"));
    auto& send = routing.addDestination(QStringLiteral("send.1"));
    routing.connect(QStringLiteral("app.1"), QStringLiteral("main"));
    routing.connect(QStringLiteral("app.1"), QStringLiteral("send.1"));
    // Set after two connections, this must update both live inputs. The edge to send.2, made
    // later, has to pick up the same 1.5.
    routing.setSourceGain(QStringLiteral("app.1"), 1.5f);
    EXPECT_FLOAT_EQ(main.engine().gain("app.1->main"), 1.5f);
    EXPECT_FLOAT_EQ(send.engine().gain("app.1->send.1"), 1.5f);
    routing.addDestination(QStringLiteral("send.2"));
    routing.connect(QStringLiteral("app.1"), QStringLiteral("send.2"));
    EXPECT_FLOAT_EQ(routing.destinationEngine(QStringLiteral("send.2"))->gain("app.1->send.2"), 1.5f);
}

TEST_F(Routing, RemovingASourceOrDestinationTakesItsEdgesAlong)
{
    // Both splitters are kept because they are queried after the removals; dev must stay usable
    // once its source has left the routing.
    auto sys = routing.addSource(QStringLiteral("sys"));
    auto dev = routing.addSource(QStringLiteral("dev.3"));
    auto& main = routing.addDestination(QStringLiteral("main"));
    routing.addDestination(QStringLiteral("send.1"));
    // Makes all four edges. Removing dev.3 leaves two, and removing send.1 then leaves just
    // sys->main.
    for (auto source : { QStringLiteral("sys"), QStringLiteral("dev.3") })
        for (auto destination : { QStringLiteral("main"), QStringLiteral("send.1") })
            routing.connect(source, destination);
    routing.removeSource(QStringLiteral("dev.3"));
    EXPECT_EQ(dev->destinationCount(), 0);
    EXPECT_EQ(main.engine().inputIDs(), (std::vector<std::string> { "sys->main" }));
    EXPECT_FALSE(routing.isConnected(QStringLiteral("dev.3"), QStringLiteral("main")));

    routing.removeDestination(QStringLiteral("send.1"));
    EXPECT_EQ(routing.destination(QStringLiteral("send.1")), nullptr);
    EXPECT_EQ(sys->destinationCount(), 1);
    EXPECT_FALSE(routing.isConnected(QStringLiteral("sys"), QStringLiteral("send.1")));
}

TEST_F(Routing, UnderrunsAreSummedOverEveryDestinationAndReset)
{
    routing.addSource(QStringLiteral("sys"));
    auto& main = routing.addDestination(QStringLiteral("main"));
    auto& send = routing.addDestination(QStringLiteral("send.1"));
    routing.connect(QStringLiteral("sys"), QStringLiteral("main"));
    routing.connect(QStringLiteral("sys"), QStringLiteral("send.1"));
    main.engine().startOffline(512);
    send.engine().startOffline(512);
    // Only main renders here, with nothing written yet, so this empty cycle must not count.
    main.engine().renderOffline(256);
    EXPECT_EQ(routing.underrunCount(), 0u) << "nothing counted before the source's first block";
    // Audio that runs out: from then on every cycle of each destination that finds none counts.
    const std::vector<float> block(2 * 64, 0.0f);
    // Each destination's ring is offered 16 * 64 = 1024 frames. The samples are zero, which shows
    // that underruns depend on missing frames and not on silence.
    for (int i = 0; i < 16; ++i)
        routing.sink(QStringLiteral("sys"))->write(block.data(), 64);
    // 8 * 256 = 2048 frames are asked of each destination, twice what was written, so both have
    // run dry before the reset.
    for (int i = 0; i < 8; ++i) {
        main.engine().renderOffline(256);
        send.engine().renderOffline(256);
    }
    routing.resetUnderrunCount();
    main.engine().renderOffline(256);
    send.engine().renderOffline(256);
    send.engine().renderOffline(256);
    // One empty cycle on main plus two on send.1 make 3.
    EXPECT_EQ(routing.underrunCount(), 3u);
    routing.resetUnderrunCount();
    EXPECT_EQ(routing.underrunCount(), 0u);
    send.engine().renderOffline(256);
    // The cycle just rendered added an underrun to send.1 alone. Its count leaves with the
    // destination, so the sum returns to 0.
    routing.removeDestination(QStringLiteral("send.1"));
    EXPECT_EQ(routing.underrunCount(), 0u);
}

TEST_F(Routing, ADestinationWithoutOutputsIsNotStarted)
{
    routing.addDestination(QStringLiteral("main"));
    routing.startDestination(QStringLiteral("main"), QStringLiteral("speakers"));
    // An unknown ID must be ignored, and the call must not create or start anything for it.
    routing.startDestination(QStringLiteral("absent"), std::nullopt);
    EXPECT_FALSE(routing.destinationEngine(QStringLiteral("main"))->isRunning());
}
