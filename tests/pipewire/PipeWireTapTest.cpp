/*
 * Measures what process taps capture and what they take away from a sink. The fixture starts a
 * server and two players, at 1000 Hz and 440 Hz, so the level at each frequency tells which
 * program is heard where. A TapReader creates the tap, puts it into a private aggregate device and
 * collects its input through an I/O block, while recordMonitor records the sink over the same
 * stretch. Streams move asynchronously, so measurements come after a settling pause. The last test
 * does without the fixture because it must prepare the daemon before the world starts.
 */
#include "AppSound.h"
#include "platform/hal/AggregateDescription.h"
#include "platform/hal/Hal.h"
#include "platform/hal/TapDescription.h"
#include "support/PipeWireWorld.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <numbers>

namespace {

using namespace olbrix::test;

// A tap and the tap-only private aggregate that reads it, as a capture session makes them.
class TapReader {
public:
    // Only the tap is made here; nothing reads it until startReading(). That gap lets a test see
    // how mutedWhenTapped behaves with no reader. The description is kept because startReading()
    // needs its uuid.
    explicit TapReader(hal::TapDescription description)
    {
        m_description = std::move(description);
        EXPECT_EQ(hal::createProcessTap(m_description, &m_tap), hal::kNoError);
    }
    // Takes things down from the reading end: the I/O procedure, then the aggregate it runs on,
    // then the tap the aggregate lists. Handles that are still null or 0 are skipped, so this also
    // works for a tap that was not read or was already destroyed by the test.
    ~TapReader()
    {
        stopReading();
        if (m_aggregate) {
            EXPECT_EQ(hal::destroyAggregateDevice(m_aggregate), hal::kNoError);
        }
        destroy();
    }
    // Builds the chain in the order its parts depend on each other: aggregate, procedure, start.
    // An ASSERT that fails here returns from this method only, so the calling test carries on and
    // fails at its level checks too.
    void startReading()
    {
        namespace key = hal::aggregate_key;
        hal::Dictionary tap;
        // The aggregate finds the tap by this uuid, not by the object ID in m_tap.
        tap[key::uid] = m_description.uuid;
        tap[key::driftCompensation] = true;
        hal::Dictionary aggregate;
        aggregate[key::name] = "Tap reader";
        // A new uid for each aggregate keeps readers made one after another, as in the mute cases,
        // from sharing an identity.
        aggregate[key::uid] = hal::newUUIDString();
        aggregate[key::isPrivate] = true;
        aggregate[key::taps] = hal::PropertyArray { tap };
        ASSERT_EQ(hal::createAggregateDevice(aggregate, &m_aggregate), hal::kNoError);
        // The block holds its own share of the capture instead of this, so the memory it writes to
        // lives as long as the block does.
        auto captured = m_captured;
        ASSERT_EQ(hal::createIOProcIDWithBlock(&m_proc, m_aggregate, dispatch::Queue("test.tap"),
                      [captured](const hal::AudioTimeStamp*, const hal::AudioBufferList* input,
                          const hal::AudioTimeStamp*, hal::AudioBufferList*,
                          const hal::AudioTimeStamp*) { captured->read(input); }),
            hal::kNoError);
        ASSERT_EQ(hal::deviceStart(m_aggregate, m_proc), hal::kNoError);
    }
    // Can be called twice: a test may stop early and the destructor calls it again, which the
    // cleared m_proc turns into a no-op. The aggregate stays until the destructor.
    void stopReading()
    {
        if (!m_proc)
            return;
        EXPECT_EQ(hal::deviceStop(m_aggregate, m_proc), hal::kNoError);
        EXPECT_EQ(hal::destroyIOProcID(m_aggregate, m_proc), hal::kNoError);
        m_proc = nullptr;
    }
    // Setting the ID to 0 keeps the destructor from destroying the same tap a second time.
    void destroy()
    {
        if (m_tap) {
            EXPECT_EQ(hal::destroyProcessTap(m_tap), hal::kNoError);
        }
        m_tap = 0;
    }
    /// What the tap delivered over the next `seconds`.
    ToneLevels listen(double seconds) { return levelsOf(record(seconds)); }
    /// What the tap delivered while a sink's monitor was recorded for `seconds`, and that recording.
    std::pair<ToneLevels, ToneLevels> listenWithSink(const QString& sink, double seconds)
    {
        const auto [tapped, atSink] = recordWithSink(sink, seconds);
        return { levelsOf(tapped), levelsOf(atSink) };
    }
    // A take of the tap spoilt by a missed cycle is taken again (twice at most), as the sink's are.
    std::pair<std::vector<float>, std::vector<float>> recordWithSink(const QString& sink, double seconds)
    {
        // Only the tap's side decides on a retake. After a third spoilt take the loop ends and
        // that take is returned as it is, so the caller's level checks judge it.
        std::pair<std::vector<float>, std::vector<float>> heard;
        for (int take = 1; take <= 3; ++take) {
            // A fresh mark for each take leaves the samples of a spoilt one out of the next.
            const std::size_t mark = m_captured->mark();
            heard.second = recordMonitor(sink, seconds);
            const auto tapped = m_captured->heardSince(mark);
            heard.first.assign(tapped.begin(), tapped.end());
            if (!droppedOut(heard.first))
                break;
        }
        return heard;
    }
    std::vector<float> record(double seconds)
    {
        std::vector<float> heard;
        for (int take = 1; take <= 3; ++take) {
            const std::size_t mark = m_captured->mark();
            // The I/O block fills the capture while this thread sleeps; 1.5 s becomes 1500 ms.
            QThread::msleep(int(seconds * 1000));
            const auto tapped = m_captured->heardSince(mark);
            heard.assign(tapped.begin(), tapped.end());
            if (!droppedOut(heard))
                break;
        }
        return heard;
    }
    hal::ObjectID tap() const { return m_tap; }

private:
    hal::TapDescription m_description;
    hal::ObjectID m_tap = 0;
    hal::ObjectID m_aggregate = 0;
    hal::IOProcID m_proc = nullptr;
    std::shared_ptr<InputCapture> m_captured = std::make_shared<InputCapture>();
};

// The session manager moves streams asynchronously.
void settle()
{
    // A measurement begun too early would still find a stream at its old sink and report the wrong
    // levels.
    QThread::msleep(1200);
}

void print(const char* what, const ToneLevels& levels)
{
    std::cout << "[ measured ] " << what << ": 1 kHz " << levels.a << " dBFS, 440 Hz " << levels.b
              << " dBFS over " << levels.frames << " frames\n";
}

// As an amplitude this is about 0.00025 against the players' 0.25, a factor of 1000. A tone that
// should be absent must stay below it.
constexpr double kTapGone = -72.0; // 60 dB below -12 dBFS

class PipeWireTap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server is checked before the players are made, as they play through it.
        ASSERT_NE(m_world.server(), nullptr) << m_world.error();
        m_a = std::make_unique<TonePlayer>("appA", 1000.0);
        m_b = std::make_unique<TonePlayer>("appB", 440.0);
        m_processA = m_a->process();
        m_processB = m_b->process();
        ASSERT_NE(m_processA, 0u);
        ASSERT_NE(m_processB, 0u);
        settle();
    }
    hal::TapDescription tapOfA(hal::TapMuteBehavior mute) const
    {
        auto description = hal::TapDescription::stereoMixdownOfProcesses({ m_processA });
        description.muteBehavior = mute;
        return description;
    }

    // Declared first and so destroyed last: both players are gone before the world is.
    PipeWireWorld m_world;
    std::unique_ptr<TonePlayer> m_a;
    std::unique_ptr<TonePlayer> m_b;
    hal::ObjectID m_processA = 0;
    hal::ObjectID m_processB = 0;
};

