/*
 * Changes the emulated audio world and keeps its clocks: devices, aggregates, client processes,
 * faults and time are altered here, and listeners are told through notify(). The public methods
 * work on one shared Impl, most of them under a WorldChange or its mutex, and hand longer work to
 * Impl methods or small helpers. An aggregate is built from sub-devices and taps, takes its timing
 * from a clock device, and either runs in step with that device or schedules its own cycles. A
 * physical device may skip cycles while nothing needs them; settleMonitor() later fills the gap
 * with silence, so its position in time stays right. Code that removes an object must first read
 * what it still needs from it, then clear the references others hold.
 */
#include "platform/hal/EmulatedServerImpl.h"

#include <algorithm>
#include <cmath>

namespace hal {

namespace {
// The margin a sub-device that is not the clock device keeps in the aggregate's ring: it reads that
// far behind what the aggregate made, so its drift can wander either way.
constexpr std::uint32_t kSlackFrames = 128;
// A device described without a clock domain gets one of its own, numbered after its id here.
constexpr std::uint32_t kOwnClockDomains = 1u << 24;
}

// ---- aggregates

namespace {

// Searches the aggregates as well as the physical devices, private ones included, so a new
// aggregate cannot take a UID that is in use by either kind.
bool uidTaken(const EmulatedServer::Impl& s, const std::string& uid)
{
    return std::any_of(
        s.devices.begin(), s.devices.end(), [&](const auto& entry) { return entry.second->desc.uid == uid; });
}

// The last physical device with this UID, or 0.
ObjectID physicalDeviceWithUID(const EmulatedServer::Impl& s, const std::string& uid)
{
    // The loop does not stop at the first match: addDevice() accepts a UID that is already
    // present, and then the device added last wins. Zero means no match, which addSubDevices()
    // turns into an error.
    ObjectID found = 0;
    for (ObjectID id : s.deviceOrder) {
        if (s.physicalDevice(id) && s.device(id)->desc.uid == uid)
            found = id;
    }
    return found;
}

// Fills agg.subs in the order of the description, and that order later sets the order of the
// streams and the channel offsets. On an unknown UID it returns at once with agg half filled, so
// the caller must discard it. The channel fields are set later, by addOutputStreams().
OSStatus addSubDevices(const EmulatedServer::Impl& s, const Dictionary& description, Device& agg)
{
    for (const Dictionary& entry : entriesOf(description, aggregate_key::subDevices)) {
        SubDevice sub;
        sub.uid = textOf(entry, aggregate_key::uid);
        sub.device = physicalDeviceWithUID(s, sub.uid);
        if (!sub.device)
            return kBadDeviceError;
        sub.driftCompensated = flagOf(entry, aggregate_key::driftCompensation);
        agg.subs.push_back(std::move(sub));
    }
    return kNoError;
}

// The pointers put in taps refer to entries inside s.taps, so they hold only while those entries
// stay there; the caller uses them within the same call. What the aggregate keeps for later is the
// UUID.
OSStatus addTaps(
    const EmulatedServer::Impl& s, const Dictionary& description, Device& agg, std::vector<const Tap*>& taps)
{
    for (const Dictionary& entry : entriesOf(description, aggregate_key::taps)) {
        const std::string tapUUID = textOf(entry, aggregate_key::uid);
        const auto found = std::find_if(s.taps.begin(), s.taps.end(),
            [&](const auto& t) { return t.second.description.uuid == tapUUID; });
        if (found == s.taps.end())
            return kBadObjectError;
        taps.push_back(&found->second);
        agg.tapUUIDs.push_back(tapUUID);
    }
    return kNoError;
}

// The sub-device named the main one, else the first; none without sub-devices.
const Device* clockSubDevice(const EmulatedServer::Impl& s, const Device& agg, const std::string& mainUID)
{
    // A main UID that matches nothing is not an error. With sub-devices A and B, naming B gives B,
    // while naming C or nothing gives A. If the same UID is listed twice, the last match counts.
    const Device* clock = nullptr;
    for (const auto& sub : agg.subs) {
        if (sub.uid == mainUID)
            clock = s.device(sub.device);
    }
    if (!clock && !agg.subs.empty())
        clock = s.device(agg.subs.front().device);
    return clock;
}

// Copies the values once, while the aggregate is being built. The same rate, drift and buffer size
// give both devices cycles of the same length, which running in step depends on.
void followClockDevice(Device& agg, const Device& clock)
{
    agg.clockDevice = clock.id;
    agg.desc.nominalSampleRate = clock.desc.nominalSampleRate;
    agg.desc.driftPPM = clock.desc.driftPPM;
    agg.desc.clockDomain = clock.desc.clockDomain;
    agg.desc.bufferFrames = clock.desc.bufferFrames;
    // The clock device plays each cycle's frames in that cycle, as it would its own.
    agg.desc.latencyFrames = clock.desc.latencyFrames;
    agg.desc.safetyOffsetFrames = clock.desc.safetyOffsetFrames;
    // An aggregate in step gets no cycles of its own from startClock(). Instead inStepAggregates()
    // lists it under its clock device, and needsCycles() keeps that device running for it.
    agg.inStep = true;
}

// A tap-only aggregate runs at the taps' rate on the default output's clock.
void followDefaultOutput(const EmulatedServer::Impl& s, Device& agg)
{
    // This rate stands even when there is no default output. The aggregate then has no clock
    // device, is not in step, and runs on cycles it schedules itself.
    agg.desc.nominalSampleRate = 48000.0;
    const Device* output = s.device(s.defaultOutput);
    if (!output)
        return;
    agg.clockDevice = output->id;
    // Drift and clock domain are taken whatever the output's rate. With an output at 44100 the
    // aggregate still runs at 48000, keeps its own buffer size and schedules its own cycles,
    // because equal frame counts would not last equally long.
    agg.desc.driftPPM = output->desc.driftPPM;
    agg.desc.clockDomain = output->desc.clockDomain;
    // At the output's own rate it runs in step with it, at its buffer size.
    if (output->desc.nominalSampleRate == agg.desc.nominalSampleRate) {
        agg.desc.bufferFrames = output->desc.bufferFrames;
        agg.inStep = true;
    }
}

// One input stream per sub-device input stream, then one per tap.
void addInputStreams(EmulatedServer::Impl& s, Device& agg, const std::vector<const Tap*>& taps)
{
    // Each stream carries one mark of where its audio comes from: sourceDevice for a sub-device
    // stream, tapUUID for a tap. The sub-devices need no null check, as addSubDevices() has just
    // found each of them.
    for (const auto& sub : agg.subs) {
        const Device* dev = s.device(sub.device);
        for (const auto& stream : dev->inputs) {
            // Streams are made one at a time so that each keeps the latency of the stream it
            // mirrors; front() relies on one channel count giving one stream.
            auto made = s.makeStreams(agg.id, { stream.channels }, true, stream.latencyFrames);
            made.front().sourceDevice = dev->id;
            agg.inputs.push_back(made.front());
        }
    }
    for (const Tap* tap : taps) {
        auto made = s.makeStreams(agg.id, { tap->description.isMono ? 1u : 2u }, true, 0);
        made.front().tapUUID = tap->description.uuid;
        agg.inputs.push_back(made.front());
    }
}

void addOutputStreamsOf(EmulatedServer::Impl& s, Device& agg, const Device& dev)
{
    for (const auto& stream : dev.outputs)
        agg.outputs.push_back(
            s.makeStreams(agg.id, { stream.channels }, false, stream.latencyFrames).front());
}

// Side by side, each sub-device's outputs follow the last one's channels; stacked, every sub-device
// plays the clock device's streams from channel 0.
void addOutputStreams(EmulatedServer::Impl& s, Device& agg, const Device* clock)
{
    // Sub-devices with 2 and 6 output channels, side by side, start at channels 0 and 2 and give
    // the aggregate 8 channels. Stacked, both start at 0, the offset never moves, and the streams
    // come from the clock device alone.
    std::uint32_t offset = 0;
    for (auto& sub : agg.subs) {
        const Device* dev = s.device(sub.device);
        sub.channelCount = dev->outputChannels();
        sub.firstChannel = agg.stacked ? 0 : offset;
        if (agg.stacked)
            continue;
        offset += sub.channelCount;
        addOutputStreamsOf(s, agg, *dev);
    }
    if (agg.stacked && clock)
        addOutputStreamsOf(s, agg, *clock);
}

} // namespace

// The device is built apart from the world and entered in devices only at the end, so an early
// return leaves nothing listed; at most an ID has been used up. Streams are made after the last
// step that can fail, so there are none to take back.
OSStatus EmulatedServer::createAggregateDevice(const Dictionary& description, ObjectID* out)
{
    const Impl::WorldChange change(*m_impl);
    Impl& s = *m_impl;
    // An injected failure comes before every other check, so it applies even when out is null or
    // the server is not answering. A rule with another effect does not end the call here.
    if (const auto hit = s.fault(Call::createAggregateDevice, 0, nullptr);
        hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    if (!out)
        return kIllegalOperationError;
    if (!s.answering)
        return kNotRunningError;
    const std::string uid = textOf(description, aggregate_key::uid);
    if (uid.empty() || uidTaken(s, uid))
        return kIllegalOperationError;
    auto agg = std::make_shared<Device>();
    agg->isAggregate = true;
    // The ID has to be set before the streams are made, since they are made for agg->id.
    agg->id = s.newID();
    agg->desc.uid = uid;
    agg->desc.name = textOf(description, aggregate_key::name);
    if (agg->desc.name.empty())
        agg->desc.name = "Aggregate";
    agg->desc.transport = kTransportAggregate;
    agg->isPrivate = flagOf(description, aggregate_key::isPrivate);
    agg->stacked = flagOf(description, aggregate_key::isStacked);
    std::vector<const Tap*> taps;
    if (const OSStatus status = addSubDevices(s, description, *agg); status != kNoError)
        return status;
    if (const OSStatus status = addTaps(s, description, *agg, taps); status != kNoError)
        return status;

    // Null here means the description lists no sub-devices, and the aggregate then follows the
    // default output.
    const Device* clock = clockSubDevice(s, *agg, textOf(description, aggregate_key::mainSubDevice));
    if (clock)
        followClockDevice(*agg, *clock);
    else
        followDefaultOutput(s, *agg);
    addInputStreams(s, *agg, taps);
    addOutputStreams(s, *agg, clock);
    s.rebuildBuffers(*agg);
    s.devices[agg->id] = agg;
    s.deviceOrder.push_back(agg->id);
    // A private aggregate is left out of the notification only. It is still in devices and
    // deviceOrder, so a lookup by UID or ID finds it.
    if (!agg->isPrivate)
        s.notify(kSystemObject, { kSelectorDevices });
    *out = agg->id;
    return kNoError;
}

// An unknown ID and an ID that belongs to a physical device give different errors; physical
// devices leave through removeDevice().
OSStatus EmulatedServer::destroyAggregateDevice(ObjectID id)
{
    const Impl::WorldChange change(*m_impl);
    if (const auto hit = m_impl->fault(Call::destroyAggregateDevice, id, nullptr);
        hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    Device* dev = m_impl->device(id);
    if (!dev)
        return kBadObjectError;
    if (!dev->isAggregate)
        return kBadDeviceError;
    // Both answers must be read before forgetDevice(), which erases the entry that dev points to.
    const bool listed = !dev->isPrivate;
    const bool wasRunning = dev->hasStartedProcs();
    m_impl->forgetDevice(id);
    if (wasRunning)
        m_impl->refreshOwnProcessFlags();
    if (listed)
        m_impl->notify(kSystemObject, { kSelectorDevices });
    return kNoError;
}

// Expects an existing ID, as the lookup is not checked. The clock stops first, which cancels the
// pending cycle, and the streams go while the device is still there; after the erase, pointers to
// it must not be used. It sends no notifications, so callers announce the removal themselves.
void EmulatedServer::Impl::forgetDevice(ObjectID id)
{
    Device* dev = device(id);
    stopClock(*dev);
    dropStreams(*dev);
    devices.erase(id);
    deviceOrder.erase(std::remove(deviceOrder.begin(), deviceOrder.end(), id), deviceOrder.end());
}

// ---- devices

ObjectID EmulatedServer::addDevice(const DeviceDescription& desc)
{
    const Impl::WorldChange change(*m_impl);
    return m_impl->addDevice(desc);
}

// Adds the device with its clock already running, then offers it for each empty default slot. Zero
// in bufferFrames is replaced because a cycle's length comes from it and settleMonitor() divides
// by it.
ObjectID EmulatedServer::Impl::addDevice(const DeviceDescription& desc)
{
    auto dev = std::make_shared<Device>();
    dev->id = newID();
    dev->desc = desc;
    if (dev->desc.bufferFrames == 0)
        dev->desc.bufferFrames = 512;
    // The device with ID 7 gets domain 16777223, so two devices that name no domain do not appear
    // to share a clock.
    if (dev->desc.clockDomain == 0)
        dev->desc.clockDomain = kOwnClockDomains + dev->id;
    dev->inputs = makeStreams(dev->id, desc.inputStreams, true, desc.streamLatencyFrames);
    dev->outputs = makeStreams(dev->id, desc.outputStreams, false, desc.streamLatencyFrames);
    dev->inputGenerator = makeGenerator(desc.inputSignal);
    rebuildBuffers(*dev);
    devices[dev->id] = dev;
    deviceOrder.push_back(dev->id);
    // The start of the device's cycle grid. It must be set before startClock(), which reads it
    // through settleMonitor(), and a physical device keeps it through later pauses.
    dev->clockStart = clockNow();
    startClock(*dev);
    notify(kSystemObject, { kSelectorDevices });
    // A default is filled only while its slot is empty, so the first visible device with streams
    // in that direction takes it and later ones do not displace it. The device list is announced
    // before the defaults, so listeners hear of the device first.
    if (!defaultOutput && !dev->outputs.empty() && !desc.hidden) {
        defaultOutput = dev->id;
        notify(kSystemObject, { kSelectorDefaultOutputDevice });
    }
    if (!defaultSystemOutput && !dev->outputs.empty() && !desc.hidden) {
        defaultSystemOutput = dev->id;
        notify(kSystemObject, { kSelectorDefaultSystemOutputDevice });
    }
    if (!defaultInput && !dev->inputs.empty() && !desc.hidden) {
        defaultInput = dev->id;
        notify(kSystemObject, { kSelectorDefaultInputDevice });
    }
    return dev->id;
}

bool EmulatedServer::removeDevice(ObjectID id)
{
    const Impl::WorldChange change(*m_impl);
    if (!m_impl->physicalDevice(id))
        return false;
    m_impl->unplug(id);
    return true;
}

// Announces the end while the ID still resolves, removes the device, then clears what pointed to
// it: aggregates, processes and the default slots. The flags of the own process are refreshed
// last, when all of that is settled.
void EmulatedServer::Impl::unplug(ObjectID id)
{
    notify(id, { kSelectorIsAlive });
    const bool hadProcs = device(id)->hasStartedProcs();
    forgetDevice(id);
    for (auto& [aggID, agg] : devices) {
        // Its clock's grid goes on without the device, at the same rate.
        if (agg->inStep && agg->clockDevice == id) {
            // While in step the aggregate had no cycle of its own on the timeline. If it is
            // ticking, its next one must be scheduled here, or it would stop without notice.
            agg->inStep = false;
            if (agg->ticking)
                scheduleCycle(*agg);
        }
        // The sub-devices that stay keep their firstChannel. If the first of two with 2 and 6
        // channels leaves, the other still plays from channel 2 and nothing shifts.
        auto& subs = agg->subs;
        subs.erase(
            std::remove_if(subs.begin(), subs.end(), [&](const SubDevice& sub) { return sub.device == id; }),
            subs.end());
    }
    for (auto& [pid, process] : processes) {
        // Zero stands for following the default output, so the process moves there instead of
        // holding a dead ID.
        if (process.desc.outputDevice == id)
            process.desc.outputDevice = 0;
    }
    notify(kSystemObject, { kSelectorDevices });
    // Must run after forgetDevice(), or the search could pick the leaving device again. A slot
    // that held another device is left alone and not announced.
    const auto replace = [&](ObjectID& slot, bool input, PropertySelector selector) {
        if (slot != id)
            return;
        slot = firstDevice(input);
        notify(kSystemObject, { selector });
    };
    replace(defaultInput, true, kSelectorDefaultInputDevice);
    replace(defaultOutput, false, kSelectorDefaultOutputDevice);
    replace(defaultSystemOutput, false, kSelectorDefaultSystemOutputDevice);
    if (hadProcs)
        refreshOwnProcessFlags();
}

void EmulatedServer::setAnswering(bool answering)
{
    const Impl::WorldChange change(*m_impl);
    // This return also protects the saved state: a second stopAnswering() in a row would clear the
    // away lists and find nothing to put back in them.
    if (m_impl->answering == answering)
        return;
    if (answering)
        m_impl->answerAgain();
    else
        m_impl->stopAnswering();
}

void EmulatedServer::Impl::stopAnswering()
{
    // What the server made goes first: aggregates with their procedures, then the taps.
    std::vector<ObjectID> aggregates;
    // The IDs are gathered first because forgetDevice() erases from devices, which must not happen
    // while that map is being walked.
    for (const auto& [id, dev] : devices) {
        if (dev->isAggregate)
            aggregates.push_back(id);
    }
    for (ObjectID id : aggregates) {
        const bool listed = !device(id)->isPrivate;
        forgetDevice(id);
        if (listed)
            notify(kSystemObject, { kSelectorDevices });
    }
    if (!taps.empty()) {
        taps.clear();
        notify(kSystemObject, { kSelectorTaps });
    }
    awayDevices.clear();
    // Walks a copy, since unplug() removes entries from deviceOrder.
    for (ObjectID id : std::vector<ObjectID>(deviceOrder)) {
        Device* dev = physicalDevice(id);
        if (!dev)
            continue;
        // Only the description is kept, and it must be copied before unplug() destroys the device.
        // A changed stream layout or hidden flag is part of it and so comes back.
        awayDevices.push_back(dev->desc);
        unplug(id);
    }
    awayProcesses.clear();
    for (ObjectID id : std::vector<ObjectID>(processOrder)) {
        if (id == own)
            continue;
        // Saved whole, generator included, unlike the devices. The own process is skipped above
        // and stays in the world throughout.
        awayProcesses.push_back(processes.at(id));
        processes.erase(id);
        processOrder.erase(std::remove(processOrder.begin(), processOrder.end(), id), processOrder.end());
    }
    if (!awayProcesses.empty())
        notify(kSystemObject, { kSelectorProcessObjects });
    answering = false;
    notify(kSystemObject, { kSelectorIsAlive });
    refreshOwnProcessFlags();
}

void EmulatedServer::Impl::answerAgain()
{
    answering = true;
    notify(kSystemObject, { kSelectorIsAlive });
    // The devices return in their old order but with new IDs. Defaults are not remembered:
    // addDevice() chooses them again from the first devices that qualify.
    for (const DeviceDescription& desc : awayDevices)
        addDevice(desc);
    awayDevices.clear();
    for (Process process : awayProcesses) {
        // The device it played to came back as another object: it follows the default.
        process.id = newID();
        process.desc.outputDevice = 0;
        processes[process.id] = process;
        processOrder.push_back(process.id);
    }
    if (!awayProcesses.empty())
        notify(kSystemObject, { kSelectorProcessObjects });
    awayProcesses.clear();
}

namespace {
// The slot is a reference to one of the three defaults. A device without streams in the wanted
// direction is refused. Choosing the current default succeeds without a notification, and a hidden
// device is accepted, unlike in the automatic choice made by addDevice().
bool setDefault(EmulatedServer::Impl& s, ObjectID& slot, ObjectID id, bool input, PropertySelector selector)
{
    const Device* dev = s.physicalDevice(id);
    if (!dev || (input ? dev->inputs.empty() : dev->outputs.empty()))
        return false;
    if (slot == id)
        return true;
    slot = id;
    s.notify(kSystemObject, { selector });
    return true;
}
} // namespace

bool EmulatedServer::setDefaultInputDevice(ObjectID id)
{
    const Impl::WorldChange change(*m_impl);
    return setDefault(*m_impl, m_impl->defaultInput, id, true, kSelectorDefaultInputDevice);
}

bool EmulatedServer::setDefaultOutputDevice(ObjectID id)
{
    const Impl::WorldChange change(*m_impl);
    return setDefault(*m_impl, m_impl->defaultOutput, id, false, kSelectorDefaultOutputDevice);
}

bool EmulatedServer::setDefaultSystemOutputDevice(ObjectID id)
{
    const Impl::WorldChange change(*m_impl);
    return setDefault(*m_impl, m_impl->defaultSystemOutput, id, false, kSelectorDefaultSystemOutputDevice);
}

// Hiding a device does not move a default away from it; the flag counts when addDevice() fills an
// empty slot.
bool EmulatedServer::setDeviceHidden(ObjectID id, bool hidden)
{
    const Impl::WorldChange change(*m_impl);
    Device* dev = m_impl->physicalDevice(id);
    if (!dev)
        return false;
    if (dev->desc.hidden != hidden) {
        dev->desc.hidden = hidden;
        m_impl->notify(id, { kSelectorIsHidden });
    }
    return true;
}

bool EmulatedServer::runReadersLate(ObjectID id, std::uint32_t cycles)
{
    const std::lock_guard lock(m_impl->mutex);
    Device* dev = m_impl->physicalDevice(id);
    if (!dev)
        return false;
    dev->readersLate = cycles;
    return true;
}

bool EmulatedServer::setDeviceAsksForCycles(ObjectID id, bool asks)
{
    const Impl::WorldChange change(*m_impl);
    Device* dev = m_impl->physicalDevice(id);
    if (!dev)
        return false;
    dev->stalled = !asks;
    return true;
}

// Replaces the streams of one direction even when the layout is the same. The old ones must leave
// the stream table before the list that holds their IDs is overwritten. The layout is written to
// the description too, which is what brings it back after stopAnswering().
bool EmulatedServer::setStreamLayout(
    ObjectID id, PropertyScope scope, const std::vector<std::uint32_t>& channels)
{
    const Impl::WorldChange change(*m_impl);
    Device* dev = m_impl->physicalDevice(id);
    if (!dev || (scope != kScopeInput && scope != kScopeOutput))
        return false;
    const bool input = scope == kScopeInput;
    auto& list = input ? dev->inputs : dev->outputs;
    for (const auto& stream : list)
        m_impl->streams.erase(stream.id);
    list = m_impl->makeStreams(id, channels, input, dev->desc.streamLatencyFrames);
    (input ? dev->desc.inputStreams : dev->desc.outputStreams) = channels;
    m_impl->rebuildBuffers(*dev);
    m_impl->notify(id, { kSelectorStreamConfiguration, scope });
    m_impl->notify(id, { kSelectorStreams, scope });
    return true;
}

bool EmulatedServer::setInputSignal(ObjectID id, const SignalDescription& signal)
{
    std::lock_guard lock(m_impl->mutex);
    Device* dev = m_impl->physicalDevice(id);
    if (!dev)
        return false;
    dev->inputGenerator = makeGenerator(signal);
    return true;
}

// Returns the first match in order, aggregates included, whereas the lookup for sub-devices takes
// the last physical one.
ObjectID EmulatedServer::deviceForUID(const std::string& uid) const
{
    std::lock_guard lock(m_impl->mutex);
    for (ObjectID id : m_impl->deviceOrder) {
        if (m_impl->device(id)->desc.uid == uid)
            return id;
    }
    return 0;
}

// ---- processes

ObjectID EmulatedServer::spawnProcess(const ProcessDescription& desc, std::string* error)
{
    // Built before the change begins, as it needs nothing from the server. The process is added
    // whatever is reported through error.
    auto generator = makeGenerator(desc.signal, error);
    const Impl::WorldChange change(*m_impl);
    Process process;
    process.id = m_impl->newID();
    process.desc = desc;
    process.generator = std::move(generator);
    m_impl->processes[process.id] = process;
    m_impl->processOrder.push_back(process.id);
    m_impl->notify(kSystemObject, { kSelectorProcessObjects });
    return process.id;
}

bool EmulatedServer::quitProcess(ObjectID id)
{
    const Impl::WorldChange change(*m_impl);
    // The order of the two tests matters: erase() both checks that the process exists and removes
    // it, so the own process has to be ruled out first.
    if (id == m_impl->own || !m_impl->processes.erase(id))
        return false;
    auto& order = m_impl->processOrder;
    order.erase(std::remove(order.begin(), order.end(), id), order.end());
    m_impl->notify(kSystemObject, { kSelectorProcessObjects });
    return true;
}

namespace {
// The pointer to member lets the input and output flags share this code. A real change is
// announced twice on the process, once for its direction and once as running in general; setting
// the same value succeeds silently.
bool setFlag(EmulatedServer::Impl& s, ObjectID id, bool ProcessDescription::*field, bool value,
    PropertySelector selector)
{
    const auto found = s.processes.find(id);
    if (found == s.processes.end())
        return false;
    if (found->second.desc.*field == value)
        return true;
    found->second.desc.*field = value;
    s.notify(id, { selector });
    s.notify(id, { kSelectorProcessIsRunning });
    return true;
}
} // namespace

bool EmulatedServer::setProcessRunningOutput(ObjectID id, bool running)
{
    const Impl::WorldChange change(*m_impl);
    return setFlag(*m_impl, id, &ProcessDescription::runningOutput, running, kSelectorProcessIsRunningOutput);
}

// needsCycles() does not look at runningInput, so unlike the output flag this one has no bearing
// on which clocks must run.
bool EmulatedServer::setProcessRunningInput(ObjectID id, bool running)
{
    std::lock_guard lock(m_impl->mutex);
    return setFlag(*m_impl, id, &ProcessDescription::runningInput, running, kSelectorProcessIsRunningInput);
}

// Zero is accepted and means the default output; any other ID must be that of a physical device.
bool EmulatedServer::setProcessOutputDevice(ObjectID id, ObjectID deviceID)
{
    const Impl::WorldChange change(*m_impl);
    const auto found = m_impl->processes.find(id);
    if (found == m_impl->processes.end() || (deviceID != 0 && !m_impl->physicalDevice(deviceID)))
        return false;
    found->second.desc.outputDevice = deviceID;
    m_impl->notify(id, { kSelectorProcessDevices });
    return true;
}

bool EmulatedServer::setProcessSignal(ObjectID id, const SignalDescription& signal, std::string* error)
{
    auto generator = makeGenerator(signal, error);
    const Impl::WorldChange change(*m_impl);
    const auto found = m_impl->processes.find(id);
    if (found == m_impl->processes.end())
        return false;
    found->second.desc.signal = signal;
    found->second.generator = std::move(generator);
    return true;
}

ObjectID EmulatedServer::ownProcess() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->own;
}

void EmulatedServer::setCapturePermission(bool granted, OSStatus refusal)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->captureGranted = granted;
    m_impl->captureRefusal = refusal;
}

FaultID EmulatedServer::injectFault(const FaultRule& rule)
{
    std::lock_guard lock(m_impl->mutex);
    // IDs come from a counter, so removing a fault does not free its ID for a later one.
    const FaultID id = m_impl->nextFault++;
    m_impl->faults[id] = rule;
    return id;
}

void EmulatedServer::removeFault(FaultID fault)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->faults.erase(fault);
}

