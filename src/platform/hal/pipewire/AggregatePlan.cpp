#include "platform/hal/pipewire/AggregatePlan.h"

#include <algorithm>

namespace hal::pipewire {

namespace {

constexpr std::uint32_t kMaxBlockFrames = 4096;

using LegRole = AggregatePlan::LegRole;

// The clock device is one of the sub-devices the aggregate plays to.
bool clockDevicePlays(const AggregateObject& aggregate, std::size_t outputs)
{
    const auto& subs = aggregate.subDevices;
    const auto at = std::size_t(std::find_if(subs.begin(), subs.end(), [&](const auto& sub) {
        return sub.uid == aggregate.clockUID;
    }) - subs.begin());
    return at < subs.size() && outputs > 0 && (aggregate.stacked || at < outputs);
}

AggregatePlan::Role joinRoleOf(const AggregateObject& aggregate, const AggregatePlan& plan, bool joinable)
{
    const bool reads = !plan.inputChannels.empty();
    const bool plays = !plan.outputChannels.empty();
    if (joinable && reads && !plays)
        return AggregatePlan::Role::reader;
    if (joinable && !reads && clockDevicePlays(aggregate, plan.outputChannels.size()))
        return AggregatePlan::Role::player;
    return AggregatePlan::Role::own;
}

StreamRequest readingRequest(
    const AggregateObject& aggregate, const AggregateObject::Stream& stream, const StreamNaming& naming)
{
    StreamRequest request;
    request.nodeName = naming.nodeName;
    request.mediaName = aggregate.name;
    request.target = stream.node;
    request.removedWithTarget = naming.removedWithTarget;
    request.latencyFrames = naming.latencyFrames;
    request.capture = true;
    // A stereo tap is read from the programs themselves, linked by the tap: one wake-up a cycle
    // fewer than from its sink's monitor. A mono one keeps the monitor, whose sink mixes it down.
    if (stream.monitor && stream.positions == std::vector<std::string> { "FL", "FR" })
        request.tapReader = stream.node;
    else
        request.monitor = stream.monitor;
    request.channels = stream.channels;
    request.positions = stream.positions;
    request.rate = aggregate.sampleRate;
    request.group = naming.group;
    return request;
}

StreamRequest playingRequest(const AggregateObject& aggregate, const AggregateObject::SubDevice& sub,
    std::uint32_t channels, const StreamNaming& naming)
{
    StreamRequest request;
    request.nodeName = naming.nodeName;
    request.mediaName = aggregate.name;
    request.target = sub.uid;
    request.removedWithTarget = naming.removedWithTarget;
    request.latencyFrames = naming.latencyFrames;
    request.channels = channels;
    if (channels == sub.channels)
        request.positions = sub.positions;
    request.rate = aggregate.sampleRate;
    // A sub-device with drift off keeps a driver of its own.
    if (sub.uid == aggregate.clockUID || sub.drift)
        request.group = naming.group;
    return request;
}

// One leg per input stream, reading it into its own buffer.
void addReadingLegs(AggregatePlan& plan, const AggregateObject& aggregate, const StreamNaming& naming)
{
    for (const auto& stream : aggregate.streams) {
        if (!stream.input) {
            plan.outputChannels.push_back(stream.channels);
            continue;
        }
        AggregatePlan::Leg leg;
        leg.buffer = std::uint32_t(plan.inputChannels.size());
        leg.channels = stream.channels;
        leg.request = readingRequest(aggregate, stream, naming);
        plan.inputChannels.push_back(stream.channels);
        plan.legs.push_back(std::move(leg));
    }
}

LegRole playingRole(bool clock, bool player, bool inStep, bool grouped)
{
    if (clock && !player)
        return inStep ? LegRole::leadsPlayingInStep : LegRole::leadsPlaying;
    return inStep && grouped ? LegRole::inStep : LegRole::ringed;
}

// One leg per sub-device, playing its output buffer (stacked: the one buffer); answers the clock
// device's leg (the number of legs when it has none).
std::size_t addPlayingLegs(AggregatePlan& plan, const AggregateObject& aggregate, const StreamNaming& naming)
{
    const bool player = plan.role == AggregatePlan::Role::player;
    // A player's outputs play the block of their own cycle, whichever stream ran it.
    const bool inStep = aggregate.subDevices.size() > 1 || player;
    std::size_t clockLeg = plan.legs.size();
    for (std::size_t i = 0; i < aggregate.subDevices.size() && !plan.outputChannels.empty(); ++i) {
        const auto& sub = aggregate.subDevices[i];
        const std::uint32_t buffer = aggregate.stacked ? 0 : std::uint32_t(i);
        if (buffer >= plan.outputChannels.size())
            break;
        AggregatePlan::Leg leg;
        leg.buffer = buffer;
        leg.channels = plan.outputChannels[buffer];
        leg.sink = sub.node;
        leg.request = playingRequest(aggregate, sub, leg.channels, naming);
        const bool clock = sub.uid == aggregate.clockUID;
        leg.role = playingRole(clock, player, inStep, !leg.request.group.empty());
        if (clock) {
            plan.clockSink = sub.node;
            clockLeg = plan.legs.size();
        }
        plan.legs.push_back(std::move(leg));
    }
    return clockLeg;
}

// Without the clock device among them the first stream leads.
void chooseLeader(AggregatePlan& plan)
{
    const auto leads = [](const AggregatePlan::Leg& leg) {
        return leg.role == LegRole::leadsReading || leg.role == LegRole::leadsPlaying
            || leg.role == LegRole::leadsPlayingInStep;
    };
    if (plan.legs.empty() || std::any_of(plan.legs.begin(), plan.legs.end(), leads))
        return;
    LegRole& first = plan.legs.front().role;
    first = first == LegRole::input ? LegRole::leadsReading
        : first == LegRole::inStep  ? LegRole::leadsPlayingInStep
                                    : LegRole::leadsPlaying;
}

} // namespace

AggregatePlan planAggregate(
    const AggregateObject& aggregate, const StreamNaming& naming, std::uint32_t quantum, bool joinable)
{
    AggregatePlan plan;
    // Two cycles: a stream on a ring whose cycle runs before the leader's now and then still finds a
    // cycle.
    plan.primeFrames = std::max(quantum, 256u) * 2;
    plan.ringFrames = std::max(plan.primeFrames * 4, 4u * kMaxBlockFrames);
    addReadingLegs(plan, aggregate, naming);
    plan.role = joinRoleOf(aggregate, plan, joinable);
    const std::size_t clockLeg = addPlayingLegs(plan, aggregate, naming);
    if (plan.role == AggregatePlan::Role::player) {
        AggregatePlan::Leg pacer;
        pacer.role = LegRole::pacer;
        pacer.channels = plan.legs[clockLeg].channels;
        pacer.request = plan.legs[clockLeg].request;
        pacer.request.group = naming.group;
        plan.legs.push_back(std::move(pacer));
    } else {
        chooseLeader(plan);
    }
    for (auto& leg : plan.legs)
        leg.request.triggered = leg.role == LegRole::inStep;
    return plan;
}

} // namespace hal::pipewire
