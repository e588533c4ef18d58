#pragma once

#include "app/chain/MixChannel.h"

#include <QLocale>
#include <QString>

// The mix's figures as text, one definition each, for every style that prints them: a view that
// shows a gain, a latency, an elapsed time or a rate calls these, so two styles never read one value
// two ways. Pure; main thread.
namespace olbrix::FigureText {

// The latency every style judges its read-outs against: at or over it (above it in the strips)
// a latency is shown as a warning.
inline constexpr double kLatencyPassMarkMs = 15.0;

// The one silence floor: at or below it a gain reads −∞. It is the mix's own mute threshold
// (0.0001, −80 dB), so a source reads −∞ exactly when every style shows it muted; a gain the fader
// can still reach (0.001, −60 dB) reads as the level it plays at.
inline constexpr float kSilentGain = MixChannel::kMutedGain;

// Every figure here that is negative reads with a true minus sign (U+2212), as "−∞" does: "−6.0",
// never a hyphen. The same for a figure printed elsewhere (a plug-in's parameter): its text with a
// leading hyphen-minus made a minus sign.
QString withMinusSign(QString figure);

// A linear gain as a signed level with one decimal ("+0.0", "−6.0"), worked in 32-bit float as
// the gain is stored, or "−∞" at or below `kSilentGain` and for NaN: what a narrow readout shows.
QString level(float gain);
// The same with its unit: "+0.0 dB", "−∞ dB".
QString gain(float gain);

// A time in milliseconds with one decimal: "12.3 ms" (in `locale`'s digits; the C locale by
// default, as every style but the list's readout prints it).
QString milliseconds(double ms, const QLocale& locale = QLocale::c());
// The same number without its unit, for a readout that prints the unit apart: "12.3".
QString millisecondsValue(double ms);
// A delay the inserts add up to, where a narrow readout marks it as a sum: "Σ12.3".
QString summedDelay(double ms);
// A delay a chain adds, where a badge marks it as added: "+12.3".
QString addedDelay(double ms);
// An output's delay pad, in whole milliseconds as it is set: "5 ms".
QString delayPad(double ms);
// The same where a tile marks it as added, without the space: "+5ms".
QString addedDelayPad(double ms);

// A linear peak (full scale 1) with two decimals: "0.26".
QString peak(double peak);
// A linear peak as a signed level in whole decibels ("−6", "+0"), or "−∞" at or below the
// silence floor and for NaN.
QString peakLevel(float peak);
// An elapsed time in seconds with one decimal: "1.5 s" (in `locale`'s digits; the C locale by
// default, as the strips and the canvas print it).
QString seconds(double seconds, const QLocale& locale = QLocale::c());
// The same number without its unit, for a readout that prints the unit apart: "1.5".
QString secondsValue(double seconds, const QLocale& locale = QLocale::c());
// A nominal rate in whole hertz with the locale's grouping, "48,000 Hz"; "—" when unknown (0,
// negative or NaN).
QString sampleRate(double hertz, const QLocale& locale = QLocale());
// The same rounded to whole kilohertz, for a chip too narrow for the full rate: "48 kHz", "44 kHz";
// empty when unknown.
QString sampleRateKilohertz(double hertz);

// Cycles the mix could not fill since it was engaged: "1 underrun", "3 underruns".
QString underruns(quint64 count);

} // namespace olbrix::FigureText
