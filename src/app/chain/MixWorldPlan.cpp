/*
 * Compares what the mix holds with one snapshot of the audio server's world and returns the steps
 * that bring the two together, changing neither itself. Retargets are worked out first, engaged or
 * not. While engaged they are applied to a copy of the mix, and the holds are read from that copy,
 * so a source that moved shows up as one to take again under its new object. Each destination's
 * playable outputs are then compared with those it was last started on.
 */
#include "app/chain/MixWorldPlan.h"

#include "app/chain/MixHealth.h"
#include "app/chain/MixPresence.h"

#include <algorithm>

namespace olbrix::MixWorldPlan {

namespace {

// The other processes of an application listed beside the one a source follows.
QSet<std::uint32_t> runningBeside(
    std::uint32_t followed, const QString& identity, const QList<AudioProcessInfo>& processes)
{
    QSet<std::uint32_t> beside;
    for (const AudioProcessInfo& process : processes) {
        if (process.id != followed && process.bundleID == identity)
            beside.insert(process.id);
    }
    return beside;
}

// The application processes present sources follow: none of them is taken by another.
QSet<std::uint32_t> takenProcesses(const std::vector<MixChannel>& channels, const World& world)
{
    // An absent source reserves nothing, since the process it names is no longer listed.
    QSet<std::uint32_t> taken;
    for (const MixChannel& channel : channels) {
        if (const auto* app = std::get_if<AppSource>(&channel.kind); app && isPresent(channel, world))
            taken.insert(app->processObjectID);
    }
    return taken;
}

QSet<std::uint32_t> bystandersOf(const Mix& mix, const QString& sourceID)
{
    const auto found = mix.bystanders.find(sourceID);
    return found == mix.bystanders.end() ? QSet<std::uint32_t>() : found->second;
}

// The input device of that UID listed now (the last one, should two share it).
std::optional<SourceKind> followedDevice(const QString& identity, const World& world)
{
    std::optional<SourceKind> next;
    for (const AudioDeviceInfo& device : world.devices) {
        if (device.uid == identity && device.hasInput())
            next = InputDeviceSource { device.id };
    }
    return next;
}

// Sources whose program or device went follow another of the same application or UID.
void planRetargets(const Mix& mix, const World& world, Plan& plan)
{
    // Grows within the loop, so two absent sources of one application do not end on the same
    // process: if the first follows process 20, 20 is in the set before the second one looks.
    QSet<std::uint32_t> taken = takenProcesses(mix.channels, world);
    for (const MixChannel& channel : mix.channels) {
        const auto identity = mix.identities.find(channel.id);
        if (identity == mix.identities.end())
            continue;
        const auto* app = std::get_if<AppSource>(&channel.kind);
        if (isPresent(channel, world)) {
            // Refreshed only while the source is present. Once its process has gone, the search
            // below relies on the set the mix already holds, which keeps programs the user left
            // out from being picked.
            if (app)
                plan.bystanders[channel.id]
                    = runningBeside(app->processObjectID, identity->second, world.processes);
            continue;
        }
        std::optional<SourceKind> next;
        if (app) {
            if (const auto process = MixPresence::followedProcess(app->processObjectID, identity->second,
                    world.processes, taken + bystandersOf(mix, channel.id), world.ownProcess)) {
                taken.insert(*process);
                next = AppSource { *process };
            }
        } else if (std::holds_alternative<InputDeviceSource>(channel.kind)) {
            // Devices are not reserved as processes are: two sources with the same UID both move
            // to the same device.
            next = followedDevice(identity->second, world);
        }
        if (next)
            plan.retargets.push_back(Retarget { channel.id, *next });
    }
}

// What the retargets leave: each moved source closed, waiting for its new object.
Mix retargeted(Mix mix, const std::vector<Retarget>& retargets)
{
    for (const Retarget& retarget : retargets) {
        for (MixChannel& channel : mix.channels) {
            if (channel.id == retarget.sourceID)
                channel.kind = retarget.kind;
        }
        // Were the source left open, holdOf would find it open and present under its new kind and
        // plan nothing, so the new object would not be opened. Closed and waiting, it gets
        // takeAgain as soon as a destination it feeds can play.
        mix.open.remove(retarget.sourceID);
        mix.waiting[retarget.sourceID] = Waiting::absent;
    }
    return mix;
}

// An open source that may no longer be taken is let go of, and a waiting one that may be taken is
// taken again. Unplug an open input device and the result is letGo as absent; with that wait
// recorded, later plans give nothing until the device is back, then takeAgain.
std::optional<Hold> holdOf(const Mix& mix, const MixChannel& channel, const std::optional<World>& world)
{
    const bool open = mix.open.contains(channel.id);
    const bool present = isPresent(channel, world);
    const bool may = mayTake(channel, mix.destinations, world);
    if (open && !may)
        return Hold { channel.id, Hold::Act::letGo, present ? Waiting::parked : Waiting::absent };
    const auto waiting = mix.waiting.find(channel.id);
    // A source neither open nor waiting is left alone, even when it could be taken.
    if (open || waiting == mix.waiting.end())
        return std::nullopt;
    if (may)
        return Hold { channel.id, Hold::Act::takeAgain, waiting->second };
    // Parked, and now gone as well: said once.
    if (!present && waiting->second == Waiting::parked)
        return Hold { channel.id, Hold::Act::markAbsent, Waiting::absent };
    return std::nullopt;
}

std::optional<OutputChange> outputChangeOf(
    const Mix& mix, const MixDestination& destination, const QSet<QString>& present)
{
    // Without chosen outputs there is nothing the world could take away or bring back.
    if (destination.outputUIDs.isEmpty())
        return std::nullopt;
    OutputChange change;
    change.destinationID = destination.id;
    change.playable = MixPresence::playableOutputs(destination.outputUIDs, present);
    const auto playing = mix.playing.find(destination.id);
    const QStringList before = playing == mix.playing.end() ? QStringList() : playing->second;
    if (change.playable == before)
        return std::nullopt;
    const auto clock = mix.playingClock.find(destination.id);
    // Without a known clock any loss counts as losing it, so the destination is not merely kept.
    // Starting as true also keeps the loop below from reading clock->second when there is no
    // entry. Example: playing A and B on clock A, losing B gives keep, losing A gives restart.
    bool clockGone = clock == mix.playingClock.end();
    for (const QString& uid : before) {
        if (!change.playable.contains(uid)) {
            change.gone << uid;
            clockGone = clockGone || clock->second == uid;
        }
    }
    for (const QString& uid : change.playable) {
        if (!before.contains(uid))
            change.back << uid;
    }
    // A stopped destination that gets here has something playable again, all of it in `back`, so
    // the act stays at its default, restart.
    change.wasStopped = before.isEmpty();
    // An aggregate that lost only outputs its clock does not depend on plays on to the rest
    // without a gap; it is made again when one comes back.
    if (change.playable.isEmpty())
        change.act = OutputChange::Act::stop;
    else if (change.back.isEmpty() && !clockGone)
        change.act = OutputChange::Act::keep;
    return change;
}

} // namespace

bool isPresent(const MixChannel& channel, const std::optional<World>& world)
{
    if (!world)
        return true;
    if (const auto* app = std::get_if<AppSource>(&channel.kind)) {
        return std::any_of(world->processes.begin(), world->processes.end(),
            [&](const AudioProcessInfo& p) { return p.id == app->processObjectID; });
    }
    if (const auto* input = std::get_if<InputDeviceSource>(&channel.kind)) {
        // The device has to offer input still; being listed under the same id is not enough.
        return std::any_of(world->devices.begin(), world->devices.end(),
            [&](const AudioDeviceInfo& d) { return d.id == input->deviceID && d.hasInput(); });
    }
    return world->serverAnswering;
}

QSet<QString> outputsTakenAsPresent(
    const std::vector<MixDestination>& destinations, const std::optional<World>& world)
{
    if (world)
        return MixHealth::outputUIDs(world->devices);
    // With no list to check against, every chosen output counts, so not knowing the devices parks
    // no source.
    QSet<QString> chosen;
    for (const MixDestination& destination : destinations)
        chosen.unite(QSet<QString>(destination.outputUIDs.begin(), destination.outputUIDs.end()));
    return chosen;
}

bool mayTake(const MixChannel& channel, const std::vector<MixDestination>& destinations,
    const std::optional<World>& world)
{
    return isPresent(channel, world)
        && MixPresence::mayTake(channel, destinations, outputsTakenAsPresent(destinations, world));
}

std::vector<Hold> planHolds(const Mix& mix, const std::optional<World>& world)
{
    std::vector<Hold> holds;
    for (const MixChannel& channel : mix.channels) {
        if (auto hold = holdOf(mix, channel, world))
            holds.push_back(std::move(*hold));
    }
    return holds;
}

Plan plan(const Mix& mix, const World& world)
{
    Plan plan;
    // Leaves before the lists are read, so whatever they lack is not mistaken for programs that
    // quit or devices unplugged.
    if (!world.serverAnswering) {
        plan.serverGone = true;
        return plan;
    }
    planRetargets(mix, world, plan);
    // Sources follow their programs and devices even when nothing plays; holds and output changes
    // only make sense against a running mix.
    if (!mix.engaged)
        return plan;
    const Mix after = retargeted(mix, plan.retargets);
    plan.holds = planHolds(after, world);
    const QSet<QString> present = MixHealth::outputUIDs(world.devices);
    for (const MixDestination& destination : after.destinations) {
        if (auto change = outputChangeOf(after, destination, present))
            plan.outputs.push_back(std::move(*change));
    }
    return plan;
}

} // namespace olbrix::MixWorldPlan
