/*
 * Pins the exact strings FigureText gives for gains, peaks, delays, times and sample rates, with
 * their rounding, sign, unit and separators. Gains are also put on a MixChannel, which ties the
 * text for silence to the mix's own idea of muted. Most functions print with a decimal point
 * unless a locale is passed in; the sample rate follows the locale that a ScopedLocale holds in
 * place for the test.
 */
#include "app/view/FigureText.h"

#include "support/ScopedLocale.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace olbrix {
namespace {

TEST(FigureText, GainReadsDecibelsAboveTheOneSilenceFloor)
{
    // The level is 20 times the base-10 logarithm of the gain, to one decimal: 1.5 gives 3.52 and
    // reads +3.5, 0.0011 gives -59.17 and reads -59.2. The floor, 0.0001, would be -80 dB and
    // already reads as silence, while 0.00011 just above it still has a figure.
    const struct {
        float gain;
        const char* level;
    } cases[] = {
        { 1.0f, "+0.0" },
        { 2.0f, "+6.0" },
        { 0.5f, "\u22126.0" },
        { 1.5f, "+3.5" },
        { 4.0f, "+12.0" },
        { 0.0011f, "\u221259.2" },
        // The fader's lowest step and a gain below it: levels, not silence.
        { 0.001f, "\u221260.0" },
        { 0.0005f, "\u221266.0" },
        { 0.0002f, "\u221274.0" },
        { 0.00011f, "\u221279.2" },
        // At the floor and below: the mix plays nothing.
        { 0.0001f, "\u2212\u221E" },
        { 0.0f, "\u2212\u221E" },
        { -1.0f, "\u2212\u221E" },
        { std::numeric_limits<float>::quiet_NaN(), "\u2212\u221E" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FigureText::level(c.gain), QString::fromUtf8(c.level)) << c.gain;
        // The unit is added for silence too, so a gain of zero reads as minus infinity with dB
        // after it.
        EXPECT_EQ(FigureText::gain(c.gain), QString::fromUtf8(c.level) + QStringLiteral(" dB")) << c.gain;
        // Silent in text exactly when the mix counts the source as muted.
        MixChannel channel;
        // Nothing but the gain is set, so for 1.0f both sides below must be false. A channel that
        // started out muted for another reason would fail there.
        channel.gain = c.gain;
        // An equality and not an implication, so it catches a figure shown for a muted source as
        // well as silence shown for one that plays. The NaN row matters because NaN compares false
        // with the floor whichever way the comparison is written.
        EXPECT_EQ(FigureText::level(c.gain) == QStringLiteral("\u2212\u221E"), channel.isMuted()) << c.gain;
    }
}

// One minus sign, the true one, for every negative figure: a hyphen reads as a dash or a range.
TEST(FigureText, NegativeFiguresReadWithTheMinusSign)
{
    // Steps of 10 percent from 0.00001 to just under 4, some 135 gains, pass through silence,
    // negative levels and positive ones.
    for (float gain = 1e-5f; gain < 4.0f; gain *= 1.1f) {
        EXPECT_FALSE(FigureText::gain(gain).contains(u'-')) << FigureText::gain(gain).toStdString();
        EXPECT_FALSE(FigureText::peakLevel(gain).contains(u'-')) << gain;
    }
    // Passed in explicitly, so these lines don't depend on the locale of the machine that runs the
    // test.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(FigureText::milliseconds(-12.34), "\u221212.3 ms");
    EXPECT_EQ(FigureText::milliseconds(-12.34, german), "\u221212,3 ms");
    EXPECT_EQ(FigureText::millisecondsValue(-0.5), "\u22120.5");
    EXPECT_EQ(FigureText::seconds(-1.54), "\u22121.5 s");
    // Peaks keep two decimals where times keep one: 0.256 becomes 0.26.
    EXPECT_EQ(FigureText::peak(-0.256), "\u22120.26");
    EXPECT_EQ(FigureText::delayPad(-5), "\u22125 ms");
    // withMinusSign works on finished text: it swaps a hyphen at the front, and leaves a plus sign
    // or a hyphen inside a word as it is.
    EXPECT_EQ(FigureText::withMinusSign(QStringLiteral("-6.0 dB")), "\u22126.0 dB");
    EXPECT_EQ(FigureText::withMinusSign(QStringLiteral("+6.0 dB")), "+6.0 dB");
    EXPECT_EQ(FigureText::withMinusSign(QStringLiteral("Look-Ahead")), "Look-Ahead") << "only a leading sign";
}

TEST(FigureText, TimesWithOneDecimal)
{
    EXPECT_EQ(FigureText::milliseconds(12.34), "12.3 ms");
    EXPECT_EQ(FigureText::milliseconds(0), "0.0 ms");
    // Without a locale the thousands are not grouped; the next line has the same number grouped by
    // the US locale.
    EXPECT_EQ(FigureText::milliseconds(1250), "1250.0 ms");
    EXPECT_EQ(FigureText::milliseconds(1250, QLocale(QLocale::English, QLocale::UnitedStates)), "1,250.0 ms");
    EXPECT_EQ(FigureText::milliseconds(12.34, QLocale(QLocale::German, QLocale::Germany)), "12,3 ms");
    EXPECT_EQ(FigureText::peak(0), "0.00");
    EXPECT_EQ(FigureText::peak(0.256), "0.26");
    EXPECT_EQ(FigureText::seconds(0), "0.0 s");
    EXPECT_EQ(FigureText::seconds(1.54), "1.5 s");
}

// The short forms the narrow readouts print, one definition each for every style.
TEST(FigureText, ShortFormsOfDelaysTimesAndPeaks)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // The texts are made while the table is built, so the loop below has nothing left to do but
    // compare.
    const struct {
        const char* what;
        QString text;
        const char* expected;
    } cases[] = {
        { "a bare latency", FigureText::millisecondsValue(12.34), "12.3" },
        { "no latency", FigureText::millisecondsValue(0), "0.0" },
        { "a summed delay", FigureText::summedDelay(12.34), "\u03A312.3" },
        { "an added delay", FigureText::addedDelay(1.24), "+1.2" },
        { "an added delay rounded up", FigureText::addedDelay(1.26), "+1.3" },
        { "a delay pad", FigureText::delayPad(5), "5 ms" },
        { "a delay pad rounded", FigureText::delayPad(12.6), "13 ms" },
        { "the largest delay pad", FigureText::delayPad(500), "500 ms" },
        { "a delay pad added", FigureText::addedDelayPad(0.6), "+1ms" },
        { "a peak at full scale", FigureText::peakLevel(1.0f), "+0" },
        { "a peak at half", FigureText::peakLevel(0.5f), "\u22126" },
        { "a peak over full scale", FigureText::peakLevel(2.0f), "+6" },
        { "a peak at the floor", FigureText::peakLevel(0.0001f), "\u2212\u221E" },
        { "no peak", FigureText::peakLevel(0.0f), "\u2212\u221E" },
        { "a NaN peak", FigureText::peakLevel(std::numeric_limits<float>::quiet_NaN()), "\u2212\u221E" },
        { "elapsed seconds", FigureText::seconds(1.54, german), "1,5 s" },
        { "elapsed seconds bare", FigureText::secondsValue(1.54), "1.5" },
        { "elapsed seconds bare, locale's digits", FigureText::secondsValue(1.54, german), "1,5" },
        { "a rate in kilohertz", FigureText::sampleRateKilohertz(48000), "48 kHz" },
        { "44.1 kHz rounds down", FigureText::sampleRateKilohertz(44100), "44 kHz" },
        { "a half rounds away from zero", FigureText::sampleRateKilohertz(22500), "23 kHz" },
        { "no rate", FigureText::sampleRateKilohertz(0), "" },
        { "a NaN rate", FigureText::sampleRateKilohertz(std::numeric_limits<double>::quiet_NaN()), "" },
        { "an infinite rate", FigureText::sampleRateKilohertz(std::numeric_limits<double>::infinity()), "" },
    };
    // The rows near a rounding edge fix the rule: a summed or added delay keeps one decimal, a
    // delay pad and a peak level none. Half of full scale is -6.02 dB and reads -6; 22,500 Hz is
    // 22.5 kHz and reads 23, where rounding halves to even would give 22.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected)) << c.what;
}

TEST(FigureText, SampleRateInTheLocalesDigits)
{
    // sampleRate is called without a locale here, so the one it prints with has to be set around
    // it.
    const test::ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FigureText::sampleRate(48000), QStringLiteral("48,000 Hz"));
    // Rates are rounded to whole hertz before grouping, so the 0.4 leaves no trace.
    EXPECT_EQ(FigureText::sampleRate(44100.4), QStringLiteral("44,100 Hz"));
    EXPECT_EQ(FigureText::sampleRate(96000.4), QStringLiteral("96,000 Hz"));
    // Zero, a negative rate and NaN are no rates, and each reads as a dash instead of a number.
    for (double none : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_EQ(FigureText::sampleRate(none), QStringLiteral("\u2014")) << none;
    // The same rate now has a point between the thousands, so the locale must be looked up at each
    // call and not kept from the first one.
    locale.set(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FigureText::sampleRate(48000), QStringLiteral("48.000 Hz"));
}

} // namespace
} // namespace olbrix
