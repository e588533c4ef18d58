#pragma once

#include "core/BusEventRecord.h"

// The piano roll's reading of a journal record. The journal keeps what it was given (a channel
// of 0 or a number of 200 read back unchanged); the piano roll works only with values in range,
// so no position or time difference can overflow. Pure; any thread.
namespace olbrix::PianoRollRecord {

// The latest time the piano roll places: the last millisecond of the year 9999.
inline constexpr qint64 kLatestMilliseconds = 253402300799999;

// Channel clamped to 1 to 16, number and value to 0 to 127, time to 1970-01-01 up to
// `kLatestMilliseconds`.
BusEventRecord inRange(const BusEventRecord& record);

} // namespace olbrix::PianoRollRecord
