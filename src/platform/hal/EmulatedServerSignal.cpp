#include "platform/hal/EmulatedServerImpl.h"

#include <algorithm>

namespace hal {

namespace {

double seconds(dispatch::Duration d)
{
    return double(d.count()) * 1e-9;
}

// Stereo frames into a buffer of `channels` interleaved channels: left and right to the first two,
// their mean to a mono buffer.
void addStereoTo(const float* stereo, std::uint32_t frames, float* out, std::uint32_t channels,
    std::uint32_t stride, std::uint32_t first)
{
    if (channels == 0)
        return;
    for (std::size_t i = 0; i < frames; ++i) {
        float* frame = out + i * stride + first;
        if (channels == 1) {
            frame[0] += 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
        } else {
            frame[0] += stereo[2 * i];
            frame[1] += stereo[2 * i + 1];
        }
    }
}

} // namespace

bool EmulatedServer::Impl::isTapRead(const std::string& uuid) const
{
    for (const auto& [id, dev] : devices) {
        if (dev->isAggregate && dev->ticking
            && std::find(dev->tapUUIDs.begin(), dev->tapUUIDs.end(), uuid) != dev->tapUUIDs.end())
            return true;
    }
    return false;
}

bool EmulatedServer::Impl::isSilenced(ObjectID process) const
{
    for (const auto& [id, tap] : taps) {
        if (!tap.covers(process))
            continue;
        const TapMuteBehavior mute = tap.description.muteBehavior;
        if (mute == TapMuteBehavior::muted)
            return true;
        if (mute == TapMuteBehavior::mutedWhenTapped && isTapRead(tap.description.uuid))
            return true;
    }
    return false;
}

// A process muted at its output fades out over this long, linearly, from the first frame of the
// cycle the mute begins in (the mix that reads its tap fades in as long, from the same frame). It
// is heard in full again at once: the mix played it right up to that cycle.
constexpr double kMuteFadeSeconds = 0.004;

void EmulatedServer::Impl::mixProcesses(Device& dev, double start, std::uint32_t frames)
{
    const std::uint32_t channels = dev.outputChannels();
    if (channels == 0)
        return;
    const double step = 1.0 / dev.realRate();
    const auto fade
        = std::max<std::uint32_t>(1, std::uint32_t(std::lround(kMuteFadeSeconds * dev.realRate())));
    for (ObjectID id : processOrder) {
        Process& process = processes.at(id);
        if (!process.desc.runningOutput || process.generator->isSilent() || resolveOutput(process) != dev.id)
            continue;
        const bool silenced = isSilenced(id);
        if (!silenced)
            process.mutedFrames = 0;
        else if (process.mutedFrames >= fade)
            continue;
        std::fill(dev.scratch.begin(), dev.scratch.begin() + std::ptrdiff_t(frames) * 2, 0.0f);
        process.generator->addStereo(start, step, frames, 1.0f, dev.scratch.data());
        if (silenced) {
            for (std::size_t i = 0; i < frames; ++i) {
                const float gain
                    = process.mutedFrames < fade ? 1.0f - float(process.mutedFrames + 1) / float(fade) : 0.0f;
                process.mutedFrames = std::min(process.mutedFrames + 1, fade);
                dev.scratch[2 * i] *= gain;
                dev.scratch[2 * i + 1] *= gain;
            }
        }
        addStereoTo(
            dev.scratch.data(), frames, dev.mix.data(), std::min<std::uint32_t>(channels, 2), channels, 0);
    }
}

void EmulatedServer::Impl::mixAggregates(Device& dev, dispatch::Duration now, std::uint32_t frames)
{
    const std::uint32_t channels = dev.outputChannels();
    if (channels == 0)
        return;
    for (const auto& [id, agg] : devices) {
        // An aggregate that has not run yet has no frames and no place on its clock.
        if (!agg->isAggregate || !agg->ring || agg->ring->written() == 0)
            continue;
        const double position = seconds(now - agg->clockStart) * agg->realRate();
        for (auto& sub : agg->subs) {
            if (sub.device != dev.id || !sub.reader)
                continue;
            if (agg->inStep && agg->clockDevice == dev.id)
                sub.reader->readLatest(*agg->ring, frames, dev.mix.data(), channels);
            else
                sub.reader->read(*agg->ring, position, frames, dev.mix.data(), channels);
        }
    }
}

namespace {

// The device channel a stream's first channel is: streams count on from each other, an aggregate's
// from the earlier streams it takes from the same device.
std::uint32_t firstChannel(const std::vector<StreamInfo>& inputs, std::size_t stream)
{
    std::uint32_t first = 0;
    for (std::size_t s = 0; s < stream; ++s)
        if (inputs[s].sourceDevice == inputs[stream].sourceDevice)
            first += inputs[s].channels;
    return first;
}

// Channel c of an input device sounds its signal played c + 1 times as fast (a sine at c + 1 times
// its frequency), so that every channel differs and a channel taken for another is heard.
void fillDeviceInput(const Generator& generator, std::uint32_t first, double start, double step,
    std::uint32_t frames, std::vector<float>& stereo, float* out, std::uint32_t channels)
{
    for (std::uint32_t c = 0; c < channels; ++c) {
        const auto speed = double(first + c + 1);
        std::fill(stereo.begin(), stereo.begin() + std::ptrdiff_t(frames) * 2, 0.0f);
        generator.addStereo(start * speed, step * speed, frames, 1.0f, stereo.data());
        for (std::size_t i = 0; i < frames; ++i) {
            // A mono channel hears both sides, as a mono device does.
            out[i * channels + c]
                = channels == 1 ? 0.5f * (stereo[2 * i] + stereo[2 * i + 1]) : stereo[2 * i];
        }
    }
}

// A stereo block into `channels` interleaved channels (prepared silent): left and right in turn, or
// their mean for one channel.
void spreadStereo(const float* stereo, std::uint32_t frames, float* out, std::uint32_t channels)
{
    if (channels == 1) {
        addStereoTo(stereo, frames, out, 1, 1, 0);
        return;
    }
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (std::uint32_t c = 0; c < channels; ++c)
            out[std::size_t(i) * channels + c] = stereo[2 * i + (c % 2)];
    }
}

// Adds one block's output streams into a device's interleaved mix, side by side from channel 0;
// a stream that does not fit ends them.
void addBlockOutput(
    BufferListStorage& output, std::uint32_t frames, std::vector<float>& mix, std::uint32_t channels)
{
    std::uint32_t first = 0;
    for (std::uint32_t s = 0; s < output.bufferCount(); ++s) {
        const std::uint32_t streamChannels = output.channels(s);
        if (first + streamChannels > channels)
            break;
        const float* samples = output.samples(s);
        for (std::uint32_t i = 0; i < frames; ++i) {
            for (std::uint32_t c = 0; c < streamChannels; ++c)
                mix[std::size_t(i) * channels + first + c] += samples[std::size_t(i) * streamChannels + c];
        }
        first += streamChannels;
    }
}

} // namespace

