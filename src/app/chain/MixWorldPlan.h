#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "core/AudioDeviceInfo.h"
#include "core/AudioProcessInfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// What the mix does when the audio server's world changes: sources that follow their application
// or device to a new object, sources let go of and taken again, destinations stopped, kept or
// started again. Pure: the mix controller gathers what it holds and what the world has, and applies
// the plan step by step.
namespace olbrix::MixWorldPlan {

// Why a source let go of by the world waits: its program or device is gone, or every destination
// it feeds goes nowhere.
enum class Waiting { absent, parked };

// The world as the inventories publish it now.
struct World {
    bool serverAnswering = true;
    QList<AudioDeviceInfo> devices;
    QList<AudioProcessInfo> processes;
    // This program's own process object, never taken for a source.
    std::optional<std::uint32_t> ownProcess;
};

// What the mix holds that following the world reads.
struct Mix {
    std::vector<MixChannel> channels;
    std::vector<MixDestination> destinations;
    bool engaged = false;
    // What each source follows when its object goes: an application's bundle id, a device's UID.
    std::map<QString, QString> identities;
    // Per application source: other programs of its application the user left out of the mix.
    std::map<QString, QSet<std::uint32_t>> bystanders;
    // While engaged: the sources open now, those waiting, the outputs each destination was last
    // started on (empty: stopped) and the clock device of those playing through an aggregate.
    QSet<QString> open;
    std::map<QString, Waiting> waiting;
    std::map<QString, QStringList> playing;
    std::map<QString, QString> playingClock;
};

// A source whose program or device went follows another of the same application or UID.
struct Retarget {
    QString sourceID;
    SourceKind kind;
    friend bool operator==(const Retarget&, const Retarget&) = default;
};

// While engaged: a source let go of (closed, waiting as `waitAs`), one waiting parked that is now
// gone as well, or one taken again.
struct Hold {
    enum class Act { letGo, markAbsent, takeAgain };
    QString sourceID;
    Act act = Act::letGo;
    // letGo: why it waits; takeAgain: why it waited.
    Waiting waiting = Waiting::absent;
    friend bool operator==(const Hold&, const Hold&) = default;
};

// While engaged: a destination whose playable outputs changed is stopped (none left), kept playing
// to the rest (it lost only outputs its clock does not depend on) or started again.
struct OutputChange {
    enum class Act { stop, keep, restart };
    QString destinationID;
    Act act = Act::restart;
    QStringList playable;
    // UIDs of the outputs that went and came back since it last started.
    QStringList gone;
    QStringList back;
    // It was stopped before: it comes back rather than changes.
    bool wasStopped = false;
    friend bool operator==(const OutputChange&, const OutputChange&) = default;
};

struct Plan {
    // The server stopped answering: the run ends, nothing else.
    bool serverGone = false;
    std::vector<Retarget> retargets;
    // The bystanders of each present application source, as seen now.
    std::map<QString, QSet<std::uint32_t>> bystanders;
    std::vector<Hold> holds;
    std::vector<OutputChange> outputs;
};

// Whether the source's program or device is listed (the system mix while the server answers);
// true without a world to go by.
bool isPresent(const MixChannel& channel, const std::optional<World>& world);

// The outputs present, or without a world to go by every chosen one.
QSet<QString> outputsTakenAsPresent(
    const std::vector<MixDestination>& destinations, const std::optional<World>& world);

// Whether the source may be tapped now: it is present and a destination it feeds can play.
bool mayTake(const MixChannel& channel, const std::vector<MixDestination>& destinations,
    const std::optional<World>& world);

// Which sources are let go of or taken again, from the mix as it is (`open`, `waiting`).
std::vector<Hold> planHolds(const Mix& mix, const std::optional<World>& world);

// The whole plan for `world`: retargets first, then (engaged) the holds on the retargeted mix and
// the destinations' outputs.
Plan plan(const Mix& mix, const World& world);

} // namespace olbrix::MixWorldPlan
