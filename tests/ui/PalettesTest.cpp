/*
 * Pins the palettes' colours to their hex values, so that changing one has to be done here as
 * well. Each test hands a table of swatches to expectSwatches(), which checks every row for colour
 * model, opacity and exact channels. Only listed colours are checked, so a new one needs a row of
 * its own. Two tables are followed by checks of their own, on how colours relate or on a second
 * notation.
 */
#include "ui/palettes/Native.h"
#include "ui/palettes/RoutingCanvasTint.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <gtest/gtest.h>
#include <vector>

namespace olbrix {
namespace {

// Refers to the palette's own colour instead of copying it, and `hex` is written without alpha.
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
        // The table's values carry no alpha, so full opacity is added before comparing.
        EXPECT_EQ(s.colour.rgba(), s.hex | 0xFF000000u);
        EXPECT_EQ(s.colour.alphaF(), 1.0f);
        // Finer than the 8-bit comparison above: a colour set from fractions could round to the
        // right hex and still be slightly off. For 0x3D the red must be 61 / 255.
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
        { "dim", Tivane::dim, 0x8F8F9A }, // #6F6F7C lightened to read
        { "accent", Tivane::accent, 0x3DDC97 },
        { "accentSoft", Tivane::accentSoft, 0x5EF0B1 },
        { "warn", Tivane::warn, 0xFFB454 },
        { "bad", Tivane::bad, 0xFF6B6B },
    });
    // The same accent in decimal: 0x3D is 61, 0xDC is 220 and 0x97 is 151.
    EXPECT_EQ(Tivane::accent, QColor(61, 220, 151));
}

TEST(PalettesTest, TivaneCanvasValues)
{
    expectSwatches({
        { "input", TivaneCanvasPalette::input, 0x3DDC97 },
        { "routing", TivaneCanvasPalette::routing, 0xF2A33C },
        { "insert", TivaneCanvasPalette::insert, 0xA98BFA },
        { "clock", TivaneCanvasPalette::clock, 0x4CC9F0 },
        { "monitor", TivaneCanvasPalette::monitor, 0x7AA2F7 },
        { "output", TivaneCanvasPalette::output, 0xF2607D },
        { "tile", TivaneCanvasPalette::tile, 0x1A1A20 },
        { "tileOn", TivaneCanvasPalette::tileOn, 0x20202A },
        { "label", TivaneCanvasPalette::label, 0xC3C3CE },
        { "sub", TivaneCanvasPalette::sub, 0x8F8F9B }, // #6B6B78 lightened to read
        { "hair", TivaneCanvasPalette::hair, 0x2A2A33 },
        { "rail", TivaneCanvasPalette::rail, 0x141418 },
        { "strip", TivaneCanvasPalette::strip, 0x131317 },
    });
    // The source tint is the accent itself; the near greys stay one or two steps apart.
    EXPECT_EQ(&TivaneCanvasPalette::input, &Tivane::accent);
    // These pairs are easily taken for duplicates and merged, which would fail here. The closest,
    // `sub` and `dim`, differ by a single step of blue, 0x9B against 0x9A.
    EXPECT_NE(TivaneCanvasPalette::rail, Tivane::panel);
    EXPECT_NE(TivaneCanvasPalette::tile, Tivane::raised);
    EXPECT_NE(TivaneCanvasPalette::hair, Tivane::line);
    EXPECT_NE(TivaneCanvasPalette::hair, Tivane::lineSoft);
    EXPECT_NE(TivaneCanvasPalette::sub, Tivane::dim);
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

TEST(PalettesTest, RoutingCanvasTintValues)
{
    // The trace gives only the swatch's name, and `input` also stands in the canvas palette with
    // another value, so the test's name tells which one failed.
    expectSwatches({
        { "systemMix", RoutingCanvasTint::systemMix, 0x5E5CE6 },
        { "input", RoutingCanvasTint::input, 0xFF9500 },
        { "device", RoutingCanvasTint::device, 0x8E8E93 },
    });
}

} // namespace
} // namespace olbrix
