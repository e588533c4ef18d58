/*
 * Feeds hand-made buffer lists to the I/O block of a tap session and checks what reaches the ring
 * and the statistics. A mock server answers the calls a session makes while it activates, and
 * keeps the I/O block the session registers. The tests then call that block directly on their own
 * thread, so there is no real device and no waiting. The order is script(), build and activate a
 * session, then cycle(); before an activation there is no block to call.
 */
#include "MockServer.h"
#include "audio/AudioRingBuffer.h"
#include "audio/ProcessTapSession.h"

#include <cstring>

using namespace olbrix;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using Session = ProcessTapSession;

namespace {

// Stream IDs count up from kFirstStream, which must stay the highest of the three: the format
// reply takes any object from there on as a stream.
constexpr hal::ObjectID kTap = 10;
constexpr hal::ObjectID kAggregate = 20;
constexpr hal::ObjectID kFirstStream = 30;

// A scripted server whose tap aggregate has input streams of the given channel counts, so the I/O
// block can be fed buffer lists no real aggregate would deliver.
class ProcessTapIO : public ::testing::Test {
protected:
    void SetUp() override { hal::installServer(server); }
    // Sessions are locals of the test body, so they are gone before the server is taken away here.
    void TearDown() override { hal::installServer(nullptr); }

    // Can be called again within a test: a later ON_CALL overrides an earlier one, so the next
    // session to activate sees the new layout.
    void script(std::uint32_t tapChannels, std::vector<std::uint32_t> streamChannels)
    {
        ON_CALL(*server, createProcessTap(_, _))
            .WillByDefault([](const hal::TapDescription&, hal::ObjectID* tap) {
                *tap = kTap;
                return hal::kNoError;
            });
        ON_CALL(*server, createAggregateDevice(_, _))
            .WillByDefault([](const hal::Dictionary&, hal::ObjectID* id) {
                *id = kAggregate;
                return hal::kNoError;
            });
        ON_CALL(*server, getPropertyDataSize(kAggregate, selectorIs(hal::kSelectorStreams), _, _, _))
            .WillByDefault([n = streamChannels.size()](auto, auto&, auto, auto, std::uint32_t* size) {
                *size = std::uint32_t(n * 4);
                return hal::kNoError;
            });
        ON_CALL(*server, getPropertyData(_, _, _, _, _, _))
            .WillByDefault([=](hal::ObjectID object, const hal::PropertyAddress& address, auto, auto,
                               std::uint32_t* size, void* data) {
                if (object == kTap && address.selector == hal::kSelectorTapFormat) {
                    const auto format = hal::floatFormat(48000, tapChannels);
                    std::memcpy(data, &format, sizeof format);
                    return hal::kNoError;
                }
                if (object == kAggregate && address.selector == hal::kSelectorStreams) {
                    // Copies no more IDs than the caller's buffer holds and reports the bytes
                    // really written.
                    const auto n = std::min<std::size_t>(*size / 4, streamChannels.size());
                    for (std::size_t i = 0; i < n; ++i)
                        static_cast<hal::ObjectID*>(data)[i] = kFirstStream + hal::ObjectID(i);
                    *size = std::uint32_t(n * 4);
                    return hal::kNoError;
                }
                if (object >= kFirstStream && address.selector == hal::kSelectorVirtualFormat) {
                    // The ID gives the index: with streams { 1, 2, 2, 2 }, object 32 is index 2
                    // and has two channels.
                    const auto format = hal::floatFormat(48000, streamChannels.at(object - kFirstStream));
                    std::memcpy(data, &format, sizeof format);
                    return hal::kNoError;
                }
                return hal::kUnknownPropertyError;
            });
        ON_CALL(*server, createIOProcIDWithBlock(_, kAggregate, _, _))
            .WillByDefault([this](hal::IOProcID* proc, auto, auto, hal::IOBlock b) {
                // Keeps the block of the session activated last, which is the one cycle() runs.
                // The proc ID is just the address of this member, a non-null token that is not
                // called.
                block = std::move(b);
                *proc = reinterpret_cast<hal::IOProcID>(&block);
                return hal::kNoError;
            });
    }

    // Only the input list is passed; the other arguments are null.
    void cycle(hal::BufferListStorage& input) { block(nullptr, input.list(), nullptr, nullptr, nullptr); }

    // Fills every sample of one buffer with `value`, its first sample with `peak`.
    static void fill(hal::BufferListStorage& input, std::uint32_t buffer, float value, float peak)
    {
        auto& b = input.list()->mBuffers[buffer];
        auto* samples = static_cast<float*>(b.mData);
        std::fill(samples, samples + b.mDataByteSize / 4, value);
        samples[0] = peak;
    }

