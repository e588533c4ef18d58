/*
 * Covers the parts of DeviceInputSession that need no working input device: sizing the conversion
 * buffer, failing at device selection and wording the errors. It also checks the decimalText
 * helper.
 */
#include "audio/DeviceInputSession.h"

#include "audio/AudioRingBuffer.h"
#include "audio/DecimalText.h"

#include <gtest/gtest.h>

using namespace olbrix;

TEST(DeviceInputSession, OutputCapacityCoversOneConvertedBufferWithRoomToSpare)
{
    // The capacity is frames times target rate over source rate, rounded down, plus 16 spare
    // frames. Here 4096 * 48000 / 44100 is 4458.2, giving 4458 + 16; from 96000 the count halves
    // to 2048.
    EXPECT_EQ(DeviceInputSession::outputCapacity(48000.0, 44100.0, 4096), 4458u + 16u);
    EXPECT_EQ(DeviceInputSession::outputCapacity(48000.0, 96000.0, 4096), 2048u + 16u);
    EXPECT_EQ(DeviceInputSession::outputCapacity(48000.0, 48000.0, 4096), 4096u + 16u);
}

TEST(DeviceInputSession, ADeviceTheInputUnitRefusesFailsAtTheDeviceStep)
{
    auto ring = std::make_shared<AudioRingBuffer>(1024, 2);
    DeviceInputSession session(987654, ring, 48000.0);
    try {
        session.activate();
        FAIL() << "activation should fail";
    } catch (const DeviceInputSession::SessionError& error) {
        EXPECT_EQ(error.kind(), DeviceInputSession::SessionError::Kind::setDeviceFailed);
        EXPECT_EQ(error.description(), QStringLiteral("set input device failed (%1)").arg(error.status()));
        EXPECT_NE(error.status(), 0);
    }
    // A single trace entry shows that activation stopped at the device step and tried nothing
    // after it.
    ASSERT_EQ(session.trace().size(), 1);
    EXPECT_TRUE(session.trace().last().startsWith(QStringLiteral("set input device 987654 → status ")));
    EXPECT_FALSE(session.isActive());
    // Invalidating must work after a failed activation and may be repeated; the peak then reads as
    // silence.
    session.invalidate();
    session.invalidate();
    EXPECT_EQ(session.consumePeak(), 0.0f);
}

TEST(DeviceInputSession, ErrorTextsReadAsTheUserSeesThem)
{
    using E = DeviceInputSession::SessionError;
    EXPECT_EQ(E::setDeviceFailed(-10851).description(), QStringLiteral("set input device failed (-10851)"));
    EXPECT_EQ(
        E::engineStart(QStringLiteral("busy")).description(), QStringLiteral("engine start failed: busy"));
    EXPECT_EQ(E::noInputUnit().description(), QStringLiteral("engine input unit unavailable"));
    EXPECT_EQ(E::formatUnavailable().description(), QStringLiteral("input/convert format unavailable"));
    EXPECT_EQ(E::converterUnavailable().description(), QStringLiteral("sample-rate converter unavailable"));
}

TEST(DecimalText, NumbersAlwaysShowAFractionalPart)
{
    // Whole numbers keep a trailing .0, so 48000 does not shorten to an integer.
    EXPECT_EQ(decimalText(48000.0), QStringLiteral("48000.0"));
    EXPECT_EQ(decimalText(44100.0), QStringLiteral("44100.0"));
    EXPECT_EQ(decimalText(44117.5), QStringLiteral("44117.5"));
    EXPECT_EQ(decimalText(0.0), QStringLiteral("0.0"));
}