void EmulatedServer::Impl::mixTap(const std::string& uuid, double start, double step, std::uint32_t frames,
    std::vector<float>& stereo) const
{
    std::fill(stereo.begin(), stereo.begin() + std::ptrdiff_t(frames) * 2, 0.0f);
    const auto tap = std::find_if(
        taps.begin(), taps.end(), [&](const auto& t) { return t.second.description.uuid == uuid; });
    if (tap == taps.end())
        return;
    // The tap hears what its processes send, before any muting at their outputs.
    for (ObjectID id : processOrder) {
        const Process& process = processes.at(id);
        if (process.desc.runningOutput && tap->second.covers(id))
            process.generator->addStereo(start, step, frames, 1.0f, stereo.data());
    }
}

void EmulatedServer::Impl::fillInputs(
    const Device& dev, BufferListStorage& input, double start, std::uint32_t frames)
{
    const double step = 1.0 / dev.realRate();
    std::vector<float>& stereo = const_cast<Device&>(dev).scratch;
    for (std::uint32_t s = 0; s < dev.inputs.size() && s < input.bufferCount(); ++s) {
        const StreamInfo& info = dev.inputs[s];
        const std::uint32_t channels = std::max<std::uint32_t>(input.channels(s), 1);
        float* out = input.samples(s);
        if (info.tapUUID.empty()) {
            const Device* source = dev.isAggregate ? device(info.sourceDevice) : &dev;
            if (source && source->inputGenerator)
                fillDeviceInput(*source->inputGenerator, firstChannel(dev.inputs, s), start, step, frames,
                    stereo, out, channels);
            continue;
        }
        mixTap(info.tapUUID, start, step, frames, stereo);
        spreadStereo(stereo.data(), frames, out, channels);
    }
}

