/*
 * Makes each stage of a tap session's activation fail in turn and checks what is reported and what
 * is left behind. A table row arranges the fault in the emulated world; the shared test body then
 * activates a muting session, compares the error and the last trace line, counts taps and devices,
 * and listens at the speakers. A separate test covers the trace lines written just before the
 * final error when the fallback aggregate cannot be built.
 */
#include "audio/AudioRingBuffer.h"
#include "audio/CoreAudioError.h"
#include "audio/ProcessTapSession.h"
#include "platform/hal/Hal.h"
#include "support/EmulatedWorld.h"
#include "support/SignalAnalysis.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace olbrix;
using namespace olbrix::test;
using Session = ProcessTapSession;

namespace {

constexpr double kLevel = 0.25;
// The error texts print the status in decimal, so the expected strings are put together from the
// same constant.
const auto kWhat = QString::number(hal::kUnspecifiedError);

// With the default count of -1 a rule keeps failing matching calls until it is cleared, while a
// count of 1 fails just the first. The cases use that difference to choose whether the fallback
// aggregate fails as well.
hal::FaultRule fault(hal::Call call, std::optional<hal::PropertySelector> selector = {}, int count = -1)
{
    hal::FaultRule rule;
    rule.call = call;
    rule.selector = selector;
    rule.count = count;
    return rule;
}

struct FailureCase {
    const char* name;
    // Runs before the session is created, so the fault is in place for the first call that
    // activation makes.
    std::function<void(EmulatedWorld&)> arrange;
    QString lastTraceLine; // "%W" stands for the speakers' id
    QString error;
};

// GoogleTest finds this by name when it prints a parameter, and a failing case then shows its name
// instead of raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class TapActivationFailure : public ::testing::TestWithParam<FailureCase> { };

} // namespace

// Every way activation can fail ends with its trace line, the error thrown, and no tap left muting
// the application at its normal output.
TEST_P(TapActivationFailure, TracesTearsDownAndLeavesNothingMuted)
{
    EmulatedWorld world;
    world.server().setProcessSignal(world.player, hal::SineSignal { 1000.0, kLevel });
    GetParam().arrange(world);
    auto ring = std::make_shared<AudioRingBuffer>(32768, 2);
    Session session(Session::TapTarget::process(world.player), ring, Session::MuteMode::engaged);

    QString error;
    try {
        session.activate();
        FAIL() << "activation succeeded";
    } catch (const Session::SessionError& e) {
        // Activation may throw either type, depending on the step that failed. Both are reduced to
        // their description, so the table needs only one string per case.
        error = e.description();
    } catch (const CoreAudioError& e) {
        error = e.description();
    }
    EXPECT_EQ(error, GetParam().error);
    auto expected = GetParam().lastTraceLine;
    expected.replace(QStringLiteral("%W"), QString::number(world.speakers));
    EXPECT_EQ(session.trace().back(), expected) << session.trace().join(u'\n').toStdString();
    EXPECT_FALSE(session.isActive());

    // Starts at a non-zero value, so that the 0 expected below must have been written by the call
    // and cannot be a leftover.
    std::uint32_t size = 99;
    hal::getPropertyDataSize(hal::kSystemObject, { hal::kSelectorTaps }, 0, nullptr, &size);
    EXPECT_EQ(size, 0u) << "a tap was left behind";
    // Rules with an open count would still be in force, so they go before the world is inspected
    // further and played on.
    world.server().clearFaults();
    std::uint32_t devices = 0;
    hal::getPropertyDataSize(hal::kSystemObject, { hal::kSelectorDevices }, 0, nullptr, &devices);
    // The size is in bytes at 4 per object ID: the world's own three devices make 12, and a
    // leftover aggregate would make it 16.
    EXPECT_EQ(devices, 3u * 4) << "an aggregate was left behind";

    // Half a second passes and only its last quarter is measured, so the window lies wholly after
    // the failed activation. An engaged tap left open would show up here as silence.
    world.advance(0.5);
    const auto heard = channel(world.server().monitorSeconds(world.speakers, 0.25), 2, 0);
    EXPECT_NEAR(toneAmplitude(heard, 48000.0, 1000.0), kLevel, 0.005) << "the application stays audible";
}

