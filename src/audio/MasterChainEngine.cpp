/*
 * Mixes a changing set of inputs, passes the mix through a chain of units and plays it on a device
 * or renders it offline. Callers get an input's ring buffer from addInput or ring; the input's
 * source node drains it in the render callback, directly or through a rate matcher. The graph runs
 * from the source nodes to the source mixer, through the units in order, to the main mixer. It
 * exists only between a start and stop: while stopped, edits change just the stored inputs and
 * units, from which attachGraph builds it. Underrun counts pass from the callback to the control
 * side through atomics.
 */
#include "audio/MasterChainEngine.h"

#include "audio/DomainError.h"
#include "audio/Precondition.h"
#include "platform/engine/DeviceIO.h"
#include "platform/engine/IOUnit.h"
#include "platform/engine/OutputNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace olbrix {

namespace {

engine::AudioFormat standardFormat(double sampleRate, std::int64_t channelCount)
{
    // The range is checked before the cast below, which would turn a negative count into a huge
    // unsigned one.
    requirePrecondition(channelCount > 0 && channelCount <= engine::AudioFormat::kMaxChannels,
        "MasterChainEngine: channel count out of range");
    const auto format = engine::AudioFormat::standard(sampleRate, std::uint32_t(channelCount));
    requirePrecondition(
        format.has_value(), "MasterChainEngine: no standard format for the rate and channels");
    return *format;
}

} // namespace

// Allocates the callback's interleaved scratch up front, so that rendering need not: 4096 frames
// of 2 channels take 8192 floats. The channel count is read from ring because r has been moved
// from, so ring has to be declared ahead of scratch and channels.
MasterChainEngine::DrainContext::DrainContext(std::shared_ptr<AudioRingBuffer> r, std::int64_t frames)
    : ring(std::move(r))
    , scratch(std::size_t(frames * ring->channelCount()), 0.0f)
    , scratchFrames(frames)
    , channels(ring->channelCount())
{
}

MasterChainEngine::MasterChainEngine(double sampleRate, std::int64_t channelCount,
    std::int64_t ringCapacityFrames, std::int64_t maxRenderFrames, bool includeDefaultInput,
    RingReading reading)
    : m_format(standardFormat(sampleRate, channelCount))
    , m_sourceMixer(engine::MixerNode::make())
    , m_channelCount(channelCount)
    , m_ringCapacityFrames(ringCapacityFrames)
    , m_maxRenderFrames(maxRenderFrames)
    , m_reading(reading)
    , m_cycleFrames(maxRenderFrames)
{
    // Checked before any input is made, since the limit sizes each input's scratch buffer.
    requirePrecondition(maxRenderFrames > 0, "MasterChainEngine: render limit must be positive");
    m_engine.mainMixerNode();
    if (includeDefaultInput)
        m_inputs.push_back(makeInput(mainInputID, 1.0f));
}

MasterChainEngine::~MasterChainEngine() = default;

// The ring is shared between the returned Input, the drain context and, when present, the matcher.
// Only rateMatched reading gets a matcher; its absence is what sends the callback down the plain
// read path. The matcher starts with the stored cycle length and clock domain, so an input added
// during a run gets the same settings as the others.
MasterChainEngine::Input MasterChainEngine::makeInput(const std::string& id, float gain) const
{
    auto ring = std::make_shared<AudioRingBuffer>(m_ringCapacityFrames, m_channelCount);
    auto context = std::make_shared<DrainContext>(ring, m_maxRenderFrames);
    if (m_reading == RingReading::rateMatched) {
        context->matcher = std::make_unique<RingRateMatcher>(
            ring, RingRateMatcher::Setup { m_format.sampleRate(), m_channelCount, m_maxRenderFrames });
        context->matcher->restart(m_cycleFrames, m_clockDomain);
    }
    return Input { id, ring, context, makeSourceNode(context), gain };
}

// Estimates how many frames, at the engine's rate, one device cycle pulls, for the matchers to
// plan with. A 512-frame buffer at 44100 under a 48000 engine is 557.3 frames, rounded up to 558,
// plus 2 for the bridge: 560. The render limit caps the result and also stands in when the device,
// its buffer size or its rate is unknown.
std::int64_t MasterChainEngine::outputCycleFrames() const
{
    const auto device = m_engine.outputNode()->currentDevice();
    const auto info = device ? engine::device::info(*device) : std::nullopt;
    if (!info || info->bufferFrames == 0 || info->sampleRate <= 0.0)
        return m_maxRenderFrames;
    // Through the engine's rate bridge a cycle pulls a frame or two more than its share.
    const bool bridged = info->sampleRate != m_format.sampleRate();
    const double frames = double(info->bufferFrames) * m_format.sampleRate() / info->sampleRate;
    return std::min<std::int64_t>(m_maxRenderFrames, std::int64_t(std::ceil(frames)) + (bridged ? 2 : 0));
}