// The two recordings must mirror each other: A only in the tap, B only at the sink. Checking B on
// both sides shows that the tap neither picks up nor silences a program it was not given.
TEST_F(PipeWireTap, AMutedTapHoldsItsProgramAloneWhichLeavesItsSinkUntilTheTapGoes)
{
    TapReader reader(tapOfA(hal::TapMuteBehavior::muted));
    reader.startReading();
    settle();
    const auto [tapped, atSink] = reader.listenWithSink("sinkA", 2.0);
    print("tap", tapped);
    print("sinkA while tapped", atSink);
    EXPECT_NEAR(tapped.a, -12.0, 0.5);
    EXPECT_LT(tapped.b, kTapGone);
    EXPECT_LT(atSink.a, kTapGone);
    EXPECT_NEAR(atSink.b, -12.0, 0.5);

    // The aggregate still exists at this point; removing the procedure and the tap must be enough
    // to bring A back to sinkA.
    reader.stopReading();
    reader.destroy();
    settle();
    const ToneLevels after = levelsOf(recordMonitor("sinkA", 2.0));
    print("sinkA after the tap", after);
    EXPECT_NEAR(after.a, -12.0, 0.5);
    EXPECT_NEAR(after.b, -12.0, 0.5);
}

// Whether A is still heard at its sink, by mute behaviour and whether something reads the tap.
TEST_F(PipeWireTap, EachMuteBehaviourKeepsOrTakesTheProgramAtItsSink)
{
    struct Case {
        hal::TapMuteBehavior mute;
        bool reading;
        bool heardAtSink;
    };
    // The two mutedWhenTapped rows differ only in whether the tap is read, so they show that
    // reading is what takes A from the sink.
    const Case cases[] = {
        { hal::TapMuteBehavior::unmuted, true, true },
        { hal::TapMuteBehavior::mutedWhenTapped, false, true },
        { hal::TapMuteBehavior::mutedWhenTapped, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mute " << int(c.mute) << ", reading " << c.reading);
        // Made anew for each case. The previous reader's destructor has then released A, and the
        // pause below also covers its move back.
        TapReader reader(tapOfA(c.mute));
        if (c.reading)
            reader.startReading();
        settle();
        const auto [tapped, atSink] = reader.listenWithSink("sinkA", 2.0);
        print("sinkA", atSink);
        if (c.heardAtSink)
            EXPECT_NEAR(atSink.a, -12.0, 0.5);
        else
            EXPECT_LT(atSink.a, kTapGone);
        EXPECT_NEAR(atSink.b, -12.0, 0.5);
        // Without a reader no samples reach the capture, so the tap's levels mean something only
        // in the reading cases.
        if (c.reading) {
            EXPECT_NEAR(tapped.a, -12.0, 0.5);
            EXPECT_LT(tapped.b, kTapGone);
        }
    }
}

// A tone this process plays through an I/O procedure on a sink, as the mix's output does.
class OwnTone {
public:
    OwnTone(hal::ObjectID sink, double frequency)
        : m_sink(sink)
    {
        // Shared because a lambda that is not mutable cannot change its own copies, but can change
        // what a pointer refers to. The phase carries over from block to block, which keeps the
        // sine free of jumps.
        auto phase = std::make_shared<double>(0.0);
        EXPECT_EQ(
            hal::createIOProcIDWithBlock(&m_proc, sink, dispatch::Queue("test.own"),
                [phase, frequency](const hal::AudioTimeStamp*, const hal::AudioBufferList*,
                    const hal::AudioTimeStamp*, hal::AudioBufferList* output, const hal::AudioTimeStamp*) {
                    hal::AudioBuffer& buffer = output->mBuffers[0];
                    const std::uint32_t channels = buffer.mNumberChannels;
                    // Samples are interleaved floats: 4096 bytes in 2 channels make 4096 / (2 * 4)
                    // = 512 frames.
                    const std::uint32_t frames = buffer.mDataByteSize / (channels * sizeof(float));
                    auto* samples = static_cast<float*>(buffer.mData);
                    for (std::uint32_t i = 0; i < frames; ++i) {
                        const auto value = float(kAppLevel * std::sin(*phase));
                        *phase = std::fmod(
                            *phase + 2.0 * std::numbers::pi * frequency / kAppRate, 2.0 * std::numbers::pi);
                        for (std::uint32_t c = 0; c < channels; ++c)
                            samples[i * channels + c] = value;
                    }
                }),
            hal::kNoError);
        EXPECT_EQ(hal::deviceStart(sink, m_proc), hal::kNoError);
    }
    ~OwnTone()
    {
        hal::deviceStop(m_sink, m_proc);
        hal::destroyIOProcID(m_sink, m_proc);
    }

private:
    hal::ObjectID m_sink;
    hal::IOProcID m_proc = nullptr;
};

// The exclusion list is empty, yet this process's 2000 Hz tone must be missing from the tap. The
// program at 660 Hz starts after reading has begun, which shows that the tap's members are not
// fixed at creation. Raw recordings are used because ToneLevels carries only the 1 kHz and 440 Hz
// levels.
TEST_F(PipeWireTap, TheSystemMixTapTakesEveryProgramEvenLaterOnesButNeverThisOne)
{
    const hal::ObjectID sinkA = PipeWireWorld::device("sinkA");
    OwnTone own(sinkA, 2000.0);
    auto description = hal::TapDescription::stereoGlobalTapButExcludeProcesses({});
    description.muteBehavior = hal::TapMuteBehavior::mutedWhenTapped;
    TapReader reader(description);
    reader.startReading();
    TonePlayer c("appC", 660.0);
    ASSERT_NE(c.process(), 0u);
    settle();
    const auto [tapped, atSink] = reader.recordWithSink("sinkA", 2.0);
    std::cout << "[ measured ] system-mix tap: A " << levelAt(tapped, 1000.0) << ", B "
              << levelAt(tapped, 440.0) << ", C " << levelAt(tapped, 660.0) << ", own "
              << levelAt(tapped, 2000.0) << " dBFS\n";
    EXPECT_NEAR(levelAt(tapped, 1000.0), -12.0, 0.5);
    EXPECT_NEAR(levelAt(tapped, 440.0), -12.0, 0.5);
    EXPECT_NEAR(levelAt(tapped, 660.0), -12.0, 0.5);
    EXPECT_LT(levelAt(tapped, 2000.0), kTapGone);
    // Every program is taken from the sink; this one's own sound stays there.
    EXPECT_LT(levelAt(atSink, 1000.0), kTapGone);
    EXPECT_LT(levelAt(atSink, 660.0), kTapGone);
    EXPECT_NEAR(levelAt(atSink, 2000.0), -12.0, 0.5);
}

TEST_F(PipeWireTap, ANewDefaultSinkDoesNotPullATappedProgramBack)
{
    TapReader reader(tapOfA(hal::TapMuteBehavior::mutedWhenTapped));
    reader.startReading();
    settle();
    hal::ObjectID sinkB = PipeWireWorld::device("sinkB");
    hal::ObjectID sinkA = PipeWireWorld::device("sinkA");
    const hal::PropertyAddress defaultOutput { hal::kSelectorDefaultOutputDevice, hal::kScopeGlobal,
        hal::kElementMain };
    ASSERT_EQ(hal::setPropertyData(hal::kSystemObject, defaultOutput, 0, nullptr, sizeof sinkB, &sinkB),
        hal::kNoError);
    settle();
    const auto [tapped, atB] = reader.listenWithSink("sinkB", 1.5);
    // The default goes back to sinkA before the checks, so a failed expectation does not leave
    // sinkB as the default.
    hal::setPropertyData(hal::kSystemObject, defaultOutput, 0, nullptr, sizeof sinkA, &sinkA);
    print("tap after the default changed", tapped);
    print("sinkB", atB);
    EXPECT_NEAR(tapped.a, -12.0, 0.5);
    EXPECT_LT(atB.a, kTapGone);
}

TEST_F(PipeWireTap, AProgramThatQuitsWhileTappedLeavesTheRestPlaying)
{
    auto description = hal::TapDescription::stereoMixdownOfProcesses({ m_processA, m_processB });
    description.muteBehavior = hal::TapMuteBehavior::mutedWhenTapped;
    TapReader reader(description);
    reader.startReading();
    // Both streams need time to reach the tap first, or A would quit without having been tapped.
    settle();
    m_a->quit();
    settle();
    const ToneLevels tapped = reader.listen(1.5);
    print("tap after A quit", tapped);
    EXPECT_LT(tapped.a, kTapGone);
    EXPECT_NEAR(tapped.b, -12.0, 0.5);
    // Its process is gone from the list.
    EXPECT_FALSE(
        hal::hasProperty(m_processA, { hal::kSelectorProcessPID, hal::kScopeGlobal, hal::kElementMain }));
}

// What a run that ended without cleaning up leaves: its private sink, and a program pointed at it.
TEST(PipeWireTapLeftovers, TheNextStartRemovesAnEarlierRunsSinkAndPutsItsProgramBack)
{
    // A plain TEST, since the fixture would start the world in SetUp, before the leftovers exist.
    // Here the daemon is used directly and the world comes later.
    PrivatePipeWire& daemon = PrivatePipeWire::shared();
    TonePlayer a("appA", 1000.0);
    ASSERT_TRUE(daemon.run("pw-cli",
        { "create-node", "adapter",
            "{ factory.name=support.null-audio-sink node.name=olbrix-tap-left-behind media.class=Audio/Sink "
            "object.linger=true audio.position=[FL FR] }" }));
    // Waits for both nodes and keeps A's ID from the same poll. The optional is tested for
    // presence, so an ID of 0 would count as found.
    std::optional<int> node;
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return (node = daemon.nodeID("appA")) && daemon.nodeID("olbrix-tap-left-behind"); }));
    ASSERT_TRUE(
        daemon.run("pw-metadata", { QString::number(*node), "target.object", "olbrix-tap-left-behind" }));
    settle();
    // Without this check the test could pass with A never having left sinkA, and prove nothing
    // about putting it back.
    ASSERT_LT(levelsOf(recordMonitor("sinkA", 1.0)).a, kTapGone) << "the program was not moved away";

    // Starting the world is the step under test: it must remove the leftover sink and return A to
    // sinkA with no further call.
    PipeWireWorld world;
    ASSERT_NE(world.server(), nullptr) << world.error();
    settle();
    EXPECT_FALSE(daemon.nodeID("olbrix-tap-left-behind"));
    const ToneLevels atSink = levelsOf(recordMonitor("sinkA", 1.5));
    print("sinkA after the next start", atSink);
    EXPECT_NEAR(atSink.a, -12.0, 0.5);
}

} // namespace