void EmulatedServer::clearFaults()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->faults.clear();
}

// ---- time and monitors

void EmulatedServer::advance(double seconds)
{
    // Time is moved by hand only under the virtual clock; with any other clock, or a step that is
    // zero or negative, the call does nothing.
    if (m_impl->options.clock != Clock::virtualTime || seconds <= 0)
        return;
    m_impl->timeline->advanceBy(dispatch::Duration(std::llround(seconds * 1e9)));
}

void EmulatedServer::advanceFrames(std::int64_t frames, double sampleRate)
{
    // Each call is rounded to whole nanoseconds. 512 frames at 48000 become 10666667 ns, so three
    // such calls make 32000001 ns where one call of 1536 frames makes 32000000.
    advance(double(frames) / sampleRate);
}

double EmulatedServer::now() const
{
    // This is the timeline's time, not clockNow(), so under the real-time clock it can be behind
    // the wall clock.
    return double(m_impl->timeline->now().count()) * 1e-9;
}

std::vector<float> EmulatedServer::monitor(ObjectID id, std::uint64_t frames) const
{
    std::lock_guard lock(m_impl->mutex);
    Device* dev = m_impl->physicalDevice(id);
    if (!dev || !dev->monitor)
        return {};
    // An idle device has not yet recorded the cycles it skipped. Without this step, old audio
    // would be returned as if it had just been heard.
    m_impl->settleMonitor(*dev);
    return dev->monitor->lastHeard(frames);
}

