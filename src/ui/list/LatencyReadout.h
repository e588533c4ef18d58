#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace olbrix {

// A destination's latency as the list view shows it beside "Add Plugin".
struct LatencyReadout {
    QString text;
    // Judged on the unrounded value: 14.96 ms reads "15.0" and still passes.
    bool isOverPassMark = false;

    friend bool operator==(const LatencyReadout&, const LatencyReadout&) = default;
};

// "Latency 12.3 ms" with one fraction digit in `locale`; none for 0, negative or NaN seconds.
std::optional<LatencyReadout> latencyReadout(double seconds, const QLocale& locale = QLocale());

} // namespace olbrix
