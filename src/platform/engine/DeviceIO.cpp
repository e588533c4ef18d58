/*
 * Reads device properties from the audio server and runs one I/O block on a device, handing each
 * cycle to a callback in the engine's own buffer shape. Property reads go through one size-checked
 * helper, from which info() assembles a device's rate, channels and latencies. IOProc::start()
 * stores the callback, registers a block on a queue and then starts the device; stop() stops the
 * device, removes the block and drains the queue, because the block points straight at the stored
 * callback. CurrentDevice answers with a chosen device or the system default, and uses info() to
 * vet a choice.
 */
#include "platform/engine/DeviceIO.h"

#include "platform/dispatch/Queue.h"
#include "platform/engine/IOUnit.h"
#include "platform/engine/LostCycles.h"
#include "platform/hal/Hal.h"
#include "platform/realtime/Section.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace engine::device {

namespace {

constexpr std::uint32_t kMaxBuffers = 32;

template <typename T> bool read(hal::ObjectID object, hal::PropertyAddress address, T& value)
{
    // Going in, size is the room offered; coming back, the bytes delivered. A count other than
    // sizeof(T) is a failure, so a half-filled value is not taken for an answer.
    std::uint32_t size = sizeof(T);
    return hal::getPropertyData(object, address, 0, nullptr, &size, &value) == hal::kNoError
        && size == sizeof(T);
}

std::vector<hal::ObjectID> streams(hal::ObjectID device, hal::PropertyScope scope)
{
    const hal::PropertyAddress address { hal::kSelectorStreams, scope, hal::kElementMain };
    std::uint32_t size = 0;
    if (hal::getPropertyDataSize(device, address, 0, nullptr, &size) != hal::kNoError || size == 0)
        return {};
    std::vector<hal::ObjectID> ids(size / sizeof(hal::ObjectID));
    if (hal::getPropertyData(device, address, 0, nullptr, &size, ids.data()) != hal::kNoError)
        return {};
    // The list may shrink between the size query and the read, so it is cut to what arrived: with
    // 4-byte ids, room for three and 8 bytes back leaves two.
    ids.resize(size / sizeof(hal::ObjectID));
    return ids;
}

std::uint32_t channels(const std::vector<hal::ObjectID>& ids)
{
    // A stream whose format cannot be read adds nothing; streams of 2 and 6 channels give 8.
    std::uint32_t total = 0;
    for (auto id : ids) {
        hal::AudioStreamBasicDescription format;
        if (read(id, { hal::kSelectorVirtualFormat, hal::kScopeGlobal, hal::kElementMain }, format))
            total += format.mChannelsPerFrame;
    }
    return total;
}

// Device latency, safety offset and the first stream's own latency, in one direction.
std::uint32_t latencyFrames(
    hal::ObjectID device, hal::PropertyScope scope, const std::vector<hal::ObjectID>& ids)
{
    // The read results are ignored on purpose: a part left at 0 simply adds nothing. Latency 30,
    // safety 40 and stream 10 give 80 frames.
    std::uint32_t latency = 0;
    std::uint32_t safety = 0;
    std::uint32_t stream = 0;
    read(device, { hal::kSelectorLatency, scope, hal::kElementMain }, latency);
    read(device, { hal::kSelectorSafetyOffset, scope, hal::kElementMain }, safety);
    if (!ids.empty())
        read(ids.front(), { hal::kSelectorLatency, hal::kScopeGlobal, hal::kElementMain }, stream);
    return latency + safety + stream;
}

std::optional<std::uint32_t> systemDevice(hal::PropertySelector selector)
{
    hal::ObjectID id = 0;
    // Id 0 stands for no device, so it is reported as none.
    if (!read(hal::kSystemObject, { selector, hal::kScopeGlobal, hal::kElementMain }, id) || id == 0)
        return std::nullopt;
    return id;
}

// A view of a server buffer list in the engine's own shape, on the stack of the I/O cycle.
struct ListView {
    // Only descriptors are copied; the data pointers still lead to the server's memory, so what
    // the callback writes lands there directly. `list` points into this array, so a view must not
    // be copied.
    std::array<AudioBuffer, kMaxBuffers> buffers;
    AudioBufferList list;

