#include "ui/widgets/Contrast.h"

#include <gtest/gtest.h>

namespace olbrix {
namespace {

TEST(Contrast, RatiosOfKnownPairs)
{
    const struct {
        QColor a, b;
        double expected;
    } cases[] = {
        { Qt::black, Qt::white, 21.0 },
        { Qt::white, Qt::black, 21.0 }, // order does not matter
        { QColor(0x77, 0x77, 0x77), Qt::white, 4.48 },
        { QColor(0x15, 0x15, 0x19), QColor(0x15, 0x15, 0x19), 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Contrast::ratio(c.a, c.b), c.expected, 0.01) << c.a.name().toStdString();
}

TEST(Contrast, AFillIsShadedOnlyAsFarAsItsInkNeeds)
{
    const struct {
        QColor fill, ink;
        bool changes;
    } cases[] = {
        { QColor(0x30, 0x8c, 0xc6), Qt::white, true }, // a light highlight under white text: darker
        { QColor(0x30, 0x8c, 0xc6), Qt::black, false }, // already reads
        { QColor(0x50, 0x50, 0x58), QColor(0x20, 0x20, 0x24), true }, // dark ink on dark: lighter
        { QColor(0x1d, 0x4e, 0x2b), QColor(0xe7, 0xe7, 0xea), false },
        // A pale fill a shade lighter than pale ink: no lighter shade reads, a darker one does.
        { QColor(0xf2, 0xf2, 0xf4), QColor(0xee, 0xee, 0xee), true },
        // A dark fill a shade darker than dark ink: lighter.
        { QColor(0x10, 0x10, 0x12), QColor(0x14, 0x14, 0x18), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill.name().toStdString() + " under " + c.ink.name().toStdString());
        const QColor shaded = Contrast::readableFill(c.fill, c.ink);
        EXPECT_GE(Contrast::ratio(shaded, c.ink), Contrast::kReadable);
        EXPECT_EQ(shaded != c.fill, c.changes);
        if (c.changes) { // the least change that reads: a step back does not
            EXPECT_LT(Contrast::ratio(shaded, c.ink), Contrast::kReadable + 0.5);
        }
        EXPECT_NEAR(shaded.hslHue(), c.fill.hslHue(), 3); // the same colour, lighter or darker
    }
}

TEST(Contrast, AFillNoShadeOfWhichReadsStaysAsItWas)
{
    // No colour reaches more than 21:1 against anything.
    const QColor fill(0x80, 0x80, 0x80);
    EXPECT_EQ(Contrast::readableFill(fill, QColor(0x80, 0x80, 0x80), 21.5), fill);
}

} // namespace
} // namespace olbrix
