/*
 * Prints the shortest round-trip text and appends ".0" only when it has no point, exponent, "nan"
 * or "inf": 48000 gives "48000.0", 1e+05 stays.
 */
#include "audio/DecimalText.h"

#include <charconv>

namespace olbrix {

QString decimalText(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    QString out = QString::fromLatin1(text, int(result.ptr - text));
    if (!out.contains(QLatin1Char('.')) && !out.contains(QLatin1Char('e')) && !out.contains(QLatin1Char('n'))
        && !out.contains(QLatin1Char('i')))
        out += QStringLiteral(".0");
    return out;
}

} // namespace olbrix
