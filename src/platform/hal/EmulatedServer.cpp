/*
 * Answers property, listener, tap and I/O procedure calls on one shared world, and drives its
 * timeline from a thread when the clock is real time. The calls work under the server's mutex and
 * consult the injected fault rules before their own checks, so a rule can fail an otherwise valid
 * call. Starting, stopping and destroying procedures share changeProcs(), which runs inside a
 * WorldChange and reports what the change did to the device's running state. With a virtual clock
 * no thread exists, and time moves only when the timeline is advanced from outside.
 */
#include "platform/hal/EmulatedServerImpl.h"
#include "platform/hal/PropertyAnswers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace hal {

std::uint32_t Device::inputChannels() const
{
    std::uint32_t sum = 0;
    for (const auto& s : inputs)
        sum += s.channels;
    return sum;
}

// Also the width of one interleaved mix frame: two stereo streams give 4.
std::uint32_t Device::outputChannels() const
{
    std::uint32_t sum = 0;
    for (const auto& s : outputs)
        sum += s.channels;
    return sum;
}

// True for a started procedure or for an unmatched start without one; changeProcs() compares this
// before and after a change.
bool Device::hasStartedProcs() const
{
    if (heldRunning > 0)
        return true;
    return std::any_of(procs.begin(), procs.end(), [](const auto& p) { return p->started; });
}

// Gives procs.end() for an unknown ID, which callers must test. The iterator lasts only until
// procs changes.
std::vector<std::shared_ptr<IOProc>>::iterator Device::findProc(IOProcID procID)
{
    return std::find_if(procs.begin(), procs.end(), [&](const auto& p) { return p->id == procID; });
}

// A named procedure has a flag, so starting it twice still needs one stop. Starts with a null ID
// are counted instead: two need two stops, and a surplus stop is accepted without effect.
OSStatus Device::setStarted(IOProcID procID, bool started)
{
    if (!procID) {
        // Started without a procedure: the device runs while any such start is unmatched.
        if (started)
            ++heldRunning;
        else if (heldRunning > 0)
            --heldRunning;
        return kNoError;
    }
    const auto found = findProc(procID);
    if (found == procs.end())
        return kIllegalOperationError;
    (*found)->started = started;
    return kNoError;
}

