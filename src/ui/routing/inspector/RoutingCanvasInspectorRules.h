#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"
#include "ui/routing/RoutingCanvasFocus.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The routing diagram inspector's pure rules: which page a focus shows, and the texts, rows and
// edits its pages derive from the mix, the device list and the process list. Main thread.
namespace olbrix::RoutingCanvasInspectorRules {

using Rows = QList<QPair<QString, QString>>;

struct Page {
    enum class Kind { none, missing, source, mix, device, pendingApp, pendingInput };
    Kind kind = Kind::none;
    // What the missing page says.
    QString message;
    // Where the focused thing stands in the list it was found in.
    int index = -1;
    friend bool operator==(const Page&, const Page&) = default;
};

// Looked up again at every redraw: a focus naming something gone shows the missing page.
Page page(const std::optional<RoutingCanvasFocus>& focus, const std::vector<MixChannel>& channels,
    const std::vector<MixDestination>& destinations, const QList<AudioDeviceInfo>& outputs,
    const QList<AudioProcessInfo>& processes, const QList<AudioDeviceInfo>& inputs);

QString kindText(const SourceKind& kind);
QString kindSymbol(const SourceKind& kind);
QColor kindTint(const SourceKind& kind);

bool isMuted(float gain);

// The largest of the mixes' delays, 0 for none; `latencyMs` answers 0 where no engine runs yet.
double sourceDelayMs(const MixChannel& channel, const std::vector<MixDestination>& destinations,
    const std::function<double(const QString&)>& latencyMs);
QStringList routedNames(const MixChannel& channel, const std::vector<MixDestination>& destinations);
Rows sourceDetails(const MixChannel& channel, const QStringList& mixNames, double delayMs);

Rows pendingAppRows(const AudioProcessInfo& process);
QString pendingAppSubtitle(const AudioProcessInfo& process);
Rows pendingInputRows(const AudioDeviceInfo& device, const QString& sampleRate);
QString pendingInputSubtitle(const AudioDeviceInfo& device);

// The sources feeding the mix, in the mix's source order.
QStringList feederNames(const QString& destinationID, const std::vector<MixChannel>& channels);
QString mixSubtitle(const MixDestination& destination, int feeders);
QString mixSymbol(const MixDestination& destination);
QColor mixTint(const MixDestination& destination);
// "Main mix" or "Send": the subtitle of a mix's switch row.
QString mixRole(const MixDestination& destination);
Rows mixDetails(const QStringList& feeders, double latencyMs, int outputCount);
// The Plug-ins group's trailing text: the delay while there is one.
std::optional<QString> pluginTrailing(double latencyMs);

struct SlotMove {
    QString title;
    int from = 0;
    // Counted before the slot is taken out, as InsertChain::move takes it.
    int to = 0;
    friend bool operator==(const SlotMove&, const SlotMove&) = default;
};
QList<SlotMove> slotMoves(int index, int count);

QString outputRowSubtitle(const AudioDeviceInfo& device);
QString deviceSubtitle(const AudioDeviceInfo& device);
QStringList carrying(const QString& uid, const std::vector<MixDestination>& destinations);
Rows deviceDetails(const AudioDeviceInfo& device, const QString& sampleRate, const QStringList& carrying);

// The destination's outputs after one device's switch is flipped: on when absent (appended),
// off when present (every copy removed).
QStringList outputToggle(const std::optional<MixDestination>& destination, const QString& uid);

} // namespace olbrix::RoutingCanvasInspectorRules
