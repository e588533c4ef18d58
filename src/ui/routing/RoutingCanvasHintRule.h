#pragma once

#include "app/chain/MixChannel.h"
#include "core/AudioDeviceInfo.h"
#include "ui/routing/RoutingCanvasLayout.h"

#include <QList>
#include <QRectF>
#include <vector>

// When and where the diagram shows the phone-speaker hint. Pure functions.
namespace olbrix::RoutingCanvasHintRule {

inline constexpr QSizeF kSize { 216, 154 };

// Some source is an input device that is a phone (by the first record with its id in
// `inventory`, every device the system reports), and no listed output (`outputDevices`) can
// reach a phone.
bool showsHint(const std::vector<MixChannel>& channels, const QList<AudioDeviceInfo>& inventory,
    const QList<AudioDeviceInfo>& outputDevices);

// x 26, 28 points below the lowest device card, else the lowest mix card, else the layout.
QRectF hintRect(const RoutingCanvasGeometry& geometry);

} // namespace olbrix::RoutingCanvasHintRule