// Common path for start, stop and destroy. A matching fault answers even before the device is
// looked up. `change` must leave the device untouched when it fails, because a failure returns
// without any of the follow-up work.
OSStatus EmulatedServer::Impl::changeProcs(
    Call call, ObjectID deviceID, const std::function<OSStatus(Device&)>& change)
{
    if (const auto hit = fault(call, deviceID, nullptr); hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    Device* dev = device(deviceID);
    if (!dev)
        return kBadDeviceError;
    // Must be read before the change, which may start, stop or remove the procedure that decides
    // it.
    const bool wasRunning = dev->hasStartedProcs();
    if (const OSStatus status = change(*dev); status != kNoError)
        return status;
    runningChanged(deviceID, *dev, wasRunning);
    refreshOwnProcessFlags();
    return kNoError;
}

// With process 5 listed, an ordinary tap covers only 5 and an exclusive one covers all but 5; an
// exclusive tap with an empty list covers every process.
bool Tap::covers(ObjectID process) const
{
    const bool listed = std::find(description.processes.begin(), description.processes.end(), process)
        != description.processes.end();
    return description.isExclusive ? !listed : listed;
}

EmulatedServer::Impl::Impl(Options opts)
    : options(std::move(opts))
{
}

EmulatedServer::EmulatedServer(Options options)
    : m_impl(std::make_shared<Impl>(std::move(options)))
{
    ProcessDescription self;
    self.pid = std::int32_t(::getpid());
    self.bundleID = m_impl->options.ownBundleID;
    self.name = m_impl->options.ownName;
    m_impl->own = spawnProcess(self);
    if (m_impl->options.clock == Clock::realTime) {
        // Set before the thread starts, since runDriver() measures elapsed time from it.
        m_impl->driverStart = std::chrono::steady_clock::now();
        // The thread borrows a raw pointer and doesn't keep the Impl alive; the destructor joins
        // it before giving up m_impl.
        m_impl->driver = std::thread([impl = m_impl.get()] { impl->runDriver(); });
    }
}

// Each round brings the timeline up to real time, then sleeps until the next cycle is due or
// something asks for a new plan.
void EmulatedServer::Impl::runDriver()
{
    while (!stopping.load()) {
        const auto elapsed
            = std::chrono::duration_cast<dispatch::Duration>(std::chrono::steady_clock::now() - driverStart);
        const dispatch::Duration behind = elapsed - timeline->now();
        // Only ever moves forward: at 30 ms elapsed with the timeline at 20 ms it advances by 10
        // ms. This function holds neither mutex here, so work run by the advance can take them.
        if (behind > dispatch::Duration::zero())
            timeline->advanceBy(behind);
        // Computed before driverMutex is taken, so the world's mutex is never acquired inside it
        // here.
        const std::optional<dispatch::Duration> wake = nextWake(elapsed);
        std::unique_lock lock(driverMutex);
        // The flag covers a request made between nextWake() and the wait: the predicate is then
        // already true and the wait returns at once instead of sleeping on a stale plan.
        const auto woken = [this] { return driverReplan || stopping.load(); };
        // Without a ticking device there is no deadline, and only wakeDriver() or the destructor
        // ends the sleep.
        if (wake)
            driverWake.wait_until(lock, driverStart + *wake, woken);
        else
            driverWake.wait(lock, woken);
        driverReplan = false;
    }
}

// Earliest cycle time among the ticking devices, or nothing when none ticks. `now` is real elapsed
// time, on the same scale as the cycle times.
std::optional<dispatch::Duration> EmulatedServer::Impl::nextWake(dispatch::Duration now) const
{
    std::lock_guard lock(mutex);
    std::optional<dispatch::Duration> due;
    for (const auto& [id, dev] : devices) {
        // An aggregate in step runs within its clock device's cycles.
        if (!dev->ticking || (dev->isAggregate && dev->inStep))
            continue;
        const dispatch::Duration at = dev->cycleTime(dev->cycleIndex);
        if (!due || at < *due)
            due = at;
    }
    // A cycle that is overdue or very close is moved to one grain after `now`, so the driver
    // sleeps between rounds instead of spinning; the next advance catches up on what fell due
    // meanwhile.
    if (due)
        due = std::max(*due, now + kGrain);
    return due;
}

// Needed when a change may bring a cycle forward of the planned wake-up. The notification follows
// the unlock so the woken thread doesn't block on driverMutex.
void EmulatedServer::Impl::wakeDriver()
{
    if (options.clock != Clock::realTime)
        return;
    {
        std::lock_guard lock(driverMutex);
        driverReplan = true;
    }
    driverWake.notify_one();
}

// `stopping` is set under driverMutex so the driver can't test its predicate, miss the
// notification and then sleep for good.
EmulatedServer::~EmulatedServer()
{
    {
        std::lock_guard lock(m_impl->driverMutex);
        m_impl->stopping = true;
    }
    m_impl->driverWake.notify_one();
    if (m_impl->driver.joinable())
        m_impl->driver.join();
    // Uninstalls the timeline only if it is still this server's, leaving one installed later by
    // another server in place.
    if (dispatch::virtualTimeline() == m_impl->timeline)
        dispatch::installVirtualTimeline(nullptr);
}

// Forces virtual time whatever the options say, so no driver thread starts and the installed
// timeline alone decides when cycles run.
std::shared_ptr<EmulatedServer> EmulatedServer::makeInstalled(Options options)
{
    options.clock = Clock::virtualTime;
    auto server = std::make_shared<EmulatedServer>(std::move(options));
    dispatch::installVirtualTimeline(server->m_impl->timeline);
    installServer(server);
    return server;
}

// ---- helpers (lock held)

std::optional<FaultRule> EmulatedServer::Impl::fault(
    Call call, ObjectID object, const PropertyAddress* address)
{
    // The first matching rule in container order wins. An unset field matches anything, but a rule
    // with a selector or scope can't match calls that pass no address, such as those for taps and
    // procedures.
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        FaultRule& rule = it->second;
        if (rule.call && *rule.call != call)
            continue;
        if (rule.object && *rule.object != object)
            continue;
        if (rule.selector && (!address || address->selector != *rule.selector))
            continue;
        if (rule.scope && (!address || address->scope != *rule.scope))
            continue;
        // Copied first because erasing the entry destroys `rule`. A count of 2 fires twice and is
        // removed on the second hit; a count of 0 doesn't run out.
        FaultRule hit = rule;
        if (rule.count > 0 && --rule.count == 0)
            faults.erase(it);
        return hit;
    }
    return std::nullopt;
}

