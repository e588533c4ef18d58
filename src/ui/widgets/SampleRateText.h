#pragma once

#include <QLocale>
#include <QString>

namespace olbrix {

// A device's nominal rate as "48,000 Hz" (whole hertz, the locale's grouping), or "—" when the
// device reports none (0, negative or NaN).
QString sampleRateText(double hertz, const QLocale& locale = QLocale());

} // namespace olbrix
