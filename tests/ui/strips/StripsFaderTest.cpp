#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsFader.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

const float kFaderPlusSix = static_cast<float>(std::pow(10.0, 6.0 / 20.0));

// A fader whose reports go back into it, as the strip's controller round trip does.
struct Fader {
    Fader()
    {
        fader.resize(fader.sizeHint());
        QObject::connect(&fader, &TivaneStripsFader::gainChanged, [this](float g) {
            reports.push_back(g);
            fader.setGain(g);
        });
    }
    void press(QPoint at = { 10, 40 }) { QTest::mousePress(&fader, Qt::LeftButton, {}, at); }
    void move(QPoint to) { QTest::mouseMove(&fader, to); }
    void release(QPoint at) { QTest::mouseRelease(&fader, Qt::LeftButton, {}, at); }

    TivaneStripsFader fader { Tivane::accent };
    std::vector<float> reports;
};

TEST(StripsFader, AStillPressReportsTheGainShownOnTheScale)
{
    const struct {
        float shown;
        float reported;
    } cases[] = {
        { 1.0f, 1.0f }, { 0.5f, 0.5f }, { 0.0005f, 0.0f }, // below −60 dB: the bottom, silence
        { 4.0f, kFaderPlusSix }, // above +6 dB: the top
    };
    for (const auto& c : cases) {
        Fader f;
        f.fader.setGain(c.shown);
        f.press();
        ASSERT_EQ(f.reports.size(), 1u) << c.shown;
        EXPECT_NEAR(f.reports[0], c.reported, 1e-5) << c.shown;
        f.release({ 10, 40 });
        EXPECT_EQ(f.reports.size(), 1u); // nothing at the end
        EXPECT_FALSE(f.fader.isDragging());
    }
}

TEST(StripsFader, TravelFromTheBottom)
{
    Fader up;
    up.fader.setGain(0.0f);
    up.press({ 10, 70 });
    up.move({ 10, 8 }); // 62 px up
    EXPECT_NEAR(up.reports.back(), kFaderPlusSix, 1e-5);
    up.move({ 10, -30 }); // beyond the top keeps reporting the top
    EXPECT_NEAR(up.reports.back(), kFaderPlusSix, 1e-5);
    up.release({ 10, -30 });

    Fader down;
    down.fader.setGain(0.0f);
    down.press({ 10, 20 });
    down.move({ 10, 50 });
    EXPECT_EQ(down.reports.back(), 0.0f);
}

TEST(StripsFader, EachDragTakesItsOriginAfresh)
{
    Fader f;
    f.fader.setGain(1.0f);
    f.press({ 10, 40 });
    f.move({ 10, 71 }); // 31 px down: half the scale, −33 dB
    EXPECT_NEAR(20 * std::log10(f.reports.back()), -33.0, 0.01);
    f.release({ 10, 71 });
    // The second drag starts from −33 dB, wherever it is pressed.
    f.press({ 10, 5 });
    f.move({ 10, -26 });
    EXPECT_NEAR(20 * std::log10(f.reports.back()), 0.0, 0.01);
}

TEST(StripsFader, TheGainColumnLeavesTheClickToTheStrip)
{
    Fader f;
    f.press({ 29, 40 });
    EXPECT_TRUE(f.reports.empty());
    EXPECT_FALSE(f.fader.isDragging());
}

} // namespace
} // namespace olbrix
