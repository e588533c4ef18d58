/*
 * Takes sources through adding, routing, fading, muting and removal, and checks what the mix
 * controller then reports and what the simulated audio server really has open. While the mix is
 * idle these operations change only the model; once engaged, adding an app opens a tap at once and
 * removing it closes the tap. The capture permission follows the taps: it stays undetermined until
 * one is tried, then turns to authorized or denied, and input devices do not touch it. Audio runs
 * in virtual time, so cycles and levels can be compared after an exact step.
 */
#include "support/MixFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace olbrix::test {
namespace {

using Sources = MixFixture;

TEST_F(Sources, AddingWhileDisengagedOnlyEditsTheModel)
{
    int changes = 0;
    QObject::connect(chain.get(), &MasterChainController::channelsChanged, [&] { ++changes; });
    addA();
    // The source's identity comes from its process, not from its name, so this second add changes
    // nothing: still one channel, still "App A", and one signal in all.
    chain->addChannel(AppSource { world.appA }, "Another name");
    ASSERT_EQ(chain->channels().size(), 1u);
    const auto& a = chain->channels().front();
    EXPECT_EQ(a.id, appA());
    EXPECT_EQ(a.name, "App A");
    EXPECT_EQ(a.gain, 1.0f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chain->statusLine(), "Idle. Engage to run audio through the mix.");
    // No tap is opened while idle, so the permission has not been asked for either.
    EXPECT_EQ(world.tapCount(), 0u);
    EXPECT_EQ(permission->status(), CapturePermission::Status::notDetermined);
}

TEST_F(Sources, OlbrixOwnOutputIsNeverASource)
{
    // The order matters: the mix engaged in the second pass stays engaged, so the idle pass has to
    // come first.
    for (const bool engaged : { false, true }) {
        SCOPED_TRACE(engaged ? "engaged" : "disengaged");
        if (engaged) {
            addA();
            chain->engage();
            ASSERT_TRUE(chain->isEngaged());
        }
        // Both counts are taken after engaging, so only the refused add could change them.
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
    // An unknown source counts as not routed; asking about one is no error.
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
    // Toggling a route of an unknown source is ignored and must not create a channel for it.
    chain->toggleRoute("app.999", "send.1");
    EXPECT_EQ(chain->channels().size(), 1u);
}

TEST_F(Sources, GainIsStoredUnclampedAndNaNIsNoChange)
{
    addA();
    int changes = 0;
    // Connected after the source was added, so that signal does not count. From here a gain change
    // may announce only the one source, not the whole list.
    QObject::connect(chain.get(), &MasterChainController::channelsChanged, [&] { ADD_FAILURE(); });
    QObject::connect(chain.get(), &MasterChainController::sourceChanged, [&](const QString& id) {
        EXPECT_EQ(id, appA());
        ++changes;
    });
    chain->setGain(appA(), 3.5f);
    EXPECT_EQ(chain->channels().front().gain, 3.5f);
    // NaN is unequal to every number, itself included, so a plain test for an unchanged value
    // would let it through and store it.
    chain->setGain(appA(), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(chain->channels().front().gain, 3.5f);
    chain->setGain(appA(), 3.5f);
    chain->setGain("app.999", 0.1f);
    // Of the four calls only the first counts: NaN, the same value again and an unknown source
    // raise no signal.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chain->statusLine(), "Idle. Engage to run audio through the mix.");
}

// One kept gain per source, whatever muted it: each step is an operation, then the gain and the
// kept gain it leaves.
TEST_F(Sources, MuteKeepsTheGainBeforeItOnePerSource)
{
    using Kept = MasterChainController::KeptGain;
    // Both ways of unmuting bring the kept gain back. They differ in what remains: keep leaves it
    // stored, forget clears it.
    enum class Op { setGain, mute, unmuteKeep, unmuteForget, remove, add };
    struct Step {
        Op op;
        float value; // setGain only
        float gain; // after the step (ignored after remove)
        std::optional<float> kept;
    };
    // An empty last field means that no gain is kept. In "a later mute replaces the kept gain",
    // 0.7 is muted and kept, moving the fader to 1.2 leaves 0.7 kept, the next mute keeps 1.2, and
    // unmuting returns to 1.2. Muting at gain 0 must not store that 0, or unmuting would stay
    // silent.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        { "mute then unmute keeps",
            { { Op::setGain, 0.7f, 0.7f, {} }, { Op::mute, 0, 0.0f, 0.7f },
                { Op::unmuteKeep, 0, 0.7f, 0.7f } } },
        { "unmute that forgets",
            { { Op::setGain, 0.5f, 0.5f, {} }, { Op::mute, 0, 0.0f, 0.5f },
                { Op::unmuteForget, 0, 0.5f, {} } } },
        { "a fader at the bottom unmutes to unity",
            { { Op::setGain, 0.0f, 0.0f, {} }, { Op::unmuteKeep, 0, 1.0f, {} } } },
        { "muting a silent source keeps the earlier gain",
            { { Op::setGain, 0.8f, 0.8f, {} }, { Op::mute, 0, 0.0f, 0.8f }, { Op::mute, 0, 0.0f, 0.8f },
                { Op::unmuteKeep, 0, 0.8f, 0.8f } } },
        { "a later mute replaces the kept gain",
            { { Op::setGain, 0.7f, 0.7f, {} }, { Op::mute, 0, 0.0f, 0.7f }, { Op::setGain, 1.2f, 1.2f, 0.7f },
                { Op::mute, 0, 0.0f, 1.2f }, { Op::unmuteKeep, 0, 1.2f, 1.2f } } },
        { "unmuting an open source sets the kept gain",
            { { Op::setGain, 0.7f, 0.7f, {} }, { Op::mute, 0, 0.0f, 0.7f }, { Op::setGain, 0.3f, 0.3f, 0.7f },
                { Op::unmuteKeep, 0, 0.7f, 0.7f } } },
        { "a removed source takes its kept gain along",
            { { Op::setGain, 0.6f, 0.6f, {} }, { Op::mute, 0, 0.0f, 0.6f }, { Op::remove, 0, 0, {} },
                { Op::add, 0, 1.0f, {} }, { Op::unmuteKeep, 0, 1.0f, {} } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing and adding the source again gives each case a gain of 1.0 with nothing kept. In
        // the first pass there is nothing to remove.
        chain->removeChannel(appA());
        addA();
        addB(); // never touched: one kept gain per source
        // This source is muted at 1.0 and no step names it, so its kept gain must still be 1.0
        // after the steps, whatever they did to the other source.
        chain->mute(appB());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            switch (step.op) {
            case Op::setGain:
                chain->setGain(appA(), step.value);
                break;
            case Op::mute:
                chain->mute(appA());
                break;
            case Op::unmuteKeep:
                chain->unmute(appA(), Kept::keep);
                break;
            case Op::unmuteForget:
                chain->unmute(appA(), Kept::forget);
                break;
            case Op::remove:
                chain->removeChannel(appA());
                break;
            case Op::add:
                addA();
                break;
            }
            // Checked after a removal too, where it must be empty; the gain itself can be checked
            // only while the channel exists.
            EXPECT_EQ(chain->gainBeforeMute(appA()), step.kept);
            // Looked up again after each step, because removing and adding change the list.
            const auto a = std::find_if(chain->channels().begin(), chain->channels().end(),
                [&](const MixChannel& channel) { return channel.id == appA(); });
            if (step.op != Op::remove) {
                ASSERT_NE(a, chain->channels().end());
                EXPECT_EQ(a->gain, step.gain);
            }
        }
        EXPECT_EQ(chain->gainBeforeMute(appB()), 1.0f);
        chain->removeChannel(appB());
    }
    chain->mute(QStringLiteral("app.999")); // names nothing
    chain->unmute(QStringLiteral("app.999"));
    EXPECT_FALSE(chain->gainBeforeMute(QStringLiteral("app.999")));
}

TEST_F(Sources, RemovingWhileDisengagedReportsNothing)
{
    addA();
    chain->removeChannel(appA());
    EXPECT_TRUE(chain->channels().empty());
    // The idle text stays. "Removed from the mix." appears only when an engaged mix loses a
    // source.
    EXPECT_EQ(chain->statusLine(), "Idle. Engage to run audio through the mix.");
}

TEST_F(Sources, WhileEngagedAddingOpensAndRemovingReports)
{
    // One source is there before engaging, so the next one is added to a running mix and the taps
    // go from 1 to 2.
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
    // Losing the last source closes its tap but does not disengage the mix.
    EXPECT_TRUE(chain->isEngaged());
    EXPECT_EQ(world.tapCount(), 0u);
}

TEST_F(Sources, AFailingTapWhileEngagedLeavesTheMixAsItWas)
{
    addB();
    chain->engage();
    ASSERT_TRUE(chain->isEngaged());
    const auto before = chain->channels();
    // Set after engaging, so the first source has its tap already and only the new one fails.
    fail(hal::Call::createProcessTap, -50);
    addA();
    // Compares the whole list, so a half-added channel or a changed neighbour would show.
    EXPECT_EQ(chain->channels(), before);
    EXPECT_TRUE(chain->statusLine().startsWith("Could not add App A: ")) << chain->statusLine().toStdString();
    EXPECT_EQ(chain->statusLine(), "Could not add App A: the audio server could not tap it");
    // The failed tap turns the permission to denied even though the first source's tap is still
    // open.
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
    // The capture hands each cycle on within the cycle: when a step of virtual time returns, every
    // cycle of it reached the mix.
    const std::uint64_t cycles = world.server().cycleCount(world.lineIn);
    world.advance(1.0);
    EXPECT_EQ(session->callbacksSinceStart(), world.server().cycleCount(world.lineIn) - cycles);
    // The peaks are looked at only after this call, which brings them up to date.
    chain->refreshMeters();
    ASSERT_TRUE(chain->sourcePeaks().contains(id));
    EXPECT_NEAR(chain->sourcePeaks().at(id), MixWorld::kToneLevel, 0.02);
    EXPECT_NEAR(world.toneAt(world.speakers, 300.0), MixWorld::kToneLevel, 0.015) << "heard through Main";
}

TEST_F(Sources, AFailingInputDeviceIsReportedAndLeavesThePermissionAlone)
{
    addB();
    chain->engage();
    // The fault is tied to the line input, so the output that is already playing is not affected.
    fail(hal::Call::deviceStart, -10, world.lineIn);
    chain->addChannel(InputDeviceSource { world.lineIn }, "Line In");
    EXPECT_TRUE(chain->statusLine().startsWith("Could not add Line In: "))
        << chain->statusLine().toStdString();
    EXPECT_EQ(chain->channels().size(), 1u);
    // Still authorized from the first source's tap: a device that fails to start says nothing
    // about the permission, unlike a failed tap.
    EXPECT_EQ(permission->status(), CapturePermission::Status::authorized);
}

} // namespace
} // namespace olbrix::test