    explicit ListView(const hal::AudioBufferList* source)
    {
        // The fixed array avoids allocating on the I/O thread; buffers past the 32nd are left out.
        const std::uint32_t n = std::min(source->mNumberBuffers, kMaxBuffers);
        for (std::uint32_t i = 0; i < n; ++i) {
            const auto& b = source->mBuffers[i];
            buffers[i] = AudioBuffer { b.mNumberChannels, b.mDataByteSize, b.mData };
        }
        list = AudioBufferList { n, buffers.data() };
    }
};

// Frames in a cycle: the first buffer's bytes over its frame size.
std::uint32_t framesOf(const hal::AudioBufferList* list)
{
    if (!list || list->mNumberBuffers == 0)
        return 0;
    // Counts samples as 32-bit floats: 4096 bytes of 2 interleaved channels are 4096 / (2 * 4) =
    // 512 frames. The minimum of 1 prevents a division by zero.
    const auto& b = list->mBuffers[0];
    return b.mDataByteSize / (std::max<std::uint32_t>(1, b.mNumberChannels) * sizeof(float));
}

} // namespace

std::optional<DeviceInfo> info(std::uint32_t deviceID)
{
    DeviceInfo result;
    // The rate is the one answer required; the later reads may fail and the device is still
    // described.
    if (!read(deviceID, { hal::kSelectorNominalSampleRate, hal::kScopeGlobal, hal::kElementMain },
            result.sampleRate)
        || result.sampleRate <= 0.0)
        return std::nullopt;
    const auto inputs = streams(deviceID, hal::kScopeInput);
    const auto outputs = streams(deviceID, hal::kScopeOutput);
    result.inputChannels = channels(inputs);
    result.outputChannels = channels(outputs);
    read(deviceID, { hal::kSelectorBufferFrameSize, hal::kScopeGlobal, hal::kElementMain },
        result.bufferFrames);
    result.outputLatencyFrames = latencyFrames(deviceID, hal::kScopeOutput, outputs);
    result.inputLatencyFrames = latencyFrames(deviceID, hal::kScopeInput, inputs);
    read(deviceID, { hal::kSelectorClockDomain, hal::kScopeGlobal, hal::kElementMain }, result.clockDomain);
    return result;
}

std::optional<std::uint32_t> defaultOutputDevice()
{
    return systemDevice(hal::kSelectorDefaultOutputDevice);
}

std::optional<std::uint32_t> defaultInputDevice()
{
    return systemDevice(hal::kSelectorDefaultInputDevice);
}

bool exists(std::uint32_t deviceID)
{
    // True only when a positive nominal rate can be read from the device.
    return info(deviceID).has_value();
}

