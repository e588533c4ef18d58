#include "platform/dispatch/MainPump.h"
#include "support/MixFixture.h"

#include <cmath>
#include <limits>

namespace olbrix::test {
namespace {

using Sources = MixFixture;

TEST_F(Sources, AddingWhileDisengagedOnlyEditsTheModel)
{
    int changes = 0;
    QObject::connect(chain.get(), &MasterChainController::channelsChanged, [&] { ++changes; });
    addA();
    chain->addChannel(AppSource { world.appA }, "Another name");
    ASSERT_EQ(chain->channels().size(), 1u);
    const auto& a = chain->channels().front();
    EXPECT_EQ(a.id, appA());
    EXPECT_EQ(a.name, "App A");
    EXPECT_EQ(a.gain, 1.0f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chain->statusLine(), "Idle. Engage to run audio through the mix.");
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_EQ(permission->status(), CapturePermission::Status::notDetermined);
}

TEST_F(Sources, OlbrixOwnOutputIsNeverASource)
{
    for (const bool engaged : { false, true }) {
        SCOPED_TRACE(engaged ? "engaged" : "disengaged");
        if (engaged) {
            addA();
            chain->engage();
            ASSERT_TRUE(chain->isEngaged());
        }
        const auto before = chain->channels().size();
        const auto taps = world.tapCount();
        chain->addChannel(AppSource { world.server().ownProcess() }, QStringLiteral("OLBRIX"));
        EXPECT_EQ(chain->channels().size(), before);
        EXPECT_EQ(world.tapCount(), taps);
        EXPECT_EQ(chain->statusLine(),
            QStringLiteral("OLBRIX's own output cannot be a source: it would feed back into itself."));
    }
}

TEST_F(Sources, ANewSourceFeedsMainOnly)
{
    chain->addSend();
    addA();
    EXPECT_TRUE(chain->isRouted(appA(), "main"));
    EXPECT_FALSE(chain->isRouted(appA(), "send.1"));
    EXPECT_FALSE(chain->isRouted("app.999", "main"));
}

TEST_F(Sources, TogglingARouteTwiceRestoresIt)
{
    chain->addSend();
    addA();
    const auto before = chain->channels().front().destinationIDs;
    chain->toggleRoute(appA(), "send.1");
    EXPECT_TRUE(chain->isRouted(appA(), "send.1"));
    chain->toggleRoute(appA(), "send.1");
    EXPECT_EQ(chain->channels().front().destinationIDs, before);
    chain->toggleRoute("app.999", "send.1");
    EXPECT_EQ(chain->channels().size(), 1u);
}

TEST_F(Sources, GainIsStoredUnclampedAndNaNIsNoChange)
{
    addA();
    int changes = 0;
    QObject::connect(chain.get(), &MasterChainController::channelsChanged, [&] { ++changes; });
    chain->setGain(appA(), 3.5f);
    EXPECT_EQ(chain->channels().front().gain, 3.5f);
    chain->setGain(appA(), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(chain->channels().front().gain, 3.5f);
    chain->setGain(appA(), 3.5f);
    chain->setGain("app.999", 0.1f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chain->statusLine(), "Idle. Engage to run audio through the mix.");
}

TEST_F(Sources, RemovingWhileDisengagedReportsNothing)
{
    addA();
    chain->removeChannel(appA());
    EXPECT_TRUE(chain->channels().empty());
    EXPECT_EQ(chain->statusLine(), "Idle. Engage to run audio through the mix.");
}

TEST_F(Sources, WhileEngagedAddingOpensAndRemovingReports)
{
    addB();
    chain->engage();
    ASSERT_TRUE(chain->isEngaged());
    addA();
    EXPECT_EQ(chain->statusLine(), "Added App A to the mix.");
    EXPECT_EQ(world.tapCount(), 2u);
    EXPECT_EQ(permission->status(), CapturePermission::Status::authorized);

    chain->removeChannel(appA());
    EXPECT_EQ(chain->statusLine(), "Removed from the mix.");
    EXPECT_EQ(world.tapCount(), 1u);
    chain->removeChannel(appB());
    EXPECT_EQ(chain->statusLine(), "Mix is empty.");
    EXPECT_TRUE(chain->isEngaged());
    EXPECT_EQ(world.tapCount(), 0u);
}

TEST_F(Sources, AFailingTapWhileEngagedLeavesTheMixAsItWas)
{
    addB();
    chain->engage();
    ASSERT_TRUE(chain->isEngaged());
    const auto before = chain->channels();
    fail(hal::Call::createProcessTap, -50);
    addA();
    EXPECT_EQ(chain->channels(), before);
    EXPECT_TRUE(chain->statusLine().startsWith("Could not add App A: ")) << chain->statusLine().toStdString();
    EXPECT_EQ(chain->statusLine(), "Could not add App A: the audio server could not tap it");
    EXPECT_EQ(permission->status(), CapturePermission::Status::denied);
    EXPECT_EQ(world.tapCount(), 1u);
}

TEST_F(Sources, AnInputDeviceOpensWithoutTouchingThePermission)
{
    chain->addChannel(InputDeviceSource { world.lineIn }, "Line In");
    chain->engage();
    EXPECT_EQ(chain->statusLine(), "Mixing 1 source → 1 destination");
    EXPECT_EQ(permission->status(), CapturePermission::Status::notDetermined);
    const QString id = QStringLiteral("dev.") + QString::number(world.lineIn);
    const auto* session = chain->inputSession(id);
    ASSERT_TRUE(session);
    // The capture hands its blocks on from a thread of its own: let it keep up, as it would in
    // real time, before each step of virtual time.
    constexpr double kStep = 0.05;
    for (double t = kStep; t <= 1.0 + 1e-9; t += kStep) {
        world.advance(kStep);
        const auto blocks = std::uint64_t(t * MixWorld::kSampleRate / DeviceInputSession::kTapBufferFrames);
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return session->callbacksSinceStart() >= blocks; }))
            << "the input tap delivered " << session->callbacksSinceStart() << " of " << blocks << " blocks";
    }
    chain->refreshMeters();
    ASSERT_TRUE(chain->sourcePeaks().contains(id));
    EXPECT_NEAR(chain->sourcePeaks().at(id), MixWorld::kToneLevel, 0.02);
    // Reaches Main's output; its level is not measured here: the capture's thread hands blocks on
    // at its own pace, racing the engine's cycles inside each step of virtual time.
    EXPECT_GT(world.toneAt(world.speakers, 300.0), 0.01);
}

TEST_F(Sources, AFailingInputDeviceIsReportedAndLeavesThePermissionAlone)
{
    addB();
    chain->engage();
    fail(hal::Call::deviceStart, -10, world.lineIn);
    chain->addChannel(InputDeviceSource { world.lineIn }, "Line In");
    EXPECT_TRUE(chain->statusLine().startsWith("Could not add Line In: "))
        << chain->statusLine().toStdString();
    EXPECT_EQ(chain->channels().size(), 1u);
    EXPECT_EQ(permission->status(), CapturePermission::Status::authorized);
}

} // namespace
} // namespace olbrix::test