std::uint32_t MasterChainEngine::outputClockDomain() const
{
    const auto device = m_engine.outputNode()->currentDevice();
    const auto info = device ? engine::device::info(*device) : std::nullopt;
    return info ? info->clockDomain : 0;
}

namespace {

// The callback hands the engine's cycle time to the matcher unconverted, so both must mark a
// missing time with the same value.
static_assert(engine::kNoHostTime == RingRateMatcher::kNoTime);

// Silence for frames `from` onwards of every buffer.
void clearFrom(engine::AudioBufferList& output, std::int64_t from, std::uint32_t frames)
{
    // Has to come before the size is computed: a start beyond the end would give a negative count,
    // which wraps to a huge one as std::size_t.
    if (std::int64_t(frames) <= from)
        return;
    for (std::uint32_t i = 0; i < output.numberBuffers; ++i)
        if (auto* out = static_cast<float*>(output.buffers[i].data))
            std::memset(out + from, 0, std::size_t(std::int64_t(frames) - from) * sizeof(float));
}

// Channel i of `frames` interleaved frames into output buffer i, for the buffers both sides have.
void deinterleave(
    const float* interleaved, std::int64_t channels, engine::AudioBufferList& output, std::int64_t frames)
{
    const std::int64_t buffers = std::min<std::int64_t>(output.numberBuffers, channels);
    for (std::int64_t i = 0; i < buffers; ++i) {
        auto* out = static_cast<float*>(output.buffers[i].data);
        if (!out)
            continue;
        // The stride held in a local: read through the context, it was fetched again per sample.
        const float* in = interleaved + i;
        // With 2 channels, buffer 1 starts at sample 1 and takes samples 1, 3, 5 and so on.
        for (std::int64_t j = 0; j < frames; ++j)
            out[j] = in[j * channels];
    }
}

} // namespace

// The callback holds its context, so the ring and scratch live as long as the node can render.
// The engine outlives every plan that holds the node, so the callback may read its cycle's time.
std::shared_ptr<engine::SourceNode> MasterChainEngine::makeSourceNode(
    const std::shared_ptr<DrainContext>& context) const
{
    const engine::Engine* owner = &m_engine;
    return engine::SourceNode::make(m_format,
        [context, owner](
            bool&, double, std::uint32_t frames, engine::AudioBufferList& output) -> std::int32_t {
            DrainContext& c = *context;
            // Scratch and matcher are sized for scratchFrames, so a larger request is filled only
            // that far and the rest silenced: of 5000 frames with a limit of 4096, the last 904
            // become zeros.
            const std::int64_t n = std::min<std::int64_t>(frames, c.scratchFrames);
            if (c.matcher) {
                float* planes[engine::AudioFormat::kMaxChannels] = {};
                const auto count
                    = std::min<std::uint32_t>(output.numberBuffers, engine::AudioFormat::kMaxChannels);
                for (std::uint32_t i = 0; i < count; ++i)
                    planes[i] = static_cast<float*>(output.buffers[i].data);
                // The matcher writes straight into the output planes, without the scratch, and
                // keeps its own counters. The context's two counters therefore stay at 0 on this
                // path, and the totals can add both sources without counting twice.
                c.matcher->render(planes, count, n, owner->cycleHostTime());
                clearFrom(output, n, frames);
                return 0;
            }
            float* scratch = c.scratch.data();
            const std::int64_t got = c.ring->read(scratch, n);
            // An empty ring counts as one underrun however many frames were asked for, while a
            // partial read counts the missing frames: 500 of 512 adds 12 to shortReadFrames.
            // Relaxed order is enough, as the counters guard no other data.
            if (got < n) {
                if (got == 0)
                    c.underruns.fetch_add(1, std::memory_order_relaxed);
                else
                    c.shortReadFrames.fetch_add(std::uint64_t(n - got), std::memory_order_relaxed);
                // The scratch still holds an earlier callback's audio beyond what was read; left
                // alone, it would be played again.
                std::memset(
                    scratch + got * c.channels, 0, std::size_t((n - got) * c.channels) * sizeof(float));
            }
            deinterleave(scratch, c.channels, output, n);
            clearFrom(output, n, frames);
            return 0;
        });
}

