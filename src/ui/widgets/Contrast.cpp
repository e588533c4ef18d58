/*
 * Measures contrast between two colours and searches for a readable shade of one of them. ratio()
 * ignores alpha, so readableOver() first flattens a translucent ink with shownOver(). The same
 * search serves ink and fill, since the ratio does not depend on the order of its arguments.
 */
#include "ui/widgets/Contrast.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace olbrix::Contrast {

namespace {

double luminance(const QColor& colour)
{
    const auto channel
        = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the result is at least 1; white against black gives 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableFill(const QColor& fill, const QColor& ink, double wanted)
{
    if (ratio(fill, ink) >= wanted)
        return fill;
    // Move the fill's lightness away from the ink's, keeping its hue and saturation; the other way
    // where that way cannot reach (a fill a shade lighter than a light ink).
    const QColor hsl = fill.toHsl();
    const auto moved = [&](bool darken) -> std::optional<QColor> {
        for (int step = 1; step <= 100; ++step) {
            // Each step covers a hundredth of the way to black or white: from lightness 0.5, step
            // 20 gives 0.4 darkening or 0.6 lightening.
            const double lightness = darken ? hsl.lightnessF() * (1.0 - step / 100.0)
                                            : hsl.lightnessF() + (1.0 - hsl.lightnessF()) * step / 100.0;
            const QColor shade
                = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), fill.alphaF());
            if (ratio(shade, ink) >= wanted)
                return shade.toRgb();
        }
        return std::nullopt;
    };
    // Equal luminances try lightening first.
    const bool darken = luminance(ink) > luminance(fill);
    if (const auto shade = moved(darken))
        return *shade;
    return moved(!darken).value_or(fill);
}

QColor shownOver(const QColor& colour, const QColor& background)
{
    const QColor over = colour.toRgb(), under = background.toRgb();
    // Black at alpha 0.18 over white gives 0.82 in each channel.
    const float a = over.alphaF();
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a),
        over.greenF() * a + under.greenF() * (1 - a), over.blueF() * a + under.blueF() * (1 - a));
}

QColor readableOver(const QColor& ink, const QColor& background, double wanted)
{
    return readableInk(shownOver(ink, background), background, wanted);
}

} // namespace olbrix::Contrast
