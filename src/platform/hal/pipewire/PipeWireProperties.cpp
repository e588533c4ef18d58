#include "platform/hal/pipewire/PipeWireProperties.h"

#include "platform/hal/String.h"

#include <cstring>

namespace hal::pipewire {

namespace {

// Every stream this process opens joins one node group, so PipeWire runs them all on the graph's one
// driver: one clock, whichever device a stream plays to or reads.
constexpr std::uint32_t kGraphClockDomain = 1;

bool isDirectional(PropertyScope scope)
{
    return scope == kScopeInput || scope == kScopeOutput;
}

OSStatus describeSystem(const HalObjects& objects, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, PropertyData* data)
{
    if (address.scope != kScopeGlobal)
        return kUnknownPropertyError;
    switch (address.selector) {
    case kSelectorClass:
        data->put(kClassSystem);
        return kNoError;
    case kSelectorDevices: {
        std::vector<ObjectID> ids;
        for (const auto& device : objects.devices)
            ids.push_back(device.id);
        for (const auto& aggregate : objects.aggregates) {
            if (!aggregate.isPrivate)
                ids.push_back(aggregate.id);
        }
        data->putIDs(ids);
        return kNoError;
    }
    case kSelectorDefaultInputDevice:
        data->put(objects.defaultInput);
        return kNoError;
    case kSelectorIsAlive:
        data->put(std::uint32_t(objects.answering ? 1 : 0));
        return kNoError;
    // The graph has one default sink; alerts play there too.
    case kSelectorDefaultOutputDevice:
    case kSelectorDefaultSystemOutputDevice:
        data->put(objects.defaultOutput);
        return kNoError;
    case kSelectorProcessObjects: {
        std::vector<ObjectID> ids;
        for (const auto& process : objects.processes)
            ids.push_back(process.id);
        data->putIDs(ids);
        return kNoError;
    }
    case kSelectorTaps: {
        std::vector<ObjectID> ids;
        for (const auto& tap : objects.taps)
            ids.push_back(tap.id);
        data->putIDs(ids);
        return kNoError;
    }
    case kSelectorTranslatePIDToProcess: {
        ObjectID result = kUnknownObject;
        if (qualifier) {
            if (qualifierSize != sizeof(std::int32_t))
                return kBadPropertySizeError;
            std::int32_t pid;
            std::memcpy(&pid, qualifier, sizeof pid);
            for (const auto& process : objects.processes) {
                if (process.pid == pid)
                    result = process.id;
            }
        }
        data->put(result);
        return kNoError;
    }
    case kSelectorTranslateUIDToDevice: {
        ObjectID result = kUnknownObject;
        if (qualifier) {
            if (qualifierSize != kPointerValueSize)
                return kBadPropertySizeError;
            String* uid;
            std::memcpy(&uid, qualifier, kPointerValueSize);
            for (const auto& device : objects.devices) {
                if (uid && device.uid == uid->value())
                    result = device.id;
            }
            for (const auto& aggregate : objects.aggregates) {
                if (uid && aggregate.uid == uid->value())
                    result = aggregate.id;
            }
        }
        data->put(result);
        return kNoError;
    }
    default:
        return kUnknownPropertyError;
    }
}

OSStatus describeDevice(const DeviceObject& device, const PropertyAddress& address, PropertyData* data)
{
    const PropertyScope scope = address.scope;
    const PropertyScope own = device.isOutput ? kScopeOutput : kScopeInput;
    switch (address.selector) {
    case kSelectorClass:
        data->put(kClassDevice);
        return kNoError;
    case kSelectorName:
        data->string = device.name;
        return kNoError;
    case kSelectorDeviceUID:
        data->string = device.uid;
        return kNoError;
    case kSelectorTransportType:
        data->put(device.transport);
        return kNoError;
    case kSelectorNominalSampleRate:
        data->put(device.sampleRate);
        return kNoError;
    case kSelectorIsHidden:
        data->put(std::uint32_t(0));
        return kNoError;
    case kSelectorIsAlive:
        data->put(std::uint32_t(1));
        return kNoError;
    case kSelectorIsRunningSomewhere:
        data->put(std::uint32_t(device.running ? 1 : 0));
        return kNoError;
    case kSelectorBufferFrameSize:
        data->put(device.bufferFrames);
        return kNoError;
    case kSelectorClockDomain:
        data->put(kGraphClockDomain);
        return kNoError;
    case kSelectorStreamConfiguration:
        if (!isDirectional(scope))
            return kUnknownPropertyError;
        data->putBufferList(
            scope == own ? std::vector<std::uint32_t> { device.channels } : std::vector<std::uint32_t> {});
        return kNoError;
    case kSelectorStreams:
        data->putIDs(scope == kScopeGlobal || scope == own ? std::vector<ObjectID> { device.stream }
                                                           : std::vector<ObjectID> {});
        return kNoError;
    case kSelectorLatency:
        if (!isDirectional(scope))
            return kUnknownPropertyError;
        data->put(scope == own ? device.latencyFrames : 0u);
        return kNoError;
    case kSelectorSafetyOffset:
        if (!isDirectional(scope))
            return kUnknownPropertyError;
        // The cycle the graph's driver holds a buffer before playing it holds every stream's alike,
        // a program's own too: it is no part of what playing through this device adds.
        data->put(0u);
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

// A device's stream and an aggregate's streams answer alike.
OSStatus describeStream(
    double sampleRate, std::uint32_t channels, bool input, const PropertyAddress& address, PropertyData* data)
{
    switch (address.selector) {
    case kSelectorClass:
        data->put(kClassStream);
        return kNoError;
    case kSelectorVirtualFormat:
    case kSelectorPhysicalFormat:
        data->put(floatFormat(sampleRate, channels));
        return kNoError;
    case kSelectorStreamDirection:
        data->put(std::uint32_t(input ? 1 : 0));
        return kNoError;
    case kSelectorLatency:
        data->put(0u);
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

OSStatus describeProcess(const ProcessObject& process, const PropertyAddress& address, PropertyData* data)
{
    if (address.scope != kScopeGlobal)
        return kUnknownPropertyError;
    switch (address.selector) {
    case kSelectorClass:
        data->put(kClassProcess);
        return kNoError;
    case kSelectorProcessPID:
        data->put(process.pid);
        return kNoError;
    case kSelectorProcessBundleID:
        data->string = process.bundleID;
        return kNoError;
    case kSelectorName:
        data->string = process.name;
        return kNoError;
    case kSelectorProcessIconName:
        data->string = process.iconName;
        return kNoError;
    case kSelectorProcessIsRunningOutput:
        data->put(std::uint32_t(process.runningOutput ? 1 : 0));
        return kNoError;
    case kSelectorProcessIsRunningInput:
        data->put(std::uint32_t(process.runningInput ? 1 : 0));
        return kNoError;
    case kSelectorProcessIsRunning:
        data->put(std::uint32_t(process.runningOutput || process.runningInput ? 1 : 0));
        return kNoError;
    case kSelectorProcessDevices:
        data->putIDs(process.devices);
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

OSStatus describeTap(const TapObject& tap, const PropertyAddress& address, PropertyData* data)
{
    if (address.scope != kScopeGlobal)
        return kUnknownPropertyError;
    switch (address.selector) {
    case kSelectorClass:
        data->put(kClassTap);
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
        data->put(floatFormat(tap.sampleRate, tap.description.isMono ? 1 : 2));
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

std::vector<ObjectID> aggregateStreams(const AggregateObject& aggregate, PropertyScope scope)
{
    std::vector<ObjectID> ids;
    for (const auto& stream : aggregate.streams) {
        if (scope == kScopeGlobal || (scope == kScopeInput) == stream.input)
            ids.push_back(stream.id);
    }
    return ids;
}

OSStatus describeAggregate(
    const AggregateObject& aggregate, const PropertyAddress& address, PropertyData* data)
{
    const PropertyScope scope = address.scope;
    switch (address.selector) {
    case kSelectorClass:
        data->put(kClassAggregateDevice);
        return kNoError;
    case kSelectorName:
        data->string = aggregate.name;
        return kNoError;
    case kSelectorDeviceUID:
        data->string = aggregate.uid;
        return kNoError;
    case kSelectorTransportType:
        data->put(kTransportAggregate);
        return kNoError;
    case kSelectorNominalSampleRate:
        data->put(aggregate.sampleRate);
        return kNoError;
    case kSelectorIsHidden:
        data->put(std::uint32_t(0));
        return kNoError;
    case kSelectorIsAlive:
        data->put(std::uint32_t(1));
        return kNoError;
    case kSelectorBufferFrameSize:
        data->put(aggregate.bufferFrames);
        return kNoError;
    case kSelectorClockDomain:
        data->put(kGraphClockDomain);
        return kNoError;
    case kSelectorStreamConfiguration: {
        if (!isDirectional(scope))
            return kUnknownPropertyError;
        std::vector<std::uint32_t> channels;
        for (const auto& stream : aggregate.streams) {
            if ((scope == kScopeInput) == stream.input)
                channels.push_back(stream.channels);
        }
        data->putBufferList(channels);
        return kNoError;
    }
    case kSelectorStreams:
        data->putIDs(aggregateStreams(aggregate, scope));
        return kNoError;
    case kSelectorLatency:
        if (!isDirectional(scope))
            return kUnknownPropertyError;
        data->put(scope == kScopeOutput
                ? aggregate.outputLatencyFrames + aggregate.alignmentFrames->load(std::memory_order_relaxed)
                : 0u);
        return kNoError;
    case kSelectorSafetyOffset:
        if (!isDirectional(scope))
            return kUnknownPropertyError;
        data->put(0u);
        return kNoError;
    case kSelectorAggregateClockDevice:
        data->string = aggregate.clockUID;
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

} // namespace

OSStatus describe(const HalObjects& objects, ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, PropertyData* data)
{
    if (address.element != kElementMain)
        return kUnknownPropertyError;
    if (object == kSystemObject)
        return describeSystem(objects, address, qualifierSize, qualifier, data);
    if (const DeviceObject* device = objects.device(object))
        return describeDevice(*device, address, data);
    if (const DeviceObject* device = objects.deviceWithStream(object))
        return describeStream(device->sampleRate, device->channels, !device->isOutput, address, data);
    if (const ProcessObject* process = objects.process(object))
        return describeProcess(*process, address, data);
    if (const TapObject* tap = objects.tap(object))
        return describeTap(*tap, address, data);
    if (const AggregateObject* aggregate = objects.aggregate(object))
        return describeAggregate(*aggregate, address, data);
    const AggregateObject::Stream* stream = nullptr;
    if (const AggregateObject* aggregate = objects.aggregateWithStream(object, &stream))
        return describeStream(aggregate->sampleRate, stream->channels, stream->input, address, data);
    return kBadObjectError;
}

bool isSettable(const HalObjects& objects, ObjectID object, const PropertyAddress& address)
{
    if (objects.tap(object))
        return address.selector == kSelectorTapDescription;
    return object == kSystemObject
        && (address.selector == kSelectorDefaultOutputDevice
            || address.selector == kSelectorDefaultInputDevice);
}

} // namespace hal::pipewire