// The result points into m_inputs, so it must not be kept across a call that adds or removes an
// input.
MasterChainEngine::Input* MasterChainEngine::find(const std::string& id)
{
    auto it = std::find_if(m_inputs.begin(), m_inputs.end(), [&id](const Input& in) { return in.id == id; });
    return it == m_inputs.end() ? nullptr : &*it;
}

const MasterChainEngine::Input* MasterChainEngine::find(const std::string& id) const
{
    return const_cast<MasterChainEngine*>(this)->find(id);
}

std::shared_ptr<AudioRingBuffer> MasterChainEngine::addInput(const std::string& id, float gain)
{
    // An ID already present gives back its ring unchanged; the gain passed in is ignored, and
    // setGain is the way to alter it.
    if (auto* existing = find(id))
        return existing->ring;
    m_inputs.push_back(makeInput(id, gain));
    const Input& input = m_inputs.back();
    // While stopped, storing the input is enough, because attachGraph attaches it and sets its
    // volume at the next start.
    if (m_running) {
        engine::Engine::Batch batch(m_engine);
        m_engine.attach(input.node);
        input.node->setVolume(gain);
        m_engine.connect(input.node, m_sourceMixer, m_format);
    }
    return input.ring;
}

void MasterChainEngine::removeInput(const std::string& id)
{
    // The main input is permanent; asking to remove it does nothing.
    if (id == mainInputID)
        return;
    auto it = std::find_if(m_inputs.begin(), m_inputs.end(), [&id](const Input& in) { return in.id == id; });
    if (it == m_inputs.end())
        return;
    // Takes a reference before the erase drops the one held by the Input, so the node is still
    // there to be detached.
    auto node = it->node;
    m_inputs.erase(it);
    if (m_running)
        m_engine.detach(node);
}

void MasterChainEngine::setGain(const std::string& id, float gain)
{
    if (auto* input = find(id)) {
        // Kept beside the node's volume because attachGraph applies the stored gain again at each
        // start.
        input->gain = gain;
        input->node->setVolume(gain);
    }
}

float MasterChainEngine::gain(const std::string& id) const
{
    const auto* input = find(id);
    return input ? input->gain : 0.0f;
}

std::vector<std::string> MasterChainEngine::inputIDs() const
{
    std::vector<std::string> ids;
    for (const auto& input : m_inputs)
        ids.push_back(input.id);
    return ids;
}

std::shared_ptr<AudioRingBuffer> MasterChainEngine::ring() const
{
    const auto* input = find(mainInputID);
    // Null while no input carries the main ID, as after construction without the default input.
    return input ? input->ring : nullptr;
}

// Attaches the nodes first and leaves the connections to rewire, which expects the mixer, the
// inputs and the units to be in the engine already.
void MasterChainEngine::attachGraph()
{
    engine::Engine::Batch batch(m_engine);
    m_engine.attach(m_sourceMixer);
    for (const auto& input : m_inputs) {
        m_engine.attach(input.node);
        input.node->setVolume(input.gain);
    }
    for (const auto& unit : m_chainUnits)
        m_engine.attach(unit);
    rewire();
}

void MasterChainEngine::rewire()
{
    engine::Engine::Batch batch(m_engine);
    // Old connections are all cut before new ones are made, so a changed order leaves no stale
    // link. Units A and B give source mixer to A to B to main mixer; with no units, the source
    // mixer feeds the main mixer directly.
    for (const auto& input : m_inputs)
        m_engine.disconnectNodeOutput(input.node);
    m_engine.disconnectNodeOutput(m_sourceMixer);
    for (const auto& unit : m_chainUnits)
        m_engine.disconnectNodeOutput(unit);
    for (const auto& input : m_inputs)
        m_engine.connect(input.node, m_sourceMixer, m_format);
    std::shared_ptr<engine::Node> previous = m_sourceMixer;
    for (const auto& unit : m_chainUnits) {
        m_engine.connect(previous, unit, m_format);
        previous = unit;
    }
    m_engine.connect(previous, m_engine.mainMixerNode(), m_format);
}