// When creating the tap itself fails, the trace ends with that call's status line. From the tap
// format onwards there is something to undo, and the last line is the error followed by the
// tear-down note.
INSTANTIATE_TEST_SUITE_P(Faults, TapActivationFailure,
    ::testing::Values(
        FailureCase { "tapCreation",
            [](EmulatedWorld& w) { w.server().injectFault(fault(hal::Call::createProcessTap)); },
            "AudioHardwareCreateProcessTap → status " + kWhat + ", tapID 0",
            "AudioHardwareCreateProcessTap failed (" + kWhat + ")" },
        FailureCase { "capturePermissionRefused",
            [](EmulatedWorld& w) { w.server().setCapturePermission(false); },
            "AudioHardwareCreateProcessTap → status " + QString::number(hal::kCapturePermissionDeniedError)
                + ", tapID 0",
            "AudioHardwareCreateProcessTap failed (" + QString::number(hal::kCapturePermissionDeniedError)
                + ")" },
        FailureCase { "tapFormat",
            [](EmulatedWorld& w) {
                // The tap already exists when its format is read, so this is the first case in
                // which a created tap has to be removed again.
                w.server().injectFault(fault(hal::Call::getPropertyData, hal::kSelectorTapFormat));
            },
            "activation failed: CoreAudio error " + kWhat + " reading 'tmft' — tearing down",
            "CoreAudio error " + kWhat + " reading 'tmft'" },
        FailureCase { "bothAggregates",
            [](EmulatedWorld& w) { w.server().injectFault(fault(hal::Call::createAggregateDevice)); },
            "activation failed: AudioHardwareCreateAggregateDevice failed (-1) — tearing down",
            "AudioHardwareCreateAggregateDevice failed (-1)" },
        FailureCase { "fallbackWithoutDefaultOutput",
            [](EmulatedWorld& w) {
                // Both aggregate attempts are set to fail, but the second needs the default output
                // device first. That read fails before the attempt is made, so its error is the
                // one reported.
                w.server().injectFault(fault(hal::Call::createAggregateDevice));
                w.server().injectFault(fault(hal::Call::getPropertyData, hal::kSelectorDefaultOutputDevice));
            },
            "activation failed: CoreAudio error " + kWhat + " reading 'dOut' — tearing down",
            "CoreAudio error " + kWhat + " reading 'dOut'" },
        FailureCase { "fallbackWithoutOutputUID",
            [](EmulatedWorld& w) {
                // Only the first attempt is refused, and the UID rule is tied to the speakers so
                // that other objects' UIDs stay readable. The fallback gives up without the UID,
                // and the error reported is the one from the first attempt.
                w.server().injectFault(fault(hal::Call::createAggregateDevice, {}, 1));
                auto rule = fault(hal::Call::getPropertyData, hal::kSelectorDeviceUID);
                rule.object = w.speakers;
                w.server().injectFault(rule);
            },
            "activation failed: AudioHardwareCreateAggregateDevice failed (-1) — tearing down",
            "AudioHardwareCreateAggregateDevice failed (-1)" },
        // Streams that cannot be listed are a failed read, not an aggregate without the tap's stream.
        FailureCase { "aggregateStreamsUnreadable",
            [](EmulatedWorld& w) {
                w.server().injectFault(fault(hal::Call::getPropertyData, hal::kSelectorStreams));
            },
            "activation failed: CoreAudio error " + kWhat + " reading 'stm#' — tearing down",
            "CoreAudio error " + kWhat + " reading 'stm#'" },
        FailureCase { "noTapStream",
            [](EmulatedWorld& w) {
                // A stream whose format cannot be read counts as one that does not match, so the
                // error is the missing match and not a failed read.
                w.server().injectFault(fault(hal::Call::getPropertyData, hal::kSelectorVirtualFormat));
            },
            "activation failed: no aggregate input stream matches the tap format — tearing down",
            "no aggregate input stream matches the tap format" },
        FailureCase { "ioProcCreation",
            [](EmulatedWorld& w) { w.server().injectFault(fault(hal::Call::createIOProcID)); },
            "activation failed: AudioDeviceCreateIOProcIDWithBlock failed (" + kWhat + ") — tearing down",
            "AudioDeviceCreateIOProcIDWithBlock failed (" + kWhat + ")" },
        FailureCase { "deviceStart",
            [](EmulatedWorld& w) { w.server().injectFault(fault(hal::Call::deviceStart)); },
            "activation failed: AudioDeviceStart failed (" + kWhat + ") — tearing down",
            "AudioDeviceStart failed (" + kWhat + ")" }),
    [](const auto& info) { return std::string(info.param.name); });

// The table compares only the last trace line; this looks at the two before it, which tell why the
// fallback gave up.
TEST(TapActivationFailureTrace, FallbackUIDFailureIsTracedBeforeTheError)
{
    EmulatedWorld world;
    hal::FaultRule aggregate;
    aggregate.call = hal::Call::createAggregateDevice;
    aggregate.count = 1;
    world.server().injectFault(aggregate);
    hal::FaultRule uid;
    uid.call = hal::Call::getPropertyData;
    uid.object = world.speakers;
    uid.selector = hal::kSelectorDeviceUID;
    world.server().injectFault(uid);
    Session session(Session::TapTarget::process(world.player), std::make_shared<AudioRingBuffer>(1024, 2),
        Session::MuteMode::engaged);
    // The exact type matters here, while the table test accepts either of the two error types.
    EXPECT_THROW(session.activate(), Session::SessionError);
    const auto& trace = session.trace();
    // Stops the test before the indexing from the end below could reach outside the list.
    ASSERT_GE(trace.size(), 3);
    EXPECT_EQ(trace[trace.size() - 3],
        QStringLiteral("fallback: default output device %1 contributes 0 input stream(s)")
            .arg(world.speakers));
    EXPECT_EQ(
        trace[trace.size() - 2], QStringLiteral("fallback aggregate: could not resolve default output UID"));
}