std::vector<float> EmulatedServer::monitorSeconds(ObjectID id, double seconds) const
{
    // The lock covers only the reading of the rate, because monitor() takes the same mutex itself.
    // Half a second at 48000 asks for 24000 frames; an unknown ID leaves the rate at 0 and ends in
    // an empty result.
    double rate = 0;
    {
        std::lock_guard lock(m_impl->mutex);
        if (const Device* dev = m_impl->physicalDevice(id))
            rate = dev->desc.nominalSampleRate;
    }
    return monitor(id, std::uint64_t(std::llround(seconds * rate)));
}

std::uint32_t EmulatedServer::monitorChannels(ObjectID id) const
{
    std::lock_guard lock(m_impl->mutex);
    const Device* dev = m_impl->physicalDevice(id);
    return dev && dev->monitor ? dev->monitor->channels() : 0;
}

std::uint64_t EmulatedServer::monitorHeardFrames(ObjectID id) const
{
    std::lock_guard lock(m_impl->mutex);
    Device* dev = m_impl->physicalDevice(id);
    if (!dev || !dev->monitor)
        return 0;
    m_impl->settleMonitor(*dev);
    return dev->monitor->heardFrames();
}

std::uint64_t EmulatedServer::cycleCount(ObjectID id) const
{
    std::lock_guard lock(m_impl->mutex);
    const Device* dev = m_impl->device(id);
    return dev ? dev->cyclesRun : 0;
}

