/*
 * Answers property questions about the objects built from the PipeWire graph. An object ID is
 * looked up in the given HalObjects and turned into a fresh value of the shared model (system,
 * device, stream, process or tap), which then goes to the general answers in `hal`. No state is
 * kept here and no lock is taken, so the caller has to keep the HalObjects unchanged for the
 * length of a call.
 */
#include "platform/hal/pipewire/PipeWireProperties.h"

#include "platform/hal/PropertyAnswers.h"

namespace hal::pipewire {

namespace {

// Every stream this process opens joins one node group, so PipeWire runs them all on the graph's one
// driver: one clock, whichever device a stream plays to or reads.
constexpr std::uint32_t kGraphClockDomain = 1;

model::System systemObject(const HalObjects& objects)
{
    model::System object;
    // Plain devices come first, then aggregates. The last field is true for a plain device and
    // false for an aggregate made private.
    for (const auto& device : objects.devices)
        object.devices.push_back({ device.id, device.uid, true });
    for (const auto& aggregate : objects.aggregates)
        object.devices.push_back({ aggregate.id, aggregate.uid, !aggregate.isPrivate });
    for (const auto& process : objects.processes)
        object.processes.push_back({ process.id, process.pid });
    for (const auto& tap : objects.taps)
        object.taps.push_back(tap.id);
    object.defaultInput = objects.defaultInput;
    object.defaultOutput = objects.defaultOutput;
    // The graph has one default sink; alerts play there too.
    object.defaultSystemOutput = objects.defaultOutput;
    object.systemOutputChosen = false;
    object.answering = objects.answering;
    return object;
}

model::Stream deviceStream(const DeviceObject& device)
{
    // The model marks a stream by whether it is an input, the device by whether it is an output,
    // hence the negation.
    return { device.stream, device.channels, !device.isOutput, 0, device.sampleRate };
}

model::Device deviceObject(const DeviceObject& device)
{
    model::Device object;
    object.name = device.name;
    object.uid = device.uid;
    object.transport = device.transport;
    object.sampleRate = device.sampleRate;
    object.runningSomewhere = device.running;
    object.bufferFrames = device.bufferFrames;
    object.clockDomain = kGraphClockDomain;
    object.streams = { deviceStream(device) };
    // The cycle the graph's driver holds a buffer before playing it holds every stream's alike, a
    // program's own too: it is no part of what playing through this device adds (no safety offset).
    (device.isOutput ? object.latencyFrames.output : object.latencyFrames.input) = device.latencyFrames;
    return object;
}

model::Device aggregateObject(const AggregateObject& aggregate)
{
    model::Device object;
    object.aggregate = true;
    object.name = aggregate.name;
    object.uid = aggregate.uid;
    object.transport = kTransportAggregate;
    object.sampleRate = aggregate.sampleRate;
    object.bufferFrames = aggregate.bufferFrames;
    object.clockDomain = kGraphClockDomain;
    for (const auto& stream : aggregate.streams)
        object.streams.push_back({ stream.id, stream.channels, stream.input, 0, aggregate.sampleRate });
    // The alignment is read anew for each answer, so the latency can move without a rebuild: 512
    // frames of device latency and 256 of alignment give 768. Each aggregate must carry the value,
    // as it is read unconditionally.
    object.latencyFrames.output
        = aggregate.outputLatencyFrames + aggregate.alignmentFrames->load(std::memory_order_relaxed);
    object.clockDeviceUID = aggregate.clockUID;
    return object;
}

model::Process processObject(const ProcessObject& process)
{
    return { process.pid, process.bundleID, process.name, process.iconName, process.runningOutput,
        process.runningInput, process.devices };
}

// The last step of the lookup: the ID of an aggregate, or of one of its streams. `stream` is read
// only when an owning aggregate was found.
std::optional<model::Object> aggregatePart(const HalObjects& objects, ObjectID id)
{
    if (const AggregateObject* aggregate = objects.aggregate(id))
        return aggregateObject(*aggregate);
    const AggregateObject::Stream* stream = nullptr;
    if (const AggregateObject* aggregate = objects.aggregateWithStream(id, &stream))
        return model::Stream { stream->id, stream->channels, stream->input, 0, aggregate->sampleRate };
    return std::nullopt;
}

// Tries one kind of object after another and takes the first that has the ID; the result is empty
// when none has.
std::optional<model::Object> object(const HalObjects& objects, ObjectID id)
{
    if (id == kSystemObject)
        return systemObject(objects);
    if (const DeviceObject* device = objects.device(id))
        return deviceObject(*device);
    if (const DeviceObject* device = objects.deviceWithStream(id))
        return deviceStream(*device);
    if (const ProcessObject* process = objects.process(id))
        return processObject(*process);
    if (const TapObject* tap = objects.tap(id))
        return model::Tap { tap->description, tap->sampleRate };
    return aggregatePart(objects, id);
}

} // namespace

OSStatus describe(const HalObjects& objects, ObjectID object, const PropertyAddress& address,
    std::uint32_t qualifierSize, const void* qualifier, PropertyData* data)
{
    // The parameter `object` hides the function of that name, so the lookup has to be qualified.
    return hal::describe(pipewire::object(objects, object), address, qualifierSize, qualifier, data);
}

bool isSettable(const HalObjects& objects, ObjectID object, const PropertyAddress& address)
{
    const auto found = pipewire::object(objects, object);
    return found && hal::isSettable(*found, address);
}

} // namespace hal::pipewire
