#include "platform/hal/EmulatedServerImpl.h"

#include <cstring>

namespace hal {

namespace {

void put(PropertyData* data, const auto& value)
{
    data->put(value);
}

void putIDs(PropertyData* data, const std::vector<ObjectID>& ids)
{
    data->putIDs(ids);
}

void putBufferList(PropertyData* data, const std::vector<StreamInfo>& streams)
{
    std::vector<std::uint32_t> channels;
    channels.reserve(streams.size());
    for (const auto& s : streams)
        channels.push_back(s.channels);
    data->putBufferList(channels);
}

bool isInputScope(PropertyScope scope)
{
    return scope == kScopeInput;
}
bool isOutputScope(PropertyScope scope)
{
    return scope == kScopeOutput;
}
bool isDirectional(PropertyScope scope)
{
    return isInputScope(scope) || isOutputScope(scope);
}

} // namespace

OSStatus EmulatedServer::Impl::describe(ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, PropertyData* data) const
{
    if (address.element != kElementMain)
        return kUnknownPropertyError;
    if (object == kSystemObject)
        return describeSystem(address, qualifierSize, qualifier, data);
    if (const Device* found = device(object))
        return describeDevice(*found, address, data);
    if (streams.count(object))
        return describeStream(object, address, data);
    if (const auto process = processes.find(object); process != processes.end())
        return describeProcess(process->second, address, data);
    if (const auto tap = taps.find(object); tap != taps.end())
        return describeTap(tap->second, address, data);
    return kBadObjectError;
}

OSStatus EmulatedServer::Impl::describeSystem(const PropertyAddress& address, std::uint32_t qualifierSize,
    const void* qualifier, PropertyData* data) const
{
    if (address.scope != kScopeGlobal)
        return kUnknownPropertyError;
    switch (address.selector) {
    case kSelectorClass:
        put(data, kClassSystem);
        return kNoError;
    case kSelectorDevices: {
        std::vector<ObjectID> listed;
        for (ObjectID id : deviceOrder) {
            if (!device(id)->isPrivate)
                listed.push_back(id);
        }
        putIDs(data, listed);
        return kNoError;
    }
    case kSelectorDefaultInputDevice:
        put(data, defaultInput);
        return kNoError;
    case kSelectorDefaultOutputDevice:
        put(data, defaultOutput);
        return kNoError;
    case kSelectorDefaultSystemOutputDevice:
        put(data, defaultSystemOutput);
        return kNoError;
    case kSelectorProcessObjects:
        putIDs(data, processOrder);
        return kNoError;
    case kSelectorIsAlive:
        put(data, std::uint32_t(answering ? 1 : 0));
        return kNoError;
    case kSelectorTaps: {
        std::vector<ObjectID> ids;
        for (const auto& [id, tap] : taps)
            ids.push_back(id);
        putIDs(data, ids);
        return kNoError;
    }
    case kSelectorTranslatePIDToProcess: {
        // Asking for the size needs no qualifier; the value does.
        ObjectID result = kUnknownObject;
        if (qualifier) {
            if (qualifierSize != sizeof(std::int32_t))
                return kBadPropertySizeError;
            std::int32_t pid;
            std::memcpy(&pid, qualifier, sizeof pid);
            for (ObjectID id : processOrder) {
                if (processes.at(id).desc.pid == pid)
                    result = id;
            }
        }
        put(data, result);
        return kNoError;
    }
    case kSelectorTranslateUIDToDevice: {
        ObjectID result = kUnknownObject;
        if (qualifier) {
            if (qualifierSize != kPointerValueSize)
                return kBadPropertySizeError;
            String* uid;
            std::memcpy(&uid, qualifier, kPointerValueSize);
            for (ObjectID id : deviceOrder) {
                if (uid && device(id)->desc.uid == uid->value())
                    result = id;
            }
        }
        put(data, result);
        return kNoError;
    }
    default:
        return kUnknownPropertyError;
    }
}

OSStatus EmulatedServer::Impl::describeDevice(
    const Device& dev, const PropertyAddress& address, PropertyData* data) const
{
    const PropertyScope scope = address.scope;
    const bool global = scope == kScopeGlobal;
    const auto& streamsOf
        = [&]() -> const std::vector<StreamInfo>& { return isInputScope(scope) ? dev.inputs : dev.outputs; };
    switch (address.selector) {
    case kSelectorClass:
        put(data, dev.isAggregate ? kClassAggregateDevice : kClassDevice);
        return kNoError;
    case kSelectorName:
        data->string = dev.desc.name;
        return kNoError;
    case kSelectorDeviceUID:
        data->string = dev.desc.uid;
        return kNoError;
    case kSelectorTransportType:
        put(data, dev.desc.transport);
        return kNoError;
    case kSelectorNominalSampleRate:
        put(data, dev.desc.nominalSampleRate);
        return kNoError;
    case kSelectorIsHidden:
        put(data, std::uint32_t(dev.desc.hidden ? 1 : 0));
        return kNoError;
    case kSelectorIsAlive:
        put(data, std::uint32_t(1));
        return kNoError;
    case kSelectorIsRunningSomewhere:
        put(data, std::uint32_t(dev.hasStartedProcs() ? 1 : 0));
        return kNoError;
    case kSelectorBufferFrameSize:
        put(data, dev.desc.bufferFrames);
        return kNoError;
    case kSelectorClockDomain:
        put(data, dev.desc.clockDomain);
        return kNoError;
    case kSelectorStreamConfiguration:
        if (!isDirectional(scope))
            return kUnknownPropertyError;
        putBufferList(data, streamsOf());
        return kNoError;
    case kSelectorStreams: {
        std::vector<ObjectID> ids;
        if (global || isInputScope(scope)) {
            for (const auto& s : dev.inputs)
                ids.push_back(s.id);
        }
        if (global || isOutputScope(scope)) {
            for (const auto& s : dev.outputs)
                ids.push_back(s.id);
        }
        putIDs(data, ids);
        return kNoError;
    }
    case kSelectorLatency:
        if (!isDirectional(scope))
            return kUnknownPropertyError;
        put(data, dev.desc.latencyFrames);
        return kNoError;
    case kSelectorSafetyOffset:
        if (!isDirectional(scope))
            return kUnknownPropertyError;
        put(data, dev.desc.safetyOffsetFrames);
        return kNoError;
    case kSelectorAggregateClockDevice:
        if (!dev.isAggregate)
            return kUnknownPropertyError;
        if (const Device* clock = device(dev.clockDevice))
            data->string = clock->desc.uid;
        else
            data->string = std::string();
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

OSStatus EmulatedServer::Impl::describeStream(
    ObjectID stream, const PropertyAddress& address, PropertyData* data) const
{
    const auto [deviceID, isInput] = streams.at(stream);
    const Device* dev = device(deviceID);
    const auto& list = isInput ? dev->inputs : dev->outputs;
    const StreamInfo* info = nullptr;
    for (const auto& s : list) {
        if (s.id == stream)
            info = &s;
    }
    if (!info)
        return kBadObjectError;
    switch (address.selector) {
    case kSelectorClass:
        put(data, kClassStream);
        return kNoError;
    case kSelectorVirtualFormat:
    case kSelectorPhysicalFormat:
        put(data, floatFormat(dev->desc.nominalSampleRate, info->channels));
        return kNoError;
    case kSelectorStreamDirection:
        put(data, std::uint32_t(isInput ? 1 : 0));
        return kNoError;
    case kSelectorLatency:
        put(data, info->latencyFrames);
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

OSStatus EmulatedServer::Impl::describeProcess(
    const Process& process, const PropertyAddress& address, PropertyData* data) const
{
    if (address.scope != kScopeGlobal)
        return kUnknownPropertyError;
    switch (address.selector) {
    case kSelectorClass:
        put(data, kClassProcess);
        return kNoError;
    case kSelectorProcessPID:
        put(data, process.desc.pid);
        return kNoError;
    case kSelectorProcessBundleID:
        data->string = process.desc.bundleID;
        return kNoError;
    case kSelectorName:
        data->string = process.desc.name;
        return kNoError;
    case kSelectorProcessIsRunningOutput:
        put(data, std::uint32_t(process.desc.runningOutput ? 1 : 0));
        return kNoError;
    case kSelectorProcessIsRunningInput:
        put(data, std::uint32_t(process.desc.runningInput ? 1 : 0));
        return kNoError;
    case kSelectorProcessIsRunning:
        put(data, std::uint32_t(process.desc.runningOutput || process.desc.runningInput ? 1 : 0));
        return kNoError;
    case kSelectorProcessDevices: {
        std::vector<ObjectID> ids;
        if (const ObjectID output = resolveOutput(process); output != 0)
            ids.push_back(output);
        putIDs(data, ids);
        return kNoError;
    }
    default:
        return kUnknownPropertyError;
    }
}

OSStatus EmulatedServer::Impl::describeTap(
    const Tap& tap, const PropertyAddress& address, PropertyData* data) const
{
    if (address.scope != kScopeGlobal)
        return kUnknownPropertyError;
    switch (address.selector) {
    case kSelectorClass:
        put(data, kClassTap);
        return kNoError;
    case kSelectorTapUID:
        data->string = tap.description.uuid;
        return kNoError;
    case kSelectorName:
        data->string = tap.description.name;
        return kNoError;
    case kSelectorTapDescription:
        data->tapDescription = tap.description;
        return kNoError;
    case kSelectorTapFormat:
        put(data, floatFormat(48000.0, tap.description.isMono ? 1 : 2));
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

} // namespace hal