void EmulatedServer::Impl::notify(ObjectID object, PropertyAddress address)
{
    listeners.notify(object, address);
}

Device* EmulatedServer::Impl::device(ObjectID id) const
{
    const auto found = devices.find(id);
    return found == devices.end() ? nullptr : found->second.get();
}

Device* EmulatedServer::Impl::physicalDevice(ObjectID id) const
{
    Device* dev = device(id);
    return dev && !dev->isAggregate ? dev : nullptr;
}

// Each stream is also entered in the `streams` index with its device and direction, so that its ID
// can be traced back; dropStreams() removes those entries.
std::vector<StreamInfo> EmulatedServer::Impl::makeStreams(
    ObjectID deviceID, const std::vector<std::uint32_t>& channels, bool input, std::uint32_t latency)
{
    std::vector<StreamInfo> result;
    for (std::uint32_t count : channels) {
        StreamInfo info;
        info.id = newID();
        info.channels = count;
        info.latencyFrames = latency;
        streams[info.id] = { deviceID, input };
        result.push_back(info);
    }
    return result;
}

// Clears only the index; dev.inputs and dev.outputs keep their old entries until the caller
// replaces them.
void EmulatedServer::Impl::dropStreams(Device& dev)
{
    for (const auto& s : dev.inputs)
        streams.erase(s.id);
    for (const auto& s : dev.outputs)
        streams.erase(s.id);
}

// Call after the streams, the buffer size or the set of procedures changed, with the new values
// already in `dev`.
void EmulatedServer::Impl::rebuildBuffers(Device& dev)
{
    std::vector<std::uint32_t> in;
    std::vector<std::uint32_t> out;
    for (const auto& s : dev.inputs)
        in.push_back(s.channels);
    for (const auto& s : dev.outputs)
        out.push_back(s.channels);
    const std::uint32_t frames = dev.desc.bufferFrames;
    // The storage is replaced, not resized, so a holder of the old shared pointers keeps valid
    // memory of the old layout.
    for (auto& proc : dev.procs) {
        proc->input = std::make_shared<BufferListStorage>(in, frames);
        proc->output = std::make_shared<BufferListStorage>(out, frames);
    }
    // A cycle in flight keeps mixing into the same memory unless the layout really changed.
    const std::size_t mixSize = std::size_t(frames) * std::max<std::uint32_t>(dev.outputChannels(), 1);
    // 256 frames of 2 channels need 512 floats. A device without outputs still gets one channel,
    // so the mix is not empty for a nonzero buffer size.
    if (dev.mix.size() != mixSize)
        dev.mix.assign(mixSize, 0.0f);
    if (dev.scratch.size() != std::size_t(frames) * 2)
        dev.scratch.assign(std::size_t(frames) * 2, 0.0f);
    if (dev.isAggregate || dev.outputs.empty()) {
        dev.monitor.reset();
    } else if (!dev.monitor || dev.monitor->channels() != dev.outputChannels()) {
        // What was heard so far stays heard when only the procedures change.
        const auto capacity = std::uint32_t(options.monitorSeconds * dev.desc.nominalSampleRate);
        // Capacity is in frames: 2 seconds at 44100 Hz would be 88200. The monitor adds the delay
        // on top itself.
        dev.monitor = std::make_unique<DeviceMonitor>(
            dev.outputChannels(), capacity, dev.desc.latencyFrames + dev.desc.safetyOffsetFrames);
    }
}