// ---- clocks

dispatch::Duration EmulatedServer::Impl::clockNow() const
{
    // Under the real-time clock the later of the two times counts, so the result never falls
    // behind the timeline.
    const dispatch::Duration virtualNow = timeline->now();
    if (options.clock != Clock::realTime)
        return virtualNow;
    const auto wall
        = std::chrono::duration_cast<dispatch::Duration>(std::chrono::steady_clock::now() - driverStart);
    return std::max(virtualNow, wall);
}

void EmulatedServer::Impl::startClock(Device& dev)
{
    // Makes repeated calls harmless, which refreshClocks() relies on when it calls this for
    // devices that already run.
    if (dev.ticking)
        return;
    // Makes the lists cached by inStepAggregates() stale, since the set of ticking devices is
    // about to change.
    ++clockVersion;
    if (dev.isAggregate) {
        // In step, its grid is its clock device's: it is anchored at the first cycle it runs in.
        dev.clockStart = clockNow();
        dev.cycleIndex = 0;
        startAggregateRing(dev);
        if (dev.inStep) {
            dev.ticking = true;
            return;
        }
    } else {
        // A physical device's clock never stops: it resumes on the grid it had since it was
        // added, with the cycles it skipped heard as silence.
        settleMonitor(dev);
    }
    // Has to come after settleMonitor(), which returns at once for a ticking device. Set earlier,
    // cycleIndex would stay in the past and the skipped cycles would be run late instead of being
    // heard as silence.
    dev.ticking = true;
    scheduleCycle(dev);
}