    std::shared_ptr<NiceMock<MockServer>> server = std::make_shared<NiceMock<MockServer>>();
    std::shared_ptr<AudioRingBuffer> ring = std::make_shared<AudioRingBuffer>(4096, 2);
    hal::IOBlock block;
};

} // namespace

TEST_F(ProcessTapIO, WritesTheSelectedBufferAndReportsPeaksUpToItAndBeyondOnlyWithSound)
{
    script(2, { 1, 2, 2, 2 });
    Session session(Session::TapTarget::process(7), ring, Session::MuteMode::engaged);
    session.activate();
    ASSERT_EQ(session.tapBufferIndex(), 3) << "the last stream with the tap's channel count";

    // Select buffer 1 instead: a mono sub-device stream, then the tap.
    script(2, { 1, 2 });
    Session second(Session::TapTarget::process(7), ring, Session::MuteMode::engaged);
    second.activate();
    ASSERT_EQ(second.tapBufferIndex(), 1);

    // The list has more buffers than the two streams the second session was told of, so there are
    // buffers beyond the selected one.
    hal::BufferListStorage input({ 1, 2, 2, 2 }, 64);
    input.prepare(64);
    fill(input, 1, 0.1f, -0.5f);
    fill(input, 3, 0.0f, 0.2f);
    cycle(input);
    auto stats = second.consumeStats();
    EXPECT_EQ(stats.callbacks, 1u);
    EXPECT_EQ(stats.framesToRing, 64u);
    // Peaks are magnitudes, so -0.5 gives 0.5. Buffer 0 is silent but comes before the selected
    // one and keeps its place; silent buffer 2 is left out, so the third entry belongs to buffer
    // 3.
    EXPECT_EQ(stats.bufferPeaks, (std::vector<float> { 0.0f, 0.5f, 0.2f }));
    EXPECT_EQ(stats.selectedBufferIndex, 1);
    EXPECT_EQ(stats.layoutMisses, 0u);
    EXPECT_EQ(ring->fillLevelFrames(), 64);
}

TEST_F(ProcessTapIO, ABufferOfAnotherWidthIsALayoutMiss)
{
    script(2, { 2 });
    Session session(Session::TapTarget::process(7), ring, Session::MuteMode::engaged);
    session.activate();
    // None of these widths matches the stereo tap, and each cycle is counted as a miss and writes
    // nothing.
    for (std::uint32_t channels : { 1u, 0u, 4u }) {
        hal::BufferListStorage input({ channels }, 32);
        input.prepare(32);
        cycle(input);
    }
    // With no buffers at all the selected index does not exist, which makes the fourth miss.
    hal::BufferListStorage empty({}, 32);
    cycle(empty);
    const auto stats = session.consumeStats();
    EXPECT_EQ(stats.callbacks, 4u);
    EXPECT_EQ(stats.layoutMisses, 4u);
    EXPECT_EQ(stats.framesToRing, 0u);
    EXPECT_EQ(ring->fillLevelFrames(), 0);
}

TEST_F(ProcessTapIO, ABufferWithoutAChannelCountCountsAsMono)
{
    // The ring must be replaced before the session is built, since the session is given it in its
    // constructor.
    ring = std::make_shared<AudioRingBuffer>(4096, 1);
    script(1, { 1 });
    Session session(Session::TapTarget::process(7), ring, Session::MuteMode::bypass);
    session.activate();
    hal::BufferListStorage input({ 1 }, 48);
    input.prepare(48);
    // The buffer still holds 48 mono samples and only its declared width is 0. Read as one channel
    // it matches the mono tap, whereas the stereo tap above counted it as a miss.
    input.list()->mBuffers[0].mNumberChannels = 0;
    cycle(input);
    const auto stats = session.consumeStats();
    EXPECT_EQ(stats.framesToRing, 48u);
    EXPECT_EQ(stats.layoutMisses, 0u);
}

TEST_F(ProcessTapIO, TearsDownInPlanOrder)
{
    script(2, { 2 });
    Session session(Session::TapTarget::process(7), ring, Session::MuteMode::engaged);
    session.activate();
    ::testing::InSequence order;
    // An expectation without a count means exactly one call, so the second invalidate() and the
    // session's destructor must not repeat these. The expectations come after activate(), so they
    // cover the teardown alone.
    EXPECT_CALL(*server, deviceStop(kAggregate, _));
    EXPECT_CALL(*server, destroyIOProcID(kAggregate, _));
    EXPECT_CALL(*server, destroyAggregateDevice(kAggregate));
    EXPECT_CALL(*server, destroyProcessTap(kTap));
    session.invalidate();
    session.invalidate();
}