// Recomputed over all devices, because stopping one procedure may leave another running elsewhere.
// A started procedure on a device with both directions sets both flags. Listeners hear only of a
// flag that really changed.
void EmulatedServer::Impl::refreshOwnProcessFlags()
{
    auto found = processes.find(own);
    if (found == processes.end())
        return;
    bool output = false;
    bool input = false;
    for (const auto& [id, dev] : devices) {
        for (const auto& proc : dev->procs) {
            if (!proc->started)
                continue;
            output = output || !dev->outputs.empty();
            input = input || !dev->inputs.empty();
        }
    }
    ProcessDescription& desc = found->second.desc;
    if (desc.runningOutput != output) {
        desc.runningOutput = output;
        notify(own, { kSelectorProcessIsRunningOutput });
    }
    if (desc.runningInput != input) {
        desc.runningInput = input;
        notify(own, { kSelectorProcessIsRunningInput });
    }
}

// A chosen device that has gone, or is an aggregate, falls back to the default output.
ObjectID EmulatedServer::Impl::resolveOutput(const Process& process) const
{
    if (process.desc.outputDevice != 0 && physicalDevice(process.desc.outputDevice))
        return process.desc.outputDevice;
    return defaultOutput;
}

// Follows deviceOrder, not the order of the device map, and gives 0 when nothing fits. Every ID in
// deviceOrder must exist in `devices`, since the lookup result is used without a null test.
ObjectID EmulatedServer::Impl::firstDevice(bool input) const
{
    for (ObjectID id : deviceOrder) {
        const Device* dev = device(id);
        if (dev->isAggregate || dev->desc.hidden)
            continue;
        if (input ? !dev->inputs.empty() : !dev->outputs.empty())
            return id;
    }
    return 0;
}

// ---- properties

bool EmulatedServer::hasProperty(ObjectID object, const PropertyAddress& address)
{
    std::lock_guard lock(m_impl->mutex);
    if (const auto hit = m_impl->fault(Call::hasProperty, object, &address);
        hit && hit->effect == FaultRule::Effect::fail)
        return false;
    PropertyData data;
    // Builds the value just to learn the status; every failure, whatever its code, reads as "no
    // such property".
    return m_impl->describe(object, address, 0, nullptr, &data) == kNoError;
}

