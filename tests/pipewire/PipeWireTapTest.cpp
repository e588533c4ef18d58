#include "AppSound.h"
#include "platform/hal/Hal.h"
#include "platform/hal/PropertyValue.h"
#include "platform/hal/TapDescription.h"
#include "support/PipeWireWorld.h"

#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace olbrix::test;

// A tap and the tap-only private aggregate that reads it, as a capture session makes them.
class TapReader {
public:
    explicit TapReader(hal::TapDescription description)
    {
        m_description = std::move(description);
        EXPECT_EQ(hal::createProcessTap(m_description, &m_tap), hal::kNoError);
    }
    ~TapReader()
    {
        stopReading();
        if (m_aggregate)
            EXPECT_EQ(hal::destroyAggregateDevice(m_aggregate), hal::kNoError);
        destroy();
    }
    void startReading()
    {
        namespace key = hal::aggregate_key;
        hal::Dictionary tap;
        tap[key::uid] = m_description.uuid;
        tap[key::driftCompensation] = true;
        hal::Dictionary aggregate;
        aggregate[key::name] = "Tap reader";
        aggregate[key::uid] = hal::newUUIDString();
        aggregate[key::isPrivate] = true;
        aggregate[key::taps] = hal::PropertyArray { tap };
        ASSERT_EQ(hal::createAggregateDevice(aggregate, &m_aggregate), hal::kNoError);
        auto captured = m_captured;
        ASSERT_EQ(hal::createIOProcIDWithBlock(&m_proc, m_aggregate, dispatch::Queue("test.tap"),
                      [captured](const hal::AudioTimeStamp*, const hal::AudioBufferList* input,
                          const hal::AudioTimeStamp*, hal::AudioBufferList*,
                          const hal::AudioTimeStamp*) { captured->read(input); }),
            hal::kNoError);
        ASSERT_EQ(hal::deviceStart(m_aggregate, m_proc), hal::kNoError);
    }
    void stopReading()
    {
        if (!m_proc)
            return;
        EXPECT_EQ(hal::deviceStop(m_aggregate, m_proc), hal::kNoError);
        EXPECT_EQ(hal::destroyIOProcID(m_aggregate, m_proc), hal::kNoError);
        m_proc = nullptr;
    }
    void destroy()
    {
        if (m_tap)
            EXPECT_EQ(hal::destroyProcessTap(m_tap), hal::kNoError);
        m_tap = 0;
    }
    /// What the tap delivered over the next `seconds`.
    ToneLevels listen(double seconds)
    {
        const std::size_t mark = m_captured->mark();
        QThread::msleep(int(seconds * 1000));
        return levelsOf(m_captured->heardSince(mark));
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
    QThread::msleep(1200);
}

void print(const char* what, const ToneLevels& levels)
{
    std::cout << "[ measured ] " << what << ": 1 kHz " << levels.a << " dBFS, 440 Hz " << levels.b
              << " dBFS over " << levels.frames << " frames\n";
}

constexpr double kGone = -72.0; // 60 dB below -12 dBFS

class PipeWireTap : public ::testing::Test {
protected:
    void SetUp() override
    {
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

    PipeWireWorld m_world;
    std::unique_ptr<TonePlayer> m_a;
    std::unique_ptr<TonePlayer> m_b;
    hal::ObjectID m_processA = 0;
    hal::ObjectID m_processB = 0;
};

TEST_F(PipeWireTap, AMutedTapHoldsItsProgramAloneWhichLeavesItsSinkUntilTheTapGoes)
{
    TapReader reader(tapOfA(hal::TapMuteBehavior::muted));
    reader.startReading();
    settle();
    const ToneLevels tapped = reader.listen(2.0);
    const ToneLevels atSink = levelsOf(recordMonitor("sinkA", 2.0));
    print("tap", tapped);
    print("sinkA while tapped", atSink);
    EXPECT_NEAR(tapped.a, -12.0, 0.5);
    EXPECT_LT(tapped.b, kGone);
    EXPECT_LT(atSink.a, kGone);
    EXPECT_NEAR(atSink.b, -12.0, 0.5);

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
    const Case cases[] = {
        { hal::TapMuteBehavior::unmuted, true, true },
        { hal::TapMuteBehavior::mutedWhenTapped, false, true },
        { hal::TapMuteBehavior::mutedWhenTapped, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mute " << int(c.mute) << ", reading " << c.reading);
        TapReader reader(tapOfA(c.mute));
        if (c.reading)
            reader.startReading();
        settle();
        const ToneLevels atSink = levelsOf(recordMonitor("sinkA", 2.0));
        print("sinkA", atSink);
        if (c.heardAtSink)
            EXPECT_NEAR(atSink.a, -12.0, 0.5);
        else
            EXPECT_LT(atSink.a, kGone);
        EXPECT_NEAR(atSink.b, -12.0, 0.5);
        if (c.reading) {
            const ToneLevels tapped = reader.listen(1.5);
            EXPECT_NEAR(tapped.a, -12.0, 0.5);
            EXPECT_LT(tapped.b, kGone);
        }
    }
}

} // namespace
