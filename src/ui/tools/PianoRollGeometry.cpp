/*
 * Turns times, channels and events into positions on the piano roll's canvas. Time runs right from
 * the gutter at a given zoom, and channels stack downwards as lanes of equal height. Ticks and
 * marks build on the same two mappings, so they line up with each other.
 */
#include "ui/tools/PianoRollGeometry.h"

#include <algorithm>
#include <cmath>

namespace olbrix::PianoRollGeometry {

double laneCentre(int channel)
{
    // Channel 1 lies at 22 + 0 + 8 = 30 and channel 16 at 22 + 240 + 8 = 270, inside the height of
    // 278.
    return firstLaneTop + laneHeight * (channel - 1) + laneHeight / 2;
}

double tickStep(double pixelsPerSecond)
{
    // At zoom 24 a step of 1 s is 24 points, too tight, and 5 s is 120, so 5 is taken.
    for (const double step : { 1.0, 5.0, 10.0, 30.0, 60.0, 300.0 }) {
        if (step * pixelsPerSecond >= tickSpacing)
            return step;
    }
    return 600.0;
}

double contentWidth(double spanSeconds, double pixelsPerSecond)
{
    return std::max(spanSeconds, 1.0) * pixelsPerSecond + gutter + rightMargin;
}

double drawnWidth(double spanSeconds, double pixelsPerSecond)
{
    return std::max(contentWidth(spanSeconds, pixelsPerSecond), minimumWidth);
}

double eventX(double secondsFromStart, double pixelsPerSecond)
{
    return secondsFromStart * pixelsPerSecond + gutter;
}

std::vector<double> secondsFromFirst(const std::vector<BusEventRecord>& records)
{
    std::vector<double> seconds;
    if (records.empty())
        return seconds;
    const qint64 startMs = records.front().at.toMSecsSinceEpoch();
    seconds.reserve(records.size());
    // A record stamped earlier than the first one gets negative seconds.
    for (const BusEventRecord& r : records)
        seconds.push_back(static_cast<double>(r.at.toMSecsSinceEpoch() - startMs) / 1000.0);
    return seconds;
}

std::vector<double> visibleTicks(double canvasWidth, double pixelsPerSecond, double left, double right)
{
    std::vector<double> ticks;
    // The zoom is a divisor below, so zero must leave here.
    if (pixelsPerSecond <= 0)
        return ticks;
    const double step = tickStep(pixelsPerSecond);
    const double last = (canvasWidth - gutter) / pixelsPerSecond;
    // Counted in whole steps, so the times are exact multiples however far the canvas scrolls.
    const double firstIndex = std::max(0.0, std::ceil((left - gutter) / pixelsPerSecond / step));
    for (double i = firstIndex;; i += 1) {
        const double t = i * step;
        if (t > last || eventX(t, pixelsPerSecond) > right)
            break;
        ticks.push_back(t);
    }
    return ticks;
}

Mark mark(const BusEvent& event, double x)
{
    const double y = laneCentre(static_cast<int>(event.address.channel));
    switch (event.kind) {
    case BusEvent::Kind::note:
        return { event.kind, QRectF(x - 3, y - 3, 6, 6) };
    case BusEvent::Kind::cc: {
        // Value 0 gives a bar 2 tall and 127 one of 14; the bottom edge stays at y + 7.
        const double h = event.value / 127.0 * 12.0 + 2.0;
        return { event.kind, QRectF(x - 0.75, y + 7 - h, 1.5, h) };
    }
    case BusEvent::Kind::program:
        break;
    }
    return { event.kind, QRectF(x - 3, y - 3, 6, 6) };
}

} // namespace olbrix::PianoRollGeometry
