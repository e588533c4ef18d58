#pragma once

#include "app/chain/MixDestination.h"
#include "core/AudioDeviceInfo.h"
#include "ui/routing/RoutingCanvasLayout.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <vector>

// The board's rules apart from its drawing: card keys, the output devices some mix uses, the
// board's size with the user's card moves, and the zoom steps. Pure functions.
namespace olbrix::RoutingCanvasBoard {

// The drag offsets of the cards by card key, in board points.
using Offsets = QHash<QString, QPointF>;

QString sourceKey(const QString& channelID);
QString mixKey(const QString& destinationID);
QString deviceKey(const QString& uid);
inline const QString kHintKey = QStringLiteral("hint:iphone-speakers");

// Each output device of `outputDevices` (the visible outputs as published) that some mix plays
// to, once, in order of first reference (Main's outputs first). A UID no listed device has
// yields nothing.
QList<AudioDeviceInfo> usedDevices(
    const std::vector<MixDestination>& destinations, const QList<AudioDeviceInfo>& outputDevices);

// The layout's size, widened and deepened to 40 points past the right-most and lowest moved
// card, plus 180 points at the bottom (room for the phone-speaker hint). Never smaller than the
// layout; the hint's offset and the captions do not count.
QSizeF boardSize(const RoutingCanvasGeometry& geometry, const Offsets& moved);

// `rect` moved by the offset under `key` (none: not moved).
QRectF placed(const QRectF& rect, const QString& key, const Offsets& moved);

// The zoom after "−" and "+": steps of 0.1 within 0.5…1.6.
double zoomedOut(double zoom);
double zoomedIn(double zoom);
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 1.6;
// "100%": the zoom in whole percent, halves away from zero.
QString zoomLabel(double zoom);

} // namespace olbrix::RoutingCanvasBoard
