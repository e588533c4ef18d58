/*
 * Checks how the capture and probe tool windows turn plain numbers into text and colour, by
 * calling the functions directly with no widget involved.
 */
#include "ui/tools/CaptureTimecode.h"
#include "ui/tools/ProbeReadout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace olbrix {
namespace {

TEST(CaptureTimecode, WholeSecondsAsHoursMinutesSeconds)
{
    // Fractions of a second are cut, not rounded, so 3599.999 stays at 00:59:59. Hours may take
    // three digits, and negative or NaN input reads as zero.
    const std::pair<double, const char*> cases[] = {
        { 0, "00:00:00" },
        { 59.99, "00:00:59" },
        { 3600 + 120 + 5.9, "01:02:05" },
        { 100 * 3600.0, "100:00:00" },
        { 3599.999, "00:59:59" },
        { 3.0, "00:00:03" },
        { -2.5, "00:00:00" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00:00" },
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(captureTimecode(seconds), QString::fromUtf8(text));
    }
}

TEST(ProbeReadout, LatencyTextAndColourFollowTheUnroundedValue)
{
    struct Case {
        bool running;
        double ms;
        const char* text;
        bool orange;
    };
    // The colour depends on ms alone, from 15 up: 14.96 prints as 15.0 yet is not orange, and a
    // stopped probe at 22 is orange behind its dash. NaN counts as orange.
    const Case cases[] = {
        { true, 14.96, "15.0 ms", false },
        { true, 15.0, "15.0 ms", true },
        { true, 3.24, "3.2 ms", false },
        { false, 0.0, "—", false },
        { false, 22.0, "—", true },
        { true, std::nan(""), "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        if (!std::isnan(c.ms)) {
            EXPECT_EQ(ProbeReadout::latencyText(c.running, c.ms), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(ProbeReadout::latencyIsOrange(c.ms), c.orange);
    }
    EXPECT_EQ(ProbeReadout::peakText(0.0f), QStringLiteral("0.00"));
    EXPECT_EQ(ProbeReadout::peakText(0.256f), QStringLiteral("0.26"));
    // The largest 64-bit unsigned count must keep every digit; a signed or floating-point detour
    // would change it.
    EXPECT_EQ(ProbeReadout::underrunsText(18446744073709551615ull), QStringLiteral("18446744073709551615"));
}

} // namespace
} // namespace olbrix
