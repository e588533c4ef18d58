#pragma once

#include <QColor>

// How well one colour reads on another, as the contrast ratio of their relative luminances
// (1:1 to 21:1). Pure.
namespace olbrix::Contrast {

// Text of ordinary size needs this much to read.
inline constexpr double kReadable = 4.5;
// Text under 10 points: its strokes show a little fainter than its colour, which therefore reads
// at this much for what shows to reach `kReadable`.
inline constexpr double kSmallText = 5.0;
// A symbol drawn under 12 points: its strokes, thinner than a pixel, show at about a third of
// their colour, so the colour itself reads at this much for what shows to reach 3:1.
inline constexpr double kSmallSymbol = 9.0;

double ratio(const QColor& a, const QColor& b);

// `fill`, darkened under light ink or lightened under dark ink just until `ink` reads on it at
// `wanted`; `fill` itself when it already does or when no shade of it can.
QColor readableFill(const QColor& fill, const QColor& ink, double wanted = kReadable);

// `ink`, darkened on a light background or lightened on a dark one just until it reads on
// `background` at `wanted`, keeping its hue; `ink` itself when it already does.
inline QColor readableInk(const QColor& ink, const QColor& background, double wanted = kReadable)
{
    return readableFill(ink, background, wanted);
}

// A translucent colour as it shows laid over an opaque one.
QColor shownOver(const QColor& colour, const QColor& background);

// `ink`, which may be translucent, as it shows over `background`, made readable like `readableInk`;
// opaque.
QColor readableOver(const QColor& ink, const QColor& background, double wanted = kReadable);

} // namespace olbrix::Contrast