// A device needs cycles for one of three reasons: its own started procedures, a process playing
// audible sound to it, or a ticking aggregate that is in step with it or has it as a sub-device. A
// process with a silent signal does not count, and every process must have a generator, as it is
// used unchecked.
bool EmulatedServer::Impl::needsCycles(const Device& dev) const
{
    if (dev.hasStartedProcs())
        return true;
    for (ObjectID id : processOrder) {
        const Process& process = processes.at(id);
        if (process.desc.runningOutput && !process.generator->isSilent() && resolveOutput(process) == dev.id)
            return true;
    }
    for (const auto& [id, agg] : devices) {
        if (agg->isAggregate && agg->ticking
            && ((agg->inStep && agg->clockDevice == dev.id)
                || std::any_of(agg->subs.begin(), agg->subs.end(),
                    [&](const SubDevice& sub) { return sub.device == dev.id; })))
            return true;
    }
    return false;
}

// The list is rebuilt only when clockVersion has moved since it was made, so changes to what it
// depends on must raise that number. The result refers to the device's own list, which a later
// call may refill, so it should not be held across clock changes.
const std::vector<ObjectID>& EmulatedServer::Impl::inStepAggregates(Device& clock)
{
    if (clock.inStepVersion == clockVersion)
        return clock.inStepList;
    clock.inStepList.clear();
    // Two passes put aggregates without outputs ahead of those with outputs, each group in device
    // order. With X and Z having outputs and Y none, the order X, Y, Z becomes Y, X, Z.
    for (const bool readers : { true, false }) {
        for (ObjectID id : deviceOrder) {
            const Device* agg = device(id);
            if (agg->isAggregate && agg->inStep && agg->ticking && agg->clockDevice == clock.id
                && agg->outputs.empty() == readers)
                clock.inStepList.push_back(id);
        }
    }
    clock.inStepVersion = clockVersion;
    return clock.inStepList;
}

