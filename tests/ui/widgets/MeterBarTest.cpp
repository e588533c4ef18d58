/*
 * Tests the level meter in two stages: first the rule that turns a level into a bar width and a
 * colour, then the pixels that the widgets paint. The drawing tests set a level, render the widget
 * and read single pixels on either side of the place where the bar should end. The first of them
 * also saves its last rendering as an artifact.
 */
#include "ui/widgets/MeterBar.h"

#include "tools/ToolArtifacts.h"
#include "ui/tools/CaptureMeter.h"
#include "ui/widgets/MeterBarRule.h"
#include "ui/widgets/WidgetStyle.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace olbrix {
namespace {

TEST(MeterBarRule, BarFollowsTheLevelAndTurnsOrangeAboveNinetyPercent)
{
    struct Case {
        float level;
        double width;
        bool orange;
    };
    // The level is held to 0..1 and multiplied by the track's 180: 0.95 gives 171, while 1.7 gives
    // the full 180. Exactly 0.9 is not orange yet.
    const Case cases[] = {
        { 0.0f, 0.0, false },
        { 0.5f, 90.0, false },
        { 0.9f, 162.0, false },
        { 0.95f, 171.0, true },
        { 1.0f, 180.0, true },
        { 1.7f, 180.0, true },
        { -0.3f, 0.0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const MeterBarFill fill = meterBarFill(c.level, 180.0);
        // 0.9f is not exactly 0.9, so the width is compared with a tolerance.
        EXPECT_NEAR(fill.width, c.width, 1e-4);
        EXPECT_EQ(fill.orange, c.orange);
    }
    EXPECT_EQ(meterBarFill(std::numeric_limits<float>::quiet_NaN(), 180.0).width, 0.0);
}

// The colour the meter painted at x, in the middle row.
QColor paintedAt(MeterBar& meter, int x)
{
    const QImage image = meter.grab().toImage();
    return image.pixelColor(x, image.height() / 2);
}

TEST(MeterBar, DrawsTheTrackAloneAtZeroAndTheBarOverIt)
{
    MeterBar meter;
    meter.setFixedSize(180, 10);
    meter.setLevel(0.0f);
    // This pixel of the empty meter is the reference for the track's colour in the checks below.
    const QColor track = paintedAt(meter, 90);
    EXPECT_NE(track, WidgetStyle::green);
    EXPECT_NE(track, WidgetStyle::orange);

    meter.setLevel(0.9f);
    // At 0.9 the bar ends at 162, so x = 100 lies on it and x = 170 beyond it.
    EXPECT_EQ(paintedAt(meter, 100), WidgetStyle::green);
    EXPECT_EQ(paintedAt(meter, 170), track);

    meter.setLevel(0.95f);
    // At 0.95 the end moves to 171, between the two pixels read here.
    EXPECT_EQ(paintedAt(meter, 165), WidgetStyle::orange);
    EXPECT_EQ(paintedAt(meter, 175), track);

    meter.setLevel(1.7f);
    EXPECT_EQ(paintedAt(meter, 178), WidgetStyle::orange);
    test::saveArtifact(&meter, QStringLiteral("meter-bar"));
}

TEST(CaptureMeter, IsTheSameDrawingAt160By10)
{
    CaptureMeter meter;
    EXPECT_EQ(meter.size(), QSize(160, 10));
    meter.setLevel(0.5f);
    // Half of 160 is 80, so these pixels lie ten to either side of the bar's end.
    EXPECT_EQ(paintedAt(meter, 70), WidgetStyle::green);
    EXPECT_NE(paintedAt(meter, 90), WidgetStyle::green);
}

} // namespace
} // namespace olbrix
