/*
 * Turns a snapshot of one audio object into the answer to one property query. The entry point
 * checks the element and that the object exists, then picks a function by the kind of object,
 * which switches on the selector and fills the caller's PropertyData. A selector that the kind of
 * object lacks, or gives only in another scope, ends in kUnknownPropertyError with nothing filled
 * in. The code keeps no state and changes no object, so an answer depends only on the arguments.
 */
#include "platform/hal/PropertyAnswers.h"

#include "platform/hal/String.h"

#include <cstring>

namespace hal {

namespace {

// Yes/no properties are answered as a 32-bit number, not as a bool, whose size is different.
std::uint32_t flag(bool value)
{
    return value ? 1 : 0;
}

bool isDirectional(PropertyScope scope)
{
    return scope == kScopeInput || scope == kScopeOutput;
}

// The global scope takes in streams of both directions. A scope that is none of the three known
// ones matches no stream, which gives an empty list rather than an error.
bool inScope(const model::Stream& stream, PropertyScope scope)
{
    return scope == kScopeGlobal || (scope == kScopeInput && stream.input)
        || (scope == kScopeOutput && !stream.input);
}

// Asking for the size needs no qualifier; the value does.
OSStatus translatePID(
    const model::System& system, std::uint32_t qualifierSize, const void* qualifier, PropertyData* data)
{
    // Stays the answer when no qualifier is given or no process matches: an unknown pid is a
    // success with id 0, not an error. A size query thus still gets a value of the right size.
    ObjectID result = kUnknownObject;
    if (qualifier) {
        if (qualifierSize != sizeof(std::int32_t))
            return kBadPropertySizeError;
        std::int32_t pid;
        // Copied bytewise because the qualifier is an untyped pointer with no promise of
        // alignment.
        std::memcpy(&pid, qualifier, sizeof pid);
        for (const auto& process : system.processes) {
            if (process.pid == pid)
                result = process.id;
        }
    }
    data->put(result);
    return kNoError;
}

// Works as translatePID does, but searches every device, including those left out of the device
// list, so a private aggregate is found by its UID.
OSStatus translateUID(
    const model::System& system, std::uint32_t qualifierSize, const void* qualifier, PropertyData* data)
{
    ObjectID result = kUnknownObject;
    if (qualifier) {
        // The qualifier holds a pointer to a String, not the text, so its size must be a pointer's
        // whatever the length of the UID.
        if (qualifierSize != kPointerValueSize)
            return kBadPropertySizeError;
        String* uid;
        std::memcpy(&uid, qualifier, kPointerValueSize);
        for (const auto& device : system.devices) {
            // A null String pointer matches no device and so ends as kUnknownObject with kNoError.
            if (uid && device.uid == uid->value())
                result = device.id;
        }
    }
    data->put(result);
    return kNoError;
}

// Keeps the order of the model's devices, leaving out the unlisted ones.
std::vector<ObjectID> listedDevices(const model::System& system)
{
    std::vector<ObjectID> ids;
    for (const auto& device : system.devices) {
        if (device.listed)
            ids.push_back(device.id);
    }
    return ids;
}

std::vector<ObjectID> processIDs(const model::System& system)
{
    std::vector<ObjectID> ids;
    ids.reserve(system.processes.size());
    for (const auto& process : system.processes)
        ids.push_back(process.id);
    return ids;
}

OSStatus describeSystem(const model::System& system, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, PropertyData* data)
{
    // The system object has no directional properties, so the input and output scopes are refused
    // before the selector is looked at.
    if (address.scope != kScopeGlobal)
        return kUnknownPropertyError;
    switch (address.selector) {
    case kSelectorClass:
        data->put(kClassSystem);
        return kNoError;
    case kSelectorDevices:
        data->putIDs(listedDevices(system));
        return kNoError;
    case kSelectorDefaultInputDevice:
        data->put(system.defaultInput);
        return kNoError;
    case kSelectorDefaultOutputDevice:
        data->put(system.defaultOutput);
        return kNoError;
    case kSelectorDefaultSystemOutputDevice:
        // Answered even when alerts have no device of their own; systemOutputChosen matters only
        // to isSettable.
        data->put(system.defaultSystemOutput);
        return kNoError;
    case kSelectorProcessObjects:
        data->putIDs(processIDs(system));
        return kNoError;
    case kSelectorIsAlive:
        data->put(flag(system.answering));
        return kNoError;
    case kSelectorTaps:
        data->putIDs(system.taps);
        return kNoError;
    case kSelectorTranslatePIDToProcess:
        return translatePID(system, qualifierSize, qualifier, data);
    case kSelectorTranslateUIDToDevice:
        return translateUID(system, qualifierSize, qualifier, data);
    default:
        return kUnknownPropertyError;
    }
}

std::vector<ObjectID> streamIDs(const model::Device& device, PropertyScope scope)
{
    std::vector<ObjectID> ids;
    for (const auto& stream : device.streams) {
        if (inScope(stream, scope))
            ids.push_back(stream.id);
    }
    return ids;
}

// One entry per stream, not a total: inputs of 2 and 1 channels give {2, 1}. Uses the same filter
// and order as streamIDs, so entry n here belongs to stream n there for the same scope.
std::vector<std::uint32_t> streamChannels(const model::Device& device, PropertyScope scope)
{
    std::vector<std::uint32_t> channels;
    for (const auto& stream : device.streams) {
        if (inScope(stream, scope))
            channels.push_back(stream.channels);
    }
    return channels;
}

// The properties a device gives once per direction: none for the global scope.
OSStatus describeDeviceDirection(
    const model::Device& device, const PropertyAddress& address, PropertyData* data)
{
    // Keeps the global scope out of PerDirection::of, which would take anything but input for
    // output. Asking for latency in the global scope is therefore an unknown property, not the
    // output figure.
    if (!isDirectional(address.scope))
        return kUnknownPropertyError;
    switch (address.selector) {
    case kSelectorStreamConfiguration:
        data->putBufferList(streamChannels(device, address.scope));
        return kNoError;
    case kSelectorLatency:
        data->put(device.latencyFrames.of(address.scope));
        return kNoError;
    case kSelectorSafetyOffset:
        data->put(device.safetyOffsetFrames.of(address.scope));
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

// The selectors handled here give the same answer in every scope, except for the stream list,
// which is filtered by it. The rest go on to describeDeviceDirection, which needs a direction.
OSStatus describeDevice(const model::Device& device, const PropertyAddress& address, PropertyData* data)
{
    switch (address.selector) {
    case kSelectorClass:
        data->put(device.aggregate ? kClassAggregateDevice : kClassDevice);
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
        data->put(flag(device.hidden));
        return kNoError;
    case kSelectorIsAlive:
        // A device that has a model is there; one that is gone has none, and describe answers
        // kBadObjectError before getting here.
        data->put(flag(true));
        return kNoError;
    case kSelectorIsRunningSomewhere:
        // An unset value means the server cannot tell, so the property is reported as absent
        // instead of as not running.
        if (!device.runningSomewhere)
            return kUnknownPropertyError;
        data->put(flag(*device.runningSomewhere));
        return kNoError;
    case kSelectorBufferFrameSize:
        data->put(device.bufferFrames);
        return kNoError;
    case kSelectorClockDomain:
        data->put(device.clockDomain);
        return kNoError;
    case kSelectorStreams:
        data->putIDs(streamIDs(device, address.scope));
        return kNoError;
    case kSelectorAggregateClockDevice:
        // Unset and empty differ: a plain device lacks the property, while an aggregate with no
        // clock device left answers an empty string.
        if (!device.clockDeviceUID)
            return kUnknownPropertyError;
        data->string = *device.clockDeviceUID;
        return kNoError;
    default:
        return describeDeviceDirection(device, address, data);
    }
}

// Does not look at the scope: a stream has a single direction, so each property has one answer.
OSStatus describeStream(const model::Stream& stream, const PropertyAddress& address, PropertyData* data)
{
    switch (address.selector) {
    case kSelectorClass:
        data->put(kClassStream);
        return kNoError;
    case kSelectorVirtualFormat:
    // Both formats come from the same rate and channel count, so they are always equal.
    case kSelectorPhysicalFormat:
        data->put(floatFormat(stream.sampleRate, stream.channels));
        return kNoError;
    case kSelectorStreamDirection:
        // 1 for an input stream, 0 for an output stream.
        data->put(flag(stream.input));
        return kNoError;
    case kSelectorLatency:
        data->put(stream.latencyFrames);
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

OSStatus describeProcess(const model::Process& process, const PropertyAddress& address, PropertyData* data)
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
        // Without a known icon the property is absent, so a caller can tell that from an icon name
        // that is empty.
        if (!process.iconName)
            return kUnknownPropertyError;
        data->string = *process.iconName;
        return kNoError;
    case kSelectorProcessIsRunningOutput:
        data->put(flag(process.runningOutput));
        return kNoError;
    case kSelectorProcessIsRunningInput:
        data->put(flag(process.runningInput));
        return kNoError;
    case kSelectorProcessIsRunning:
        // Derived from the two flags above, so it cannot disagree with them: a process that only
        // records answers 1 here and 0 for output.
        data->put(flag(process.runningOutput || process.runningInput));
        return kNoError;
    case kSelectorProcessDevices:
        data->putIDs(process.devices);
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

OSStatus describeTap(const model::Tap& tap, const PropertyAddress& address, PropertyData* data)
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
        // Hands over the whole description, the one tap property that isSettable allows to be
        // written.
        data->tapDescription = tap.description;
        return kNoError;
    case kSelectorTapFormat:
        // The channel count follows the description: one for a mono tap, otherwise two.
        data->put(floatFormat(tap.sampleRate, tap.description.isMono ? 1 : 2));
        return kNoError;
    default:
        return kUnknownPropertyError;
    }
}

} // namespace

// The qualifier is used only for the system object's two translations; for other objects it is
// ignored, whatever its size.
OSStatus describe(const std::optional<model::Object>& object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, PropertyData* data)
{
    // Comes before the object check, so a wrong element gives kUnknownPropertyError even for an
    // object that does not exist.
    if (address.element != kElementMain)
        return kUnknownPropertyError;
    if (!object)
        return kBadObjectError;
    if (const auto* system = std::get_if<model::System>(&*object))
        return describeSystem(*system, address, qualifierSize, qualifier, data);
    if (const auto* device = std::get_if<model::Device>(&*object))
        return describeDevice(*device, address, data);
    if (const auto* stream = std::get_if<model::Stream>(&*object))
        return describeStream(*stream, address, data);
    if (const auto* process = std::get_if<model::Process>(&*object))
        return describeProcess(*process, address, data);
    // Tap is the only alternative left here. A new type added to model::Object needs its own
    // branch above, or std::get throws std::bad_variant_access.
    return describeTap(std::get<model::Tap>(*object), address, data);
}

// Must stay in step with what a server's setter accepts. Devices, streams and processes have
// nothing settable.
bool isSettable(const model::Object& object, const PropertyAddress& address)
{
    const PropertySelector s = address.selector;
    if (std::holds_alternative<model::Tap>(object))
        return s == kSelectorTapDescription;
    if (const auto* system = std::get_if<model::System>(&object)) {
        return s == kSelectorDefaultInputDevice || s == kSelectorDefaultOutputDevice
            || (s == kSelectorDefaultSystemOutputDevice && system->systemOutputChosen);
    }
    return false;
}

} // namespace hal