OSStatus EmulatedServer::isPropertySettable(ObjectID object, const PropertyAddress& address, bool* settable)
{
    std::lock_guard lock(m_impl->mutex);
    if (const auto hit = m_impl->fault(Call::isPropertySettable, object, &address);
        hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    if (!settable)
        return kIllegalOperationError;
    const auto found = m_impl->object(object);
    PropertyData data;
    // Must succeed first, because `found` is dereferenced right after.
    if (const OSStatus status = hal::describe(found, address, 0, nullptr, &data); status != kNoError)
        return status;
    *settable = isSettable(*found, address);
    return kNoError;
}

OSStatus EmulatedServer::getPropertyDataSize(ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, std::uint32_t* size)
{
    std::lock_guard lock(m_impl->mutex);
    // A truncate rule answers with its own byte count before the object is looked at, so it
    // applies even to an unknown object.
    if (const auto hit = m_impl->fault(Call::getPropertyDataSize, object, &address)) {
        if (hit->effect == FaultRule::Effect::fail)
            return hit->status;
        if (hit->effect == FaultRule::Effect::truncate && size) {
            *size = hit->bytes;
            return kNoError;
        }
    }
    if (!size)
        return kIllegalOperationError;
    PropertyData data;
    if (const OSStatus status = m_impl->describe(object, address, qualifierSize, qualifier, &data);
        status != kNoError)
        return status;
    *size = data.size();
    return kNoError;
}

OSStatus EmulatedServer::getPropertyData(ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, std::uint32_t* size, void* out)
{
    std::lock_guard lock(m_impl->mutex);
    const auto hit = m_impl->fault(Call::getPropertyData, object, &address);
    if (hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    if (!size || !out)
        return kIllegalOperationError;
    PropertyData data;
    if (const OSStatus status = m_impl->describe(object, address, qualifierSize, qualifier, &data);
        status != kNoError)
        return status;
    // These two effects don't end the call: the real value is built first and then altered while
    // being copied out. Without a truncate rule the limit is the largest 32-bit value, in effect
    // none.
    const bool nullReference = hit && hit->effect == FaultRule::Effect::succeedWithNull;
    const std::uint32_t limit = hit && hit->effect == FaultRule::Effect::truncate
        ? hit->bytes
        : std::numeric_limits<std::uint32_t>::max();
    return data.copyOut(size, out, limit, nullReference);
}

OSStatus EmulatedServer::setPropertyData(ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, std::uint32_t size, const void* data)
{
    // A unique_lock, because the default-device branch has to release it early.
    std::unique_lock lock(m_impl->mutex);
    if (const auto hit = m_impl->fault(Call::setPropertyData, object, &address);
        hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    PropertyData current;
    // Only the status matters: an unknown object or property gets its own error here, before any
    // question of whether it can be written.
    if (const OSStatus status = m_impl->describe(object, address, qualifierSize, qualifier, &current);
        status != kNoError)
        return status;
    const PropertySelector s = address.selector;
    if (object == kSystemObject
        && (s == kSelectorDefaultInputDevice || s == kSelectorDefaultOutputDevice
            || s == kSelectorDefaultSystemOutputDevice)) {
        if (size != sizeof(ObjectID) || !data)
            return kBadPropertySizeError;
        ObjectID id;
        std::memcpy(&id, data, sizeof id);
        // The setters below are public calls on the same server, so the mutex is released for them
        // to take.
        lock.unlock();
        const bool done = s == kSelectorDefaultInputDevice ? setDefaultInputDevice(id)
            : s == kSelectorDefaultOutputDevice            ? setDefaultOutputDevice(id)
                                                           : setDefaultSystemOutputDevice(id);
        return done ? kNoError : kIllegalOperationError;
    }
    if (auto tap = m_impl->taps.find(object); tap != m_impl->taps.end() && s == kSelectorTapDescription) {
        // The payload is a pointer to a description, not the description itself. What it points to
        // is copied below, so the caller keeps ownership.
        if (size != kPointerValueSize || !data)
            return kBadPropertySizeError;
        const TapDescription* description;
        std::memcpy(&description, data, kPointerValueSize);
        if (!description)
            return kIllegalOperationError;
        const std::string uuid = tap->second.description.uuid;
        tap->second.description = *description;
        // Aggregates name the tap by its UUID, which stays the one it was created with.
        tap->second.description.uuid = uuid;
        m_impl->notify(object, address);
        return kNoError;
    }
    // Reached for a property that exists but has no write path here.
    return kUnsupportedOperationError;
}

OSStatus EmulatedServer::addPropertyListener(
    ObjectID object, const PropertyAddress& address, dispatch::Queue queue, PropertyListenerBlock listener)
{
    std::lock_guard lock(m_impl->mutex);
    if (const auto hit = m_impl->fault(Call::addPropertyListener, object, &address);
        hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    // The callback reports whether the object exists: only kBadObjectError counts as missing, so a
    // listener can be added for a property the object currently lacks.
    return m_impl->listeners.add(object, address, std::move(queue), std::move(listener), [&] {
        PropertyData data;
        return m_impl->describe(object, address, 0, nullptr, &data) != kBadObjectError;
    });
}

OSStatus EmulatedServer::removePropertyListener(
    ObjectID object, const PropertyAddress& address, dispatch::Queue queue, PropertyListenerBlock listener)
{
    std::lock_guard lock(m_impl->mutex);
    if (const auto hit = m_impl->fault(Call::removePropertyListener, object, &address);
        hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    // Unlike adding, this passes no existence check, so a request for an object already gone still
    // reaches the listener table.
    return m_impl->listeners.remove(object, address, queue, listener);
}

// ---- taps

OSStatus EmulatedServer::createProcessTap(const TapDescription& description, ObjectID* tapID)
{
    std::lock_guard lock(m_impl->mutex);
    if (const auto hit = m_impl->fault(Call::createProcessTap, 0, nullptr);
        hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    if (!tapID)
        return kIllegalOperationError;
    if (!m_impl->answering)
        return kNotRunningError;
    // Permission is tested before the description, so a refused caller gets the refusal even when
    // its process list is wrong too.
    if (!m_impl->captureGranted)
        return m_impl->captureRefusal;
    // Only an inclusive list must name existing processes; an exclusive one may list IDs that are
    // unknown.
    if (!description.isExclusive) {
        for (ObjectID process : description.processes) {
            if (!m_impl->processes.count(process))
                return kBadObjectError;
        }
    }
    Tap tap;
    tap.description = description;
    if (tap.description.uuid.empty())
        tap.description.uuid = newUUIDString();
    for (const auto& [id, other] : m_impl->taps) {
        if (other.description.uuid == tap.description.uuid)
            return kIllegalOperationError;
    }
    // Taken after all checks, so a refused call uses up no ID and leaves no trace.
    tap.id = m_impl->newID();
    m_impl->taps[tap.id] = tap;
    *tapID = tap.id;
    m_impl->notify(kSystemObject, { kSelectorTaps });
    return kNoError;
}

OSStatus EmulatedServer::destroyProcessTap(ObjectID tap)
{
    std::lock_guard lock(m_impl->mutex);
    if (const auto hit = m_impl->fault(Call::destroyProcessTap, tap, nullptr);
        hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    // Nothing erased means an unknown tap: an error, and no notification.
    if (!m_impl->taps.erase(tap))
        return kBadObjectError;
    m_impl->notify(kSystemObject, { kSelectorTaps });
    return kNoError;
}

// ---- I/O procedures

OSStatus EmulatedServer::createIOProcIDWithBlock(
    IOProcID* procID, ObjectID deviceID, dispatch::Queue queue, IOBlock block)
{
    std::lock_guard lock(m_impl->mutex);
    if (const auto hit = m_impl->fault(Call::createIOProcID, deviceID, nullptr);
        hit && hit->effect == FaultRule::Effect::fail)
        return hit->status;
    Device* dev = m_impl->device(deviceID);
    if (!dev)
        return kBadDeviceError;
    // The block runs on the clock's thread, not on the queue (see Impl::runCycle).
    if (!procID || !block || !queue)
        return kIllegalOperationError;
    auto proc = std::make_shared<IOProc>();
    // An opaque token drawn from a counter and cast to the pointer type, not the address of
    // anything.
    proc->id = reinterpret_cast<IOProcID>(m_impl->nextProcToken++);
    proc->block = std::make_shared<const IOBlock>(std::move(block));
    dev->procs.push_back(proc);
    // Runs after the push so that the new procedure gets buffers as well.
    m_impl->rebuildBuffers(*dev);
    *procID = proc->id;
    return kNoError;
}

OSStatus EmulatedServer::destroyIOProcID(ObjectID deviceID, IOProcID procID)
{
    OSStatus status = kNoError;
    {
        // The inner scope ends the WorldChange before waitForCycle() below, so the change is not
        // still open while waiting.
        const Impl::WorldChange change(*m_impl);
        status = m_impl->changeProcs(Call::destroyIOProcID, deviceID, [procID](Device& dev) {
            const auto found = dev.findProc(procID);
            if (found == dev.procs.end())
                return kIllegalOperationError;
            // Erasing a started procedure may also stop the device; changeProcs() took the running
            // state beforehand and so notices.
            dev.procs.erase(found);
            return kNoError;
        });
    }
    m_impl->waitForCycle();
    return status;
}

// A null ID is allowed and counts as a start without a procedure. Nothing waits for a cycle here,
// unlike in stop and destroy.
OSStatus EmulatedServer::deviceStart(ObjectID deviceID, IOProcID procID)
{
    const Impl::WorldChange change(*m_impl);
    return m_impl->changeProcs(
        Call::deviceStart, deviceID, [procID](Device& dev) { return dev.setStarted(procID, true); });
}

OSStatus EmulatedServer::deviceStop(ObjectID deviceID, IOProcID procID)
{
    OSStatus status = kNoError;
    {
        const Impl::WorldChange change(*m_impl);
        status = m_impl->changeProcs(
            Call::deviceStop, deviceID, [procID](Device& dev) { return dev.setStarted(procID, false); });
    }
    // Reached on failure too, and once more only after the WorldChange has ended.
    m_impl->waitForCycle();
    return status;
}

} // namespace hal