std::int32_t IOProc::start(std::uint32_t deviceID, Callback callback)
{
    // An earlier run must end first, as its block reads the m_callback replaced below.
    stop();
    m_callback = std::move(callback);
    dispatch::Queue queue("engine.io");
    const Callback* target = &m_callback;
    m_lost = std::make_shared<std::atomic<std::uint64_t>>(0);
    m_run = std::make_shared<std::atomic<std::uint64_t>>(0);
    hal::IOProcID id = nullptr;
    // The block shares ownership of the counters but holds only a pointer to the callback. `gaps`
    // remembers the previous cycle, which is why the lambda is mutable.
    auto block = [target, lost = m_lost, run = m_run, gaps = LostCycles {}](const hal::AudioTimeStamp* now,
                     const hal::AudioBufferList* input, const hal::AudioTimeStamp*,
                     hal::AudioBufferList* output, const hal::AudioTimeStamp*) mutable {
        const realtime::Section section("device I/O block");
        // The output sets the cycle's length when it has buffers; otherwise the input does.
        const std::uint32_t frames = output && output->mNumberBuffers ? framesOf(output) : framesOf(input);
        const std::uint64_t hostTime = now ? now->mHostTime : kNoHostTime;
        run->fetch_add(1, std::memory_order_relaxed);
        if (now)
            if (const std::uint64_t missed = gaps.cycleAt(now->mSampleTime, frames))
                lost->fetch_add(missed, std::memory_order_relaxed);
        if (input && output) {
            ListView in(input);
            ListView out(output);
            (*target)(&in.list, &out.list, frames, hostTime);
        } else if (input) {
            ListView in(input);
            (*target)(&in.list, nullptr, frames, hostTime);
        } else if (output) {
            ListView out(output);
            (*target)(nullptr, &out.list, frames, hostTime);
        }
    };
    hal::OSStatus status = hal::createIOProcIDWithBlock(&id, deviceID, queue, block);
    if (status != hal::kNoError)
        return status;
    if (!id)
        return hal::kUnspecifiedError;
    status = hal::deviceStart(deviceID, id);
    if (status != hal::kNoError) {
        // m_running is still false, so stop() would do nothing; the procedure is removed here, and
        // the empty sync waits for a cycle already queued.
        hal::destroyIOProcID(deviceID, id);
        queue.sync([] {});
        return status;
    }
    m_device = deviceID;
    m_procID = id;
    m_queue = queue;
    m_running = true;
    return 0;
}

void IOProc::stop()
{
    // Makes a repeated stop, or one after a failed start, harmless.
    if (!m_running)
        return;
    auto id = static_cast<hal::IOProcID>(m_procID);
    hal::deviceStop(m_device, id);
    hal::destroyIOProcID(m_device, id);
    // A cycle already queued finishes before the callback's owner may go.
    m_queue.sync([] {});
    m_running = false;
    m_procID = nullptr;
    m_device = 0;
}

std::int32_t CurrentDevice::set(std::uint32_t property, std::uint32_t scope, std::uint32_t element,
    const void* data, std::uint32_t size, bool running)
{
    if (property != kAudioOutputUnitProperty_CurrentDevice)
        return kAudioUnitErr_InvalidProperty;
    if (scope != kAudioUnitScope_Global)
        return kAudioUnitErr_InvalidScope;
    if (element != 0)
        return kAudioUnitErr_InvalidElement;
    if (!data || size != sizeof(std::uint32_t))
        return kAudioUnitErr_InvalidPropertyValue;
    if (running)
        return kAudioUnitErr_CannotDoInCurrentContext;
    std::uint32_t id = 0;
    std::memcpy(&id, data, sizeof id);
    const auto found = info(id);
    // An unknown id counts as 0 channels, as does a device without channels in this direction: a
    // microphone with 1 input and 0 outputs is refused by an output unit.
    const std::uint32_t channels = !found ? 0
        : m_direction == Direction::input ? found->inputChannels
                                          : found->outputChannels;
    if (channels == 0)
        return kAudioUnitErr_InvalidPropertyValue;
    m_chosen = id;
    return 0;
}

std::int32_t CurrentDevice::get(
    std::uint32_t property, std::uint32_t scope, std::uint32_t element, void* data, std::uint32_t& size) const
{
    if (property != kAudioOutputUnitProperty_CurrentDevice)
        return kAudioUnitErr_InvalidProperty;
    if (scope != kAudioUnitScope_Global || element != 0)
        return kAudioUnitErr_InvalidScope;
    if (!data || size < sizeof(std::uint32_t))
        return kAudioUnitErr_InvalidPropertyValue;
    // With neither a choice nor a default device, the call still succeeds and reports id 0.
    const std::uint32_t id = current().value_or(0);
    std::memcpy(data, &id, sizeof id);
    size = sizeof id;
    return 0;
}

std::optional<std::uint32_t> CurrentDevice::current() const
{
    if (m_chosen)
        return m_chosen;
    // The default is looked up on each call, so it follows the system setting until a device is
    // chosen.
    return m_direction == Direction::input ? defaultInputDevice() : defaultOutputDevice();
}

} // namespace engine::device
