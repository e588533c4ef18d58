/*
 * Formats a sample rate as whole hertz in the given locale.
 */
#include "ui/widgets/SampleRateText.h"

namespace olbrix {

QString sampleRateText(double hertz, const QLocale& locale)
{
    // Negated so that NaN gets the dash too.
    if (!(hertz > 0))
        return QStringLiteral("\u2014");
    return locale.toString(hertz, 'f', 0) + QStringLiteral(" Hz");
}

} // namespace olbrix
