#pragma once

#include "core/BusEvent.h"
#include "core/BusEventRecord.h"

#include <QRectF>
#include <vector>

// Where the piano roll's time line puts things, in points. Pure.
namespace olbrix::PianoRollGeometry {

inline constexpr double gutter = 44;
inline constexpr double rightMargin = 60;
inline constexpr double firstLaneTop = 22;
inline constexpr double laneHeight = 16;
inline constexpr int laneCount = 16;
inline constexpr double height = 278;
inline constexpr double tickTop = 16;
inline constexpr double minimumWidth = 640;
inline constexpr double laneLabelX = 38;
inline constexpr double tickLabelInset = 3;
inline constexpr double tickLabelY = 8;
inline constexpr double tickSpacing = 80;
inline constexpr double minimumZoom = 2;
inline constexpr double maximumZoom = 120;
inline constexpr double initialZoom = 24;

// Centre y of the lane of `channel` (1 to 16).
double laneCentre(int channel);

// The first of 1, 5, 10, 30, 60, 300 s that is at least 80 pt on screen; else 600 s.
double tickStep(double pixelsPerSecond);

// span × zoom + gutter + right margin, the span (seconds) raised to at least 1.
double contentWidth(double spanSeconds, double pixelsPerSecond);
// The drawn width: never narrower than 640.
double drawnWidth(double spanSeconds, double pixelsPerSecond);

double eventX(double secondsFromStart, double pixelsPerSecond);

// Each record's time in seconds after the first record's, in file order (records in range: see
// PianoRollRecord).
std::vector<double> secondsFromFirst(const std::vector<BusEventRecord>& records);

// The times (seconds from start, multiples of the step) of the ticks a canvas `canvasWidth` wide
// draws whose lines fall within [left, right]: only those, so a wide canvas costs what is visible.
std::vector<double> visibleTicks(double canvasWidth, double pixelsPerSecond, double left, double right);

// The filled shape of one event at x: a 6 pt dot (its bounds) for a note, a 1.5 pt bar
// value / 127 × 12 + 2 tall standing on the lane centre + 7 for a CC, a 6 pt square for a program.
struct Mark {
    BusEvent::Kind kind;
    QRectF rect;
};
Mark mark(const BusEvent& event, double x);

} // namespace olbrix::PianoRollGeometry
