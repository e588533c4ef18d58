/*
 * Answers property queries by copying the server's live state into plain model objects, so the
 * code that encodes answers never touches devices, processes or taps directly. A query enters at
 * describe, object finds what kind of thing the id names and builds a fresh model of it, and
 * hal::describe turns that into data. Nothing is cached, so an answer reflects the world at the
 * moment of the call, and the caller must hold the lock throughout.
 */
#include "platform/hal/EmulatedServerImpl.h"
#include "platform/hal/PropertyAnswers.h"

namespace hal {

namespace {

void addStreams(model::Device& object, const std::vector<StreamInfo>& streams, bool input, double rate)
{
    for (const auto& s : streams)
        object.streams.push_back({ s.id, s.channels, input, s.latencyFrames, rate });
}

model::Process processObject(const Process& process, ObjectID output)
{
    model::Process object;
    object.pid = process.desc.pid;
    object.bundleID = process.desc.bundleID;
    object.name = process.desc.name;
    object.runningOutput = process.desc.runningOutput;
    object.runningInput = process.desc.runningInput;
    // With no output resolved the list stays empty instead of holding a device id of 0.
    if (output != 0)
        object.devices.push_back(output);
    return object;
}

} // namespace

model::System EmulatedServer::Impl::systemObject() const
{
    model::System object;
    for (ObjectID id : deviceOrder) {
        const Device* found = device(id);
        // The pointer is used unchecked, so deviceOrder must never keep an id that devices has
        // dropped. Private devices stay in the list, marked false.
        object.devices.push_back({ id, found->desc.uid, !found->isPrivate });
    }
    for (ObjectID id : processOrder)
        object.processes.push_back({ id, processes.at(id).desc.pid });
    // Taps come out in ascending id order, while devices and processes keep their own order lists.
    for (const auto& [id, tap] : taps)
        object.taps.push_back(id);
    object.defaultInput = defaultInput;
    object.defaultOutput = defaultOutput;
    object.defaultSystemOutput = defaultSystemOutput;
    object.answering = answering;
    return object;
}

model::Device EmulatedServer::Impl::deviceObject(const Device& dev) const
{
    model::Device object;
    object.aggregate = dev.isAggregate;
    object.name = dev.desc.name;
    object.uid = dev.desc.uid;
    object.transport = dev.desc.transport;
    object.sampleRate = dev.desc.nominalSampleRate;
    object.hidden = dev.desc.hidden;
    // Asks the procedures, not the clock: a physical device also ticks when only a process plays
    // to it.
    object.runningSomewhere = dev.hasStartedProcs();
    object.bufferFrames = dev.desc.bufferFrames;
    object.clockDomain = dev.desc.clockDomain;
    // Streams report the nominal rate, without drift: 48000 at 100 ppm still reads 48000, though
    // cycles run at 48004.8.
    addStreams(object, dev.inputs, true, dev.desc.nominalSampleRate);
    addStreams(object, dev.outputs, false, dev.desc.nominalSampleRate);
    object.latencyFrames = { dev.desc.latencyFrames, dev.desc.latencyFrames };
    object.safetyOffsetFrames = { dev.desc.safetyOffsetFrames, dev.desc.safetyOffsetFrames };
    if (dev.isAggregate) {
        const Device* clock = device(dev.clockDevice);
        // A clock device that is gone gives an empty UID.
        object.clockDeviceUID = clock ? clock->desc.uid : std::string();
    }
    return object;
}

std::optional<model::Stream> EmulatedServer::Impl::streamObject(ObjectID stream) const
{
    // Throws for an id not in the map, so object checks for it first.
    const auto [deviceID, isInput] = streams.at(stream);
    const Device* dev = device(deviceID);
    for (const auto& s : isInput ? dev->inputs : dev->outputs) {
        if (s.id == stream)
            return model::Stream { s.id, s.channels, isInput, s.latencyFrames, dev->desc.nominalSampleRate };
    }
    return std::nullopt;
}

std::optional<model::Object> EmulatedServer::Impl::object(ObjectID id) const
{
    if (id == kSystemObject)
        return systemObject();
    if (const Device* found = device(id))
        return deviceObject(*found);
    if (streams.count(id))
        return streamObject(id);
    if (const auto process = processes.find(id); process != processes.end())
        return processObject(process->second, resolveOutput(process->second));
    if (const auto tap = taps.find(id); tap != taps.end())
        return model::Tap { tap->second.description, 48000.0 };
    return std::nullopt;
}

OSStatus EmulatedServer::Impl::describe(ObjectID id, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, PropertyData* data) const
{
    // The qualifier is needed: a plain describe would find this member, not the free function.
    return hal::describe(object(id), address, qualifierSize, qualifier, data);
}

} // namespace hal