void EmulatedServer::Impl::refreshClocks()
{
    // Starts the physical clocks that are needed but stops none. Aggregates are skipped because
    // runningChanged() starts and stops theirs.
    ++clockVersion;
    for (const auto& [id, dev] : devices) {
        if (dev->isAggregate)
            continue;
        if (needsCycles(*dev))
            startClock(*dev);
    }
    // Comes last, so that newly scheduled cycles are already on the timeline when the driver
    // looks.
    wakeDriver();
}

// Brings an idle physical device up to the present by counting the cycles it missed and recording
// them as silence. Ticking devices are left alone, as their cycles do this themselves.
void EmulatedServer::Impl::settleMonitor(Device& dev) const
{
    if (dev.ticking || dev.isAggregate)
        return;
    // The cycles due before now; one due this very moment may still run.
    const dispatch::Duration now = clockNow();
    std::uint64_t due = dev.cycleIndex;
    const double elapsed = double((now - dev.clockStart).count()) * 1e-9;
    // The estimate saves stepping through every cycle of a long pause, and starts one lower so
    // that rounding cannot overshoot. With 512 frames at a real rate of 48000, one second is 93.75
    // cycles, so due starts at 92; the loop below then goes on to the first cycle not yet past, 94
    // if the cycles are evenly spaced from clockStart.
    if (const auto estimate = std::uint64_t(std::max(0.0, elapsed * dev.realRate() / dev.desc.bufferFrames));
        estimate > 1)
        due = std::max(due, estimate - 1);
    while (dev.cycleTime(due) < now)
        ++due;
    if (due == dev.cycleIndex)
        return;
    // Coming from cycle 90 to 94 gives 4 * 512 = 2048 frames. The cycle index, the sample time and
    // the monitor must move by the same amount, or later audio would land at the wrong position.
    const std::uint64_t frames = (due - dev.cycleIndex) * dev.desc.bufferFrames;
    dev.cycleIndex = due;
    dev.sampleTime += frames;
    if (dev.monitor)
        dev.monitor->writeSilence(frames);
}

