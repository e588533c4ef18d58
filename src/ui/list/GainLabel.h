#pragma once

#include <QString>

namespace olbrix {

// A source's linear gain as the list view labels it: "%+.1f dB", or "−∞ dB" at or below 0.001
// (and for NaN). Worked in 32-bit float, as the gain is stored.
QString gainLabel(float gain);

} // namespace olbrix