void EmulatedServer::Impl::runCycle(ObjectID id)
{
    const std::lock_guard running(cycleMutex);
    cycleThread.store(std::this_thread::get_id());
    cycleInStep.clear();
    cycleLate.clear();
    {
        std::lock_guard lock(mutex);
        Device* dev = device(id);
        if (dev && dev->ticking && !dev->isAggregate && !dev->stalled && needsCycles(*dev)) {
            const std::vector<ObjectID>& inStep = inStepAggregates(*dev);
            cycleInStep.assign(inStep.begin(), inStep.end());
            if (dev->readersLate > 0) {
                --dev->readersLate;
                // The readers come first in the list.
                while (!cycleInStep.empty() && device(cycleInStep.front())->outputs.empty()) {
                    cycleLate.push_back(cycleInStep.front());
                    cycleInStep.erase(cycleInStep.begin());
                }
            }
        }
    }
    for (ObjectID aggregate : cycleInStep) {
        runOwnCycle(aggregate);
        cycleJobs.clear();
    }
    runOwnCycle(id);
    cycleJobs.clear();
    for (ObjectID aggregate : cycleLate) {
        runOwnCycle(aggregate);
        cycleJobs.clear();
    }
    cycleThread.store({});
}

void EmulatedServer::Impl::waitForCycle()
{
    if (cycleThread.load() != std::this_thread::get_id()) {
        const std::lock_guard passed(cycleMutex);
    }
}

std::shared_ptr<Device> EmulatedServer::Impl::dueDevice(ObjectID id)
{
    const auto found = devices.find(id);
    if (found == devices.end() || !found->second->ticking)
        return nullptr;
    Device& dev = *found->second;
    if (!dev.isAggregate && !needsCycles(dev)) {
        stopClock(dev);
        return nullptr;
    }
    return found->second;
}

EmulatedServer::Impl::CycleTimes EmulatedServer::Impl::beginCycle(Device& dev)
{
    const dispatch::Duration t = timeline->now();
    if (dev.inStep && dev.cyclesRun == 0)
        dev.clockStart = t;
    const std::uint32_t frames = dev.desc.bufferFrames;
    const double start = seconds(t);
    std::fill(dev.mix.begin(), dev.mix.end(), 0.0f);
    if (!dev.isAggregate) {
        mixProcesses(dev, start, frames);
        mixAggregates(dev, t, frames);
    }
    for (const auto& proc : dev.procs) {
        if (!proc->started || dev.stalled)
            continue;
        proc->input->prepare(frames);
        proc->output->prepare(frames);
        fillInputs(dev, *proc->input, start, frames);
        cycleJobs.push_back({ proc, proc->input, proc->output });
    }
    CycleTimes times;
    times.now.mSampleTime = double(dev.sampleTime);
    times.now.mHostTime = std::uint64_t(t.count());
    times.input = times.now;
    times.input.mSampleTime -= frames;
    times.output = times.now;
    times.output.mSampleTime += frames + dev.desc.safetyOffsetFrames;
    ++dev.cycleIndex;
    if (!dev.inStep)
        scheduleCycle(dev);
    return times;
}

void EmulatedServer::Impl::endCycle(Device& dev, std::uint32_t frames)
{
    const std::uint32_t channels = dev.outputChannels();
    if (dev.mix.size() == std::size_t(frames) * std::max<std::uint32_t>(channels, 1)) {
        for (const CycleJob& job : cycleJobs)
            addBlockOutput(*job.output, frames, dev.mix, channels);
        // Only sub-devices read an aggregate's ring: a tap-only one's would be written for no one.
        if (dev.isAggregate) {
            if (dev.ring && !dev.subs.empty())
                dev.ring->write(dev.mix.data(), frames);
        } else if (dev.monitor) {
            dev.monitor->write(dev.mix.data(), frames);
        }
    }
    dev.sampleTime += frames;
    ++dev.cyclesRun;
}

bool EmulatedServer::Impl::runOwnCycle(ObjectID id)
{
    cycleJobs.clear();
    std::shared_ptr<Device> dev;
    std::uint32_t frames = 0;
    CycleTimes times;
    {
        std::lock_guard lock(mutex);
        dev = dueDevice(id);
        if (!dev)
            return false;
        frames = dev->desc.bufferFrames;
        times = beginCycle(*dev);
    }

    // Every block runs here, on the clock's thread, one after another, as a driver runs its
    // clients in one cycle: a thread hand-off per block and cycle cost many times the blocks.
    for (const CycleJob& job : cycleJobs)
        (*job.proc->block)(&times.now, job.input->list(), &times.input, job.output->list(), &times.output);

    std::lock_guard lock(mutex);
    const auto found = devices.find(id);
    if (found != devices.end() && found->second == dev)
        endCycle(*dev, frames);
    return true;
}

} // namespace hal
