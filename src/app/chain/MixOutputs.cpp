/*
 * Edits the output settings held in the destinations' values and carries them to the routing
 * engine. Choosing outputs or setting a delay changes just the value here, while a new clock or
 * drift flag also goes straight to the engine. At engage, startAll adds each destination to the
 * engine, pushes its settings and starts it; restart and follow later go through the same start,
 * which stops the destination before pushing again. Along the way the two playing maps record what
 * each destination was started on, and stopAll empties them.
 */
#include "app/chain/MixOutputs.h"

#include "app/chain/MixFailure.h"
#include "app/chain/MixPresence.h"
#include "app/chain/MixStatusLine.h"
#include "app/chain/MixStatusText.h"
#include "audio/MultiOutputDevice.h"
#include "audio/RoutingEngine.h"
#include "core/AppIdentity.h"
#include "core/OutputRouting.h"

#include <algorithm>
#include <cmath>

namespace olbrix {

namespace {
// Drops the entries whose key, an output UID, is not in the list; used for both the drift flags
// and the delay pads.
template <typename Map> void keepOnly(Map& map, const QStringList& uids)
{
    std::erase_if(map, [&](const auto& entry) { return !uids.contains(entry.first); });
}
} // namespace

MixOutputs::MixOutputs(std::vector<MixDestination>& destinations, RoutingEngine& routing,
    MixStatusLine& status, DeviceName deviceName)
    : m_destinations(destinations)
    , m_routing(routing)
    , m_status(status)
    , m_deviceName(std::move(deviceName))
    , m_logger(kApplicationPrefix, "chain")
{
}

MixDestination* MixOutputs::find(const QString& id)
{
    const auto found = std::find_if(
        m_destinations.begin(), m_destinations.end(), [&](const MixDestination& d) { return d.id == id; });
    return found == m_destinations.end() ? nullptr : &*found;
}

// Shares the search of the non-const overload; the cast is harmless because that search modifies
// nothing.
const MixDestination* MixOutputs::find(const QString& id) const
{
    return const_cast<MixOutputs*>(this)->find(id);
}

bool MixOutputs::choose(const QStringList& uids, const QString& destinationID)
{
    MixDestination* destination = find(destinationID);
    if (!destination)
        return false;
    // The whole value is copied so that one comparison at the end covers the outputs, flags, pads
    // and clock together, and choosing the same outputs again emits nothing.
    const MixDestination before = *destination;
    destination->outputUIDs = uids;
    // Settings of outputs that left go with them, so an output chosen again later starts from the
    // defaults. With A and B chosen and then only B, A's flag and pad are erased, and the clock
    // too if it was A.
    keepOnly(destination->driftEnabled, uids);
    keepOnly(destination->outputDelayMs, uids);
    if (destination->preferredClockUID && !uids.contains(*destination->preferredClockUID))
        destination->preferredClockUID.reset();
    if (*destination != before)
        emit destinationChanged(destinationID);
    return true;
}

bool MixOutputs::setPreferredClock(const std::optional<QString>& uid, const QString& destinationID)
{
    MixDestination* destination = find(destinationID);
    // An empty uid is accepted and clears the preference; a given one must be among the chosen
    // outputs.
    if (!destination || (uid && !destination->outputUIDs.contains(*uid)))
        return false;
    if (destination->preferredClockUID != uid) {
        destination->preferredClockUID = uid;
        emit destinationChanged(destinationID);
    }
    // Pushed even when the value did not change, so the engine holds the same clock as the
    // destination.
    m_routing.setPreferredClock(uid, destinationID);
    return true;
}

bool MixOutputs::setDriftEnabled(bool on, const QString& uid, const QString& destinationID)
{
    MixDestination* destination = find(destinationID);
    if (!destination || !destination->outputUIDs.contains(uid))
        return false;
    const auto existing = destination->driftEnabled.find(uid);
    // A missing entry counts as a change even when the new flag equals the default, so an explicit
    // choice is stored.
    if (existing == destination->driftEnabled.end() || existing->second != on) {
        destination->driftEnabled[uid] = on;
        emit destinationChanged(destinationID);
    }
    m_routing.setDriftEnabled(on, uid, destinationID);
    return true;
}

bool MixOutputs::isDriftEnabled(const QString& uid, const QString& destinationID) const
{
    const MixDestination* destination = find(destinationID);
    if (!destination)
        return false;
    // Without a preferred clock the system's default output stands in. The clock device is what
    // the others are compensated against, so it never counts as drift-compensated itself.
    const auto clock = destination->preferredClockUID ? destination->preferredClockUID
                                                      : MultiOutputDevice::defaultOutputUID();
    if (clock && *clock == uid)
        return false;
    if (const auto entry = destination->driftEnabled.find(uid); entry != destination->driftEnabled.end())
        return entry->second;
    // With no stored flag, compensation is on as soon as there are several outputs. For A and B
    // with A as the clock, B answers true; a lone output has nothing to drift against and answers
    // false.
    return destination->outputUIDs.size() > 1;
}

void MixOutputs::setDelayMs(double milliseconds, const QString& uid, const QString& destinationID)
{
    MixDestination* destination = find(destinationID);
    // NaN has to be refused here: it would pass through the min and max below unchanged, and would
    // differ from every stored value.
    if (!destination || std::isnan(milliseconds) || !destination->outputUIDs.contains(uid))
        return;
    // 750 becomes 500 and -20 becomes 0.
    const double limited = std::max(std::min(milliseconds, kMaxDelayPadMs), 0.0);
    const auto existing = destination->outputDelayMs.find(uid);
    if (existing == destination->outputDelayMs.end() || existing->second != limited) {
        destination->outputDelayMs[uid] = limited;
        emit destinationChanged(destinationID);
    }
    // Said even when the pad stays the same, with the limited value rather than the one asked for.
    m_status.say(MixStatusText::delayPad(limited));
}

QString MixOutputs::summary(const MixDestination& destination, const QStringList& playing) const
{
    const auto route = OutputRouting::route(playing, MultiOutputDevice::defaultOutputUID());
    // "drift-compensated" only when it is true of every output the aggregate does not clock from.
    const auto clock = destination.preferredClockUID ? destination.preferredClockUID
                                                     : MultiOutputDevice::defaultOutputUID();
    // Counts the aggregate's non-clock outputs whose compensation is off: if B and C follow clock
    // A and B's flag is off, the count is 1. A route that is no aggregate leaves it at 0.
    qsizetype driftOff = 0;
    // Named: the aggregate points into it.
    const auto clockedRoute = OutputRouting::route(playing, clock);
    if (const auto* aggregate = clockedRoute.asAggregate())
        for (const QString& uid : aggregate->others)
            if (!isDriftEnabled(uid, destination.id))
                ++driftOff;
    return MixStatusText::outputSummary(route, driftOff);
}

QStringList MixOutputs::toPlay(const MixDestination& destination, const Present& present)
{
    if (!present)
        return destination.outputUIDs;
    const QStringList playable = MixPresence::playableOutputs(destination.outputUIDs, *present);
    return playable.isEmpty() ? destination.outputUIDs : playable;
}

void MixOutputs::push(const MixDestination& destination, const Present& present)
{
    pushOutputs(destination, toPlay(destination, present));
}

// Every output's flag is pushed, its default (on) included: the routing engine cannot forget a
// flag, and an output chosen again must not bring back the flag it had before it left.
void MixOutputs::pushOutputs(const MixDestination& destination, const QStringList& outputs)
{
    // Takes the outputs separately from the destination because they may be fewer than the chosen
    // ones; the flags below still cover every chosen output, present or not.
    m_routing.setOutputs(outputs, destination.id);
    m_routing.setPreferredClock(destination.preferredClockUID, destination.id);
    for (const QString& uid : destination.outputUIDs) {
        const auto entry = destination.driftEnabled.find(uid);
        m_routing.setDriftEnabled(
            entry == destination.driftEnabled.end() || entry->second, uid, destination.id);
    }
}

// The recorded list and the list handed to the engine can differ. If A and B are chosen and
// neither is present, the record is empty while the engine still gets A and B, so the start can
// name what is missing.
void MixOutputs::start(const MixDestination& destination, const Present& present)
{
    m_routing.stopDestination(destination.id);
    m_playingClock.erase(destination.id);
    m_playing[destination.id]
        = present ? MixPresence::playableOutputs(destination.outputUIDs, *present) : destination.outputUIDs;
    const QStringList outputs = toPlay(destination, present);
    pushOutputs(destination, outputs);
    // With no chosen output the destination stays stopped, after its empty settings have been
    // pushed.
    if (destination.outputUIDs.isEmpty())
        return;
    const auto preferredMain = MultiOutputDevice::defaultOutputUID();
    m_routing.startDestination(destination.id, preferredMain);
    // The clock the routing engine chose, by the same rule.
    const auto route = OutputRouting::route(
        outputs, destination.preferredClockUID ? destination.preferredClockUID : preferredMain);
    // Reached only when the start did not throw, so a failed start leaves no clock recorded. A
    // single direct output has no entry either.
    if (const auto* aggregate = route.asAggregate())
        m_playingClock[destination.id] = aggregate->main;
}

bool MixOutputs::restart(const MixDestination& destination, const Present& present)
{
    try {
        start(destination, present);
    } catch (const std::exception& error) {
        // Stopped and silent; its sources stay connected and the mix stays engaged.
        m_status.sayAbout(
            destination.id, MixStatusText::couldNotSwitch(destination.name, failureText(error)));
        return false;
    }
    return true;
}

// A destination that fails to start does not hold back the rest: its failure is collected in words
// and the loop goes on.
MixOutputs::Started MixOutputs::startAll(
    const Present& present, const std::function<void(const QString& id)>& prepare)
{
    Started started;
    m_playing.clear();
    m_playingClock.clear();
    // Iterates over a copy, so the loop stays valid whatever the prepare callback does to the
    // shared list.
    const std::vector<MixDestination> destinations = m_destinations;
    for (const MixDestination& destination : destinations) {
        // The engine's destination must exist before prepare and push address it by id. One
        // without outputs gets this far but is not started.
        m_routing.addDestination(destination.id);
        prepare(destination.id);
        push(destination, present);
        if (destination.outputUIDs.isEmpty())
            continue;
        try {
            start(destination, present);
            started.any = true;
        } catch (const std::exception& error) {
            // The log gets the technical description, while the returned text names the device as
            // the window does.
            m_logger.error(QStringLiteral("destination %1 failed to start: %2")
                               .arg(destination.id, technicalDescription(error))
                               .toStdString());
            started.failures << MixStatusText::failure(destination.name, failureText(error));
        }
    }
    return started;
}

// Three cases: stop silences the destination, keep leaves the engine untouched, and anything else
// restarts it on the outputs present now. Each returns the sentence to show.
QString MixOutputs::follow(const MixWorldPlan::OutputChange& change, const Present& present)
{
    using Act = MixWorldPlan::OutputChange::Act;
    const MixDestination destination = *find(change.destinationID);
    QStringList gone;
    QStringList back;
    for (const QString& uid : change.gone)
        gone << m_deviceName(uid);
    for (const QString& uid : change.back)
        back << m_deviceName(uid);
    if (change.act == Act::stop) {
        m_routing.stopDestination(destination.id);
        // Emptied rather than erased, since an empty list marks a destination that is stopped
        // while the mix is engaged.
        m_playing[destination.id].clear();
        m_playingClock.erase(destination.id);
        return MixStatusText::outputsLost(destination.name, gone);
    }
    if (change.act == Act::keep) {
        // Just the record is brought up to date; what the engine plays goes on without
        // interruption.
        m_playing[destination.id] = change.playable;
        return MixStatusText::outputsChanged(destination.name, change.playable.size(), gone, back);
    }
    try {
        start(destination, present);
    } catch (const std::exception& error) {
        return MixStatusText::couldNotSwitch(destination.name, failureDescription(error));
    }
    // A destination that had been silent is reported as back; one that was playing is reported as
    // changed, with what left and what returned.
    if (change.wasStopped)
        return MixStatusText::outputsBack(destination.name, back);
    return MixStatusText::outputsChanged(destination.name, change.playable.size(), gone, back);
}

void MixOutputs::stopAll()
{
    for (const MixDestination& destination : m_destinations)
        m_routing.stopDestination(destination.id);
    m_playing.clear();
    m_playingClock.clear();
}

void MixOutputs::forget(const QString& destinationID)
{
    m_playing.erase(destinationID);
}

QString MixOutputs::failureText(const std::exception& error) const
{
    using DeviceError = MultiOutputDevice::DeviceError;
    // The pointer form of the cast gives null for other exceptions, which then get the general
    // description.
    const auto* output = dynamic_cast<const DeviceError*>(&error);
    // For an unknown device the error's text is its UID, so the error is built anew around the
    // displayed name before it is described.
    if (output && output->kind() == DeviceError::Kind::unknownDevice)
        return DeviceError::unknownDevice(m_deviceName(output->text())).description();
    return failureDescription(error);
}

} // namespace olbrix
