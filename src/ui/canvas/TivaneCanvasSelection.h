#pragma once

#include "app/chain/MixChannel.h"
#include "app/shell/ChannelSelection.h"
#include "core/AudioDeviceInfo.h"
#include "core/SourceKind.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace olbrix {

struct TivaneCanvasGraph;

// How the canvas follows the window's sidebar selection. Plain rules.
namespace TivaneCanvasSelection {

// The node the sidebar's selection stands for: an application's or input's source node, an
// output device's node when some mix plays to it, Main's bus for the system mix; none when the
// selection is not in the graph.
std::optional<QString> nodeID(const ChannelSelection& selection, const TivaneCanvasGraph& graph,
    const std::vector<MixChannel>& channels, const QList<AudioDeviceInfo>& devices);
// What recording the selection means: the application or input itself, else the system mix.
SourceKind recordSource(const ChannelSelection& selection);
// The destination of the selected bus, rack or plug-in; Main otherwise.
QString focusDestID(const TivaneCanvasGraph& graph, const std::optional<QString>& selectedID);

} // namespace TivaneCanvasSelection

} // namespace olbrix
