#pragma once

#include <QColor>

// The colour rules of the strips' building blocks, apart from their drawing.
namespace olbrix::TivaneStripsLook {

struct Edge {
    QColor colour;
    bool dashed = false;
    friend bool operator==(const Edge&, const Edge&) = default;
};

// A strip card's border: its tint when selected (dashed if stranded), bad at 0.45 dashed when
// stranded, else the plain line colour.
Edge cardBorder(const QColor& tint, bool isSelected, bool isStranded);

struct SlotRowColours {
    QColor fill;
    QColor label;
    Edge edge;
    friend bool operator==(const SlotRowColours&, const SlotRowColours&) = default;
};

// A lettered row: raised when filled and not dimmed; a problem row red; an empty socket dashed.
SlotRowColours slotRow(const QColor& tint, bool filled, bool dimmed, bool alert);

// `colour` at `opacity` (0…1).
QColor withOpacity(QColor colour, double opacity);

} // namespace olbrix::TivaneStripsLook