// The caller passes the state from before its change, so only the first start and the last stop
// have an effect. An aggregate's clock follows its procedures directly; a physical device only
// gets the notification here.
void EmulatedServer::Impl::runningChanged(ObjectID deviceID, Device& dev, bool wasRunning)
{
    const bool running = dev.hasStartedProcs();
    if (running == wasRunning)
        return;
    if (dev.isAggregate) {
        if (running)
            startClock(dev);
        else
            stopClock(dev);
    }
    notify(deviceID, { kSelectorIsRunningSomewhere });
}

// Leaves clockStart and cycleIndex as they are, which lets a physical device find its grid again.
// The ring and readers are dropped because startAggregateRing() makes new ones at the next start.
void EmulatedServer::Impl::stopClock(Device& dev)
{
    if (!dev.ticking)
        return;
    ++clockVersion;
    dev.ticking = false;
    timeline->cancel(dev.event);
    dev.ring.reset();
    for (auto& sub : dev.subs)
        sub.reader.reset();
}

// Makes the ring the aggregate writes its output to and one reader for each sub-device. The
// readers start afresh with the ring, so no position is carried over from an earlier run.
void EmulatedServer::Impl::startAggregateRing(Device& agg)
{
    std::uint32_t largest = 0;
    for (const auto& sub : agg.subs) {
        if (const Device* dev = device(sub.device))
            largest = std::max(largest,
                std::uint32_t(std::ceil(
                    dev->desc.bufferFrames * agg.desc.nominalSampleRate / dev->desc.nominalSampleRate)));
    }
    // Room for one aggregate cycle, the largest sub-device cycle counted in aggregate frames, and
    // the margin on both sides. An aggregate at 48000 with 512 frames and a sub-device of 512
    // frames at 44100 needs 512 + 558 + 256 + 8 = 1334 frames.
    const std::uint32_t capacity = agg.desc.bufferFrames + largest + 2 * kSlackFrames + 8;
    agg.ring
        = std::make_unique<AggregateOutputRing>(std::max<std::uint32_t>(agg.outputChannels(), 1), capacity);
    for (auto& sub : agg.subs) {
        const Device* dev = device(sub.device);
        if (!dev)
            continue;
        SubDeviceReader::Setup setup;
        // Aggregate frames per sub-device frame: about 1.088 for 48000 over 44100, and exactly 1
        // at equal nominal rates. The actual step uses the real rates instead, so the two differ
        // by the drift between the clocks.
        setup.nominalStep = agg.desc.nominalSampleRate / dev->desc.nominalSampleRate;
        setup.actualStep = agg.realRate() / dev->realRate();
        setup.driftCompensated = sub.driftCompensated;
        setup.firstChannel = sub.firstChannel;
        setup.channelCount = sub.channelCount;
        setup.slackFrames = kSlackFrames;
        sub.reader = std::make_unique<SubDeviceReader>(setup);
    }
}

// Puts one cycle on the timeline, at its place on the grid and not at a distance from now, so a
// late cycle does not push back the ones after it. The handle is kept for stopClock() to cancel.
void EmulatedServer::Impl::scheduleCycle(Device& dev)
{
    const dispatch::Duration at = dev.cycleTime(dev.cycleIndex);
    // The event may outlive both the server and the device, so it holds a weak pointer and an ID,
    // not a reference to either.
    std::weak_ptr<Impl> weak = weak_from_this();
    const ObjectID id = dev.id;
    dev.event = timeline->schedule(at, [weak, id] {
        if (auto self = weak.lock())
            self->runCycle(id);
    });
}

} // namespace hal