void MasterChainEngine::setOutputDevice(std::uint32_t deviceID)
{
    const std::int32_t status
        = m_engine.outputNode()->audioUnit().setProperty(engine::kAudioOutputUnitProperty_CurrentDevice,
            engine::kAudioUnitScope_Global, 0, &deviceID, sizeof deviceID);
    if (status != 0)
        throw DomainError(
            errorDomain, status, QStringLiteral("Could not select output device (%1).").arg(status));
}

void MasterChainEngine::start(std::optional<std::uint32_t> outputDeviceID)
{
    if (m_running)
        return;
    if (m_engine.manualRenderingMode() == engine::ManualRenderingMode::Offline) {
        m_engine.stop();
        m_engine.disableManualRenderingMode();
    }
    // The device is selected before the matchers restart, since their cycle length and clock
    // domain are read from the current output device. A refused device throws here, before any
    // node is attached and with m_running still false.
    if (outputDeviceID)
        setOutputDevice(*outputDeviceID);
    restartMatchers(outputCycleFrames(), outputClockDomain());
    attachGraph();
    m_engine.start();
    m_running = true;
    m_offline = false;
}

void MasterChainEngine::stop()
{
    if (!m_running)
        return;
    // Rendering ends before the graph is taken apart, and the lost cycles are read after it, so
    // that they cover the run to its end.
    m_engine.stop();
    // The next run counts afresh; what this one lost stays counted.
    m_lostCyclesOffset += std::int64_t(m_engine.outputNode()->lostCycles());
    {
        // Only the graph goes; the inputs, their gains and the unit order stay stored, so the next
        // start builds the same chain.
        engine::Engine::Batch batch(m_engine);
        for (const auto& unit : m_chainUnits)
            m_engine.detach(unit);
        for (const auto& input : m_inputs)
            m_engine.detach(input.node);
        m_engine.detach(m_sourceMixer);
    }
    if (m_engine.manualRenderingMode() == engine::ManualRenderingMode::Offline)
        m_engine.disableManualRenderingMode();
    m_running = false;
    m_offline = false;
}

void MasterChainEngine::setUnits(const std::vector<Unit>& units)
{
    engine::Engine::Batch batch(m_engine);
    auto contains = [](const std::vector<Unit>& list, const Unit& unit) {
        return std::find(list.begin(), list.end(), unit) != list.end();
    };
    // Units in both lists stay attached and are merely reconnected. Going from A, B to B, C
    // detaches A, attaches C and leaves B in place. Both comparisons need the old list, so it is
    // replaced only after them.
    for (const auto& unit : m_chainUnits)
        if (!contains(units, unit) && unit && unit->engine() == &m_engine)
            m_engine.detach(unit);
    if (m_running)
        for (const auto& unit : units)
            if (!contains(m_chainUnits, unit))
                m_engine.attach(unit);
    m_chainUnits = units;
    if (m_running)
        rewire();
}

void MasterChainEngine::setBypass(const Unit& unit, bool bypass)
{
    // A bypassed unit keeps its place in the graph, but totalLatencySeconds no longer counts its
    // latency.
    if (unit)
        unit->processor().setShouldBypass(bypass);
}

// Only while stopped: the matchers' render side is idle.
void MasterChainEngine::restartMatchers(std::int64_t cycleFrames, std::uint32_t clockDomain)
{
    // Remembered as well as applied, since makeInput uses both values for inputs added later.
    m_cycleFrames = cycleFrames;
    m_clockDomain = clockDomain;
    for (const auto& input : m_inputs)
        if (input.context->matcher)
            input.context->matcher->restart(m_cycleFrames, m_clockDomain);
}

std::uint64_t MasterChainEngine::lostOutputCycles() const
{
    // Added as signed numbers because a reset makes the offset negative: resetting at 7 lost
    // cycles stores -7, so the total reads 0, and 2 once the node has counted 9.
    return std::uint64_t(std::int64_t(m_engine.outputNode()->lostCycles()) + m_lostCyclesOffset);
}

std::uint64_t MasterChainEngine::heardOutputCycles() const
{
    const auto* output = m_engine.outputNode().get();
    const std::uint64_t run = output->cyclesRun();
    const std::uint64_t lost = output->lostCycles();
    // The two counts are read one after the other and may move in between, so a lost count that
    // has overtaken the run count gives 0 instead of wrapping.
    return run > lost ? run - lost : 0;
}

