#pragma once

#include "ui/routing/RoutingCanvasMode.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <optional>

namespace olbrix {

// One row caption of the diagram: "sources", "mixes" or "outputs".
struct RoutingCanvasTier {
    QString id;
    QString title;
    QString help;
    QPointF origin;
    friend bool operator==(const RoutingCanvasTier&, const RoutingCanvasTier&) = default;
};

// Where every card sits on the board, in board points (origin top-left, y down).
struct RoutingCanvasGeometry {
    QHash<QString, QRectF> sources;
    QHash<QString, QRectF> mixes;
    // By device UID.
    QHash<QString, QRectF> devices;
    // Top row first; empty in the mixer row.
    QList<RoutingCanvasTier> tiers;
    std::optional<QRectF> placeholder;
    QSizeF size;
};

namespace RoutingCanvasLayout {

inline constexpr QSizeF kSourceCard { 176, 208 };
inline constexpr QSizeF kMixCard { 216, 208 };
inline constexpr QSizeF kDeviceCard { 176, 126 };

// The cards of both modes: diagram (three rows, each centred over the widest) or mixer (one row
// of groups). Total: empty lists give a board with no card.
RoutingCanvasGeometry compute(const QStringList& sources, const QStringList& mixes,
    const QStringList& devices, bool needsPlaceholder, RoutingCanvasMode mode);

} // namespace RoutingCanvasLayout
} // namespace olbrix
