#include "app/view/FigureText.h"

#include <cmath>

namespace olbrix::FigureText {

QString level(float gain)
{
    if (!(gain > kSilentGain))
        return QStringLiteral("\u2212\u221E");
    const float decibels = 20.0f * std::log10(gain);
    return QString::asprintf("%+.1f", static_cast<double>(decibels));
}

QString gain(float gain)
{
    return level(gain) + QStringLiteral(" dB");
}

QString milliseconds(double ms, const QLocale& locale)
{
    return locale.toString(ms, 'f', 1) + QStringLiteral(" ms");
}

QString peak(double peak)
{
    return QString::asprintf("%.2f", peak);
}

QString seconds(double seconds)
{
    return QString::asprintf("%.1f s", seconds);
}

QString sampleRate(double hertz, const QLocale& locale)
{
    if (!(hertz > 0))
        return QStringLiteral("\u2014");
    return locale.toString(hertz, 'f', 0) + QStringLiteral(" Hz");
}

} // namespace olbrix::FigureText