std::uint64_t MasterChainEngine::underrunCount() const
{
    // Adds the output's lost cycles to the inputs' empty reads. Only present inputs are summed, so
    // the total can drop when an input is removed.
    std::uint64_t total = lostOutputCycles();
    for (const auto& input : m_inputs) {
        total += input.context->underruns.load(std::memory_order_relaxed);
        if (input.context->matcher)
            total += input.context->matcher->underruns();
    }
    return total;
}

std::uint64_t MasterChainEngine::shortReadFrameCount() const
{
    std::uint64_t total = 0;
    for (const auto& input : m_inputs) {
        total += input.context->shortReadFrames.load(std::memory_order_relaxed);
        if (input.context->matcher)
            total += input.context->matcher->shortReadFrames();
    }
    return total;
}

void MasterChainEngine::resetUnderrunCount()
{
    // The node's own counter is not cleared; the offset cancels it instead.
    m_lostCyclesOffset = -std::int64_t(m_engine.outputNode()->lostCycles());
    for (const auto& input : m_inputs) {
        input.context->underruns.exchange(0, std::memory_order_relaxed);
        input.context->shortReadFrames.exchange(0, std::memory_order_relaxed);
        if (input.context->matcher)
            input.context->matcher->resetCounters();
    }
}

const RingRateMatcher* MasterChainEngine::matcher(const std::string& id) const
{
    const auto* input = find(id);
    // The matcher belongs to the input's context, so callers must not hold the pointer past the
    // input's removal. It is null for an unknown ID and for inputs read without rate matching.
    return input ? input->context->matcher.get() : nullptr;
}

double MasterChainEngine::ringLatencySeconds() const
{
    // A ring whose audio is not placed (not yet, or not since a drop-out) plays nothing, so it
    // delays nothing heard.
    std::int64_t frames = 0;
    // The inputs play side by side, so the longest target counts, not the sum: targets of 480 and
    // 960 frames at 48000 give 0.02 s. Without matchers the result is 0.
    for (const auto& input : m_inputs)
        if (input.context->matcher && input.context->matcher->isPlaying())
            frames = std::max(frames, input.context->matcher->targetFrames());
    return double(frames) / m_format.sampleRate();
}

double MasterChainEngine::totalLatencySeconds() const
{
    // Units run one after another, so their latencies add up.
    double sum = 0.0;
    for (const auto& unit : m_chainUnits)
        if (unit && !unit->processor().shouldBypass())
            sum += unit->processor().latencySeconds();
    return ringLatencySeconds() + sum + m_engine.outputNode()->presentationLatency();
}

void MasterChainEngine::startOffline(std::uint32_t maximumFrames, std::uint32_t clockDomain)
{
    // A live run is left as it is, and renderOffline then throws because m_offline is still false.
    if (m_running)
        return;
    m_engine.stop();
    m_engine.enableManualRenderingMode(engine::ManualRenderingMode::Offline, m_format, maximumFrames);
    // No device sets the pace here, so the cycle length comes from the caller's maximum, capped at
    // the render limit, and the clock domain is the one passed in.
    restartMatchers(std::min<std::int64_t>(maximumFrames, m_maxRenderFrames), clockDomain);
    attachGraph();
    m_engine.start();
    m_running = true;
    m_offline = true;
}

std::unique_ptr<engine::PCMBuffer> MasterChainEngine::renderOffline(std::uint32_t frames)
{
    if (!m_running || !m_offline)
        throw DomainError(errorDomain, -1, QStringLiteral("The engine is not running offline."));
    auto buffer = engine::PCMBuffer::make(*m_engine.manualRenderingFormat(), frames);
    if (!buffer)
        throw DomainError(errorDomain, -1);
    renderOffline(frames, *buffer);
    return buffer;
}

void MasterChainEngine::renderOffline(std::uint32_t frames, engine::PCMBuffer& into)
{
    if (!m_running || !m_offline)
        throw DomainError(errorDomain, -1, QStringLiteral("The engine is not running offline."));
    // Zero frames, too small a buffer or a different format is refused before the engine renders
    // anything.
    if (frames == 0 || frames > into.frameCapacity() || !(into.format() == *m_engine.manualRenderingFormat()))
        throw DomainError(errorDomain, -1);
    const auto status = m_engine.renderOffline(frames, into);
    // Any status but Success is thrown, with the status value as the error code.
    if (status != engine::ManualRenderingStatus::Success)
        throw DomainError(errorDomain, std::int32_t(status));
}

} // namespace olbrix
