/*
 * Checks the two texts made from one caught error: failureDescription gives plain words for the
 * status line, and technicalDescription keeps the call name and status code for the log. A table
 * of throwing lambdas covers the session, device, domain and engine errors. Every case is thrown
 * and caught as std::exception, so the right words must be found from the error's real type and
 * contents.
 */
#include "app/chain/MixFailure.h"

#include "audio/CoreAudioError.h"
#include "audio/DeviceInputSession.h"
#include "audio/DomainError.h"
#include "audio/MultiOutputDevice.h"
#include "audio/ProcessTapSession.h"
#include "platform/engine/EngineError.h"
#include "platform/hal/Status.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace olbrix {
namespace {

using Tap = ProcessTapSession::SessionError;
using Output = MultiOutputDevice::DeviceError;
using Input = DeviceInputSession::SessionError;

// What reaches a status line says what happened: no status code, no call name.
TEST(MixFailure, StatusLinesSayWhatHappenedInWords)
{
    // The words depend on the call as well as the code. The status 560947818 reads "not running"
    // when creating a tap, where it is kBadObjectError, but "could not start its capture" from
    // AudioDeviceStart. Codes without words of their own, such as -50, fall back to a sentence for
    // the call that failed.
    const struct {
        const char* what;
        // A function that throws, not a stored error: the cases have different types, and copying
        // them into a common base would slice off what tells them apart.
        std::function<void()> raise;
        QString words;
    } cases[] = {
        { "a program that quit",
            [] { throw Tap::osStatus("AudioHardwareCreateProcessTap", hal::kBadObjectError); },
            "not running" },
        { "no server", [] { throw Tap::osStatus("AudioHardwareCreateProcessTap", hal::kNotRunningError); },
            "the audio server does not answer" },
        { "permission",
            [] { throw Tap::osStatus("AudioHardwareCreateProcessTap", hal::kCapturePermissionDeniedError); },
            "capture permission was refused" },
        { "another refusal", [] { throw Tap::osStatus("AudioHardwareCreateProcessTap", -50); },
            "the audio server could not tap it" },
        { "its device", [] { throw Tap::osStatus("AudioHardwareCreateAggregateDevice", -1); },
            "the audio server could not build its capture device" },
        { "its start", [] { throw Tap::osStatus("AudioDeviceStart", 560947818); },
            "the audio server could not start its capture" },
        { "a device gone under it", [] { throw Tap::osStatus("AudioDeviceStart", hal::kBadDeviceError); },
            "the device is gone" },
        { "an unplugged output", [] { throw Output::unknownDevice("sinkA"); },
            "Output device sinkA is no longer connected." },
        { "an aggregate refused", [] { throw Output::osStatus("AudioHardwareCreateAggregateDevice", -66); },
            "the audio server could not build the output device" },
        { "an input", [] { throw Input::setDeviceFailed(-10851); }, "the input device could not be chosen" },
        { "a read", [] { throw CoreAudioError(hal::kBadObjectError, hal::fourCC("tmft")); }, "it is gone" },
        { "an engine", [] { throw DomainError("OlbrixAudio.MasterChainEngine", -1); },
            "The operation could not be completed." },
        { "an engine's own words",
            [] {
                // The bracketed code is cut together with the space before it, and the full stop
                // stays.
                throw DomainError(
                    "OlbrixAudio.MasterChainEngine", -10851, "Could not select output device (-10851).");
            },
            "Could not select output device." },
        { "the platform's",
            [] { throw engine::EngineError(-1, "The output device could not be started (-1)."); },
            "The output device could not be started." },
        { "numbers that are words stay", [] { throw Error("saved by a newer version of OLBRIX (format 2)"); },
            "saved by a newer version of OLBRIX (format 2)" },
    };
    // Matches a bare integer in brackets, such as "(-10851)", or "Audio" followed directly by a
    // capital, as in call names. "(format 2)" does not match, because the brackets hold more than
    // a number, nor does "audio server" in lower case.
    const QRegularExpression code(QStringLiteral("\\(-?\\d+\\)|Audio[A-Z]"));
    for (const auto& c : cases) {
        try {
            c.raise();
            // Reached when a case throws nothing. FAIL returns from the test, so the remaining
            // cases are not run.
            FAIL() << c.what;
        } catch (const std::exception& error) {
            EXPECT_EQ(failureDescription(error), c.words) << c.what;
            // Independent of the expected words: it also catches a row whose own text contains a
            // code or a call name.
            EXPECT_FALSE(failureDescription(error).contains(code)) << c.what;
        }
    }
}

TEST(MixFailure, TheLogKeepsTheCallAndTheStatus)
{
    const Tap error = Tap::osStatus("AudioHardwareCreateProcessTap", hal::kBadObjectError);
    EXPECT_EQ(technicalDescription(error), "AudioHardwareCreateProcessTap failed (560947818)");
}

} // namespace
} // namespace olbrix
