#pragma once

#include <QColor>

// How well one colour reads on another, as the contrast ratio of their relative luminances
// (1:1 to 21:1). Pure.
namespace olbrix::Contrast {

// Text of ordinary size needs this much to read.
inline constexpr double kReadable = 4.5;

double ratio(const QColor& a, const QColor& b);

// `fill`, darkened under light ink or lightened under dark ink just until `ink` reads on it at
// `wanted`; `fill` itself when it already does or when no shade of it can.
QColor readableFill(const QColor& fill, const QColor& ink, double wanted = kReadable);

} // namespace olbrix::Contrast
