#include "ui/palettes/Native.h"
#include "ui/palettes/Tivane.h"

#include <gtest/gtest.h>
#include <vector>

namespace olbrix {
namespace {

struct Swatch {
    const char* name;
    const QColor& colour;
    QRgb hex;
};

void expectSwatches(const std::vector<Swatch>& swatches)
{
    for (const Swatch& s : swatches) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.colour, s.colour.toRgb()); // sRGB, not extended or another model
        EXPECT_EQ(s.colour.rgba(), s.hex | 0xFF000000u);
        EXPECT_EQ(s.colour.alphaF(), 1.0f);
        EXPECT_FLOAT_EQ(s.colour.redF(), qRed(s.hex) / 255.0f);
        EXPECT_FLOAT_EQ(s.colour.greenF(), qGreen(s.hex) / 255.0f);
        EXPECT_FLOAT_EQ(s.colour.blueF(), qBlue(s.hex) / 255.0f);
    }
}

TEST(PalettesTest, TivaneValues)
{
    expectSwatches({
        { "bg", Tivane::bg, 0x0E0E11 },
        { "panel", Tivane::panel, 0x151519 },
        { "raised", Tivane::raised, 0x1D1D23 },
        { "line", Tivane::line, 0x26262E },
        { "lineSoft", Tivane::lineSoft, 0x2E2E36 },
        { "text", Tivane::text, 0xE7E7EA },
        { "dim", Tivane::dim, 0x6F6F7C },
        { "accent", Tivane::accent, 0x3DDC97 },
        { "accentSoft", Tivane::accentSoft, 0x5EF0B1 },
        { "warn", Tivane::warn, 0xFFB454 },
        { "bad", Tivane::bad, 0xFF6B6B },
    });
    EXPECT_EQ(Tivane::accent, QColor(61, 220, 151));
}

TEST(PalettesTest, NativeValues)
{
    expectSwatches({
        { "accent", Native::accent, 0x0A84FF },
        { "accentDeep", Native::accentDeep, 0x0071E3 },
        { "good", Native::good, 0x34C759 },
        { "bad", Native::bad, 0xFF3B30 },
        { "plugin", Native::plugin, 0xAF52DE },
    });
}

} // namespace
} // namespace olbrix
