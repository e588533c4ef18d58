#pragma once

#include <QString>

namespace olbrix {

class MixOutputsModel;
class MixRunModel;
class MixSourcesModel;
struct MixChannel;

// What every style shows of a source or destination the audio server's world has left behind.
namespace PresenceText {

// "not running" for an application source whose program is not running, "not connected" for an
// input device that is unplugged; empty while it is there.
QString absence(const MixSourcesModel& sources, const MixChannel& channel);

// Chosen outputs, none of them connected: the destination goes nowhere until one is back.
bool hasLostOutputs(const MixOutputsModel& outputs, const QString& destinationID);
inline const QString lostOutputs = QStringLiteral("Not connected — goes nowhere");

// What the engage control shows: idle, engaged and heard, or engaged while the mix plays nowhere
// (which no style shows in the engaged green: nothing is heard).
enum class EngageState { idle, heard, nowhere };
EngageState engageState(const MixRunModel& run, const MixOutputsModel& outputs);

// The engage control's label: "Engage", "Engaged", or, engaged while the mix plays nowhere,
// "Engaged — no output".
QString engageLabel(const MixRunModel& run, const MixOutputsModel& outputs);
// Its longest label, for controls sized to fit every one.
inline const QString longestEngageLabel = QStringLiteral("Engaged — no output");

} // namespace PresenceText
} // namespace olbrix
