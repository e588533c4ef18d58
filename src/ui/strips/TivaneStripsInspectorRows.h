#pragma once

#include "core/InsertSlot.h"

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace olbrix {

// One insert row of the destination page: a slot with its controls, or an empty socket.
struct TivaneStripsInsertRowContent {
    int index = 0;
    QString letter;
    std::optional<InsertSlot> slot;
    bool canMoveUp = false;
    bool canMoveDown = false;
    friend bool operator==(const TivaneStripsInsertRowContent&, const TivaneStripsInsertRowContent&)
        = default;
};

// Never fewer than five rows, and always one empty row after the last insert; lettered "a" to
// "h", then "9", "10", ….
std::vector<TivaneStripsInsertRowContent> tivaneStripsInspectorInsertRows(
    const std::vector<InsertSlot>& inserts);

// One line of the DELAY block.
struct TivaneStripsReadout {
    QString key;
    QString value;
    QColor colour;
    friend bool operator==(const TivaneStripsReadout&, const TivaneStripsReadout&) = default;
};

// "Reported PDC", "Inserts", "Active", "Sources feeding", "Outputs", in that order.
std::vector<TivaneStripsReadout> tivaneStripsDelayReadouts(
    double latencyMs, const std::vector<InsertSlot>& inserts, qsizetype feeders, qsizetype outputs);

// The INSERTS section's trailing "%.1f ms", only above 0.
std::optional<QString> tivaneStripsInsertsTrailing(double latencyMs);

} // namespace olbrix
