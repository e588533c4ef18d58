/*
 * Turns levels, delays, peaks, counts, times and rates into display text. Most figures are
 * formatted first and then have a leading hyphen changed to a true minus sign. Functions given a
 * locale follow its number format; the others do not depend on one.
 */
#include "app/view/FigureText.h"

#include <cmath>

namespace olbrix::FigureText {

QString withMinusSign(QString figure)
{
    // Only a hyphen in first place is changed; any other sign a locale writes stays.
    if (figure.startsWith(QLatin1Char('-')))
        figure[0] = QChar(0x2212);
    return figure;
}

QString level(float gain)
{
    // Written as a negation so that NaN, which compares false, also reads as minus infinity.
    if (!(gain > kSilentGain))
        return QStringLiteral("\u2212\u221E");
    // A gain of 0.5 is about -6.02 dB and reads "−6.0"; a gain of 1 reads "+0.0".
    const float decibels = 20.0f * std::log10(gain);
    return withMinusSign(QString::asprintf("%+.1f", static_cast<double>(decibels)));
}

QString gain(float gain)
{
    return level(gain) + QStringLiteral(" dB");
}

QString milliseconds(double ms, const QLocale& locale)
{
    return withMinusSign(locale.toString(ms, 'f', 1)) + QStringLiteral(" ms");
}

QString millisecondsValue(double ms)
{
    return withMinusSign(QString::asprintf("%.1f", ms));
}

QString summedDelay(double ms)
{
    return QStringLiteral("\u03A3") + millisecondsValue(ms);
}

QString addedDelay(double ms)
{
    return QStringLiteral("+") + millisecondsValue(ms);
}

QString delayPad(double ms)
{
    return withMinusSign(QString::asprintf("%.0f ms", ms));
}

QString addedDelayPad(double ms)
{
    // The plus is fixed text, not the number's own sign: 3.4 gives "+3ms" and 0 gives "+0ms".
    return QString::asprintf("+%.0fms", ms);
}

QString peakLevel(float peak)
{
    if (!(peak > kSilentGain))
        return QStringLiteral("\u2212\u221E");
    // Whole decibels: a peak of 0.5 reads "−6".
    return withMinusSign(QString::asprintf("%+.0f", 20.0 * std::log10(double(peak))));
}

QString peak(double peak)
{
    return withMinusSign(QString::asprintf("%.2f", peak));
}

QString underruns(quint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" underrun") : QStringLiteral(" underruns"));
}

QString seconds(double seconds, const QLocale& locale)
{
    return secondsValue(seconds, locale) + QStringLiteral(" s");
}

QString secondsValue(double seconds, const QLocale& locale)
{
    return withMinusSign(locale.toString(seconds, 'f', 1));
}

QString sampleRate(double hertz, const QLocale& locale)
{
    // NaN fails the comparison too and gets the dash.
    if (!(hertz > 0))
        return QStringLiteral("\u2014");
    return locale.toString(hertz, 'f', 0) + QStringLiteral(" Hz");
}

// 44100 gives "44 kHz" and 22500 gives "23 kHz". A rate that cannot be shown gives an empty text,
// not sampleRate's dash.
QString sampleRateKilohertz(double hertz)
{
    // Checked before any integer conversion: NaN and infinity have no integer.
    if (!std::isfinite(hertz) || !(hertz > 0))
        return QString();
    // std::round takes halves away from zero; written without a conversion to an integer type.
    return QString::number(std::round(hertz / 1000.0), 'f', 0) + QStringLiteral(" kHz");
}

} // namespace olbrix::FigureText
