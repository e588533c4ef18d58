#pragma once

#include <QString>

namespace olbrix {

// A number as trace lines print it: the shortest text that reads back as the same value, with a
// fractional part always shown ("48000.0", "44117.6").
QString decimalText(double value);

} // namespace olbrix
