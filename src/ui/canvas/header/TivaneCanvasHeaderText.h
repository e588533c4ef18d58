#pragma once

#include "app/view/PresenceText.h"
#include "ui/canvas/graph/TivaneCanvasLayout.h"

#include <QColor>
#include <QString>
#include <optional>

namespace olbrix::TivaneCanvasHeaderText {

// The picker's title of a layout: "Flow", "Rack", "Hub".
QString layoutTitle(TivaneCanvasLayout layout);
// A delay in milliseconds with one decimal: 12.34 → "12.3 ms".
QString delay(double milliseconds);
// The record button's tooltip: the capture controller's status line, or what a click does
// while there is none.
QString recordTooltip(const std::optional<QString>& captureStatusLine);

// How Engage and Record look: lit in their colour while on, grey while off.
struct TransportLook {
    QString text;
    QColor dot;
    QColor content;
    QColor fill;
    QColor border;
    friend bool operator==(const TransportLook&, const TransportLook&) = default;
};
// `label`: the engage control's label of the moment (`PresenceText::engageLabel`); amber, not the
// engaged green, while the mix plays nowhere.
TransportLook engageLook(PresenceText::EngageState state, const QString& label);
TransportLook recordLook(bool recording);

} // namespace olbrix::TivaneCanvasHeaderText
