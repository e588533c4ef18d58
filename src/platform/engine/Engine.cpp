/*
 * Keeps the node graph, turns it into render plans and drives them from the output device or from
 * offline calls. Graph edits happen on the main thread: each changes the connection list and calls
 * publish(), which builds a complete new plan and swaps it in atomically. renderCycle() claims the
 * current plan, renders it in pieces that fit its capacity, through a rate bridge if the graph and
 * output rates differ, and writes the result into the output buffers. Retired plans are freed on
 * the main thread once the render side no longer holds them.
 */
#include "platform/engine/Engine.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/InputNode.h"
#include "platform/engine/MixerNode.h"
#include "platform/engine/OutputNode.h"
#include "platform/engine/RateBridge.h"
#include "platform/engine/RenderPlan.h"
#include "platform/realtime/Section.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>

namespace engine {

namespace {

[[noreturn]] void fail(std::int32_t code, const char* text)
{
    throw EngineError(code, text);
}

// Writes planes into a device's buffers starting at `offset` frames: a buffer holding several
// channels is interleaved, one holding one channel is a plane. Channels the graph lacks are
// silent. Render thread.
void writeToBufferList(float* const* planes, std::uint32_t channels, std::uint32_t frames,
    std::uint32_t offset, AudioBufferList& out)
{
    // `channel` counts across all buffers, and a buffer without data still uses up its channels so
    // that later ones keep their numbers. In a 2-channel buffer at offset 512, writing starts at
    // sample 1024 and frame i of the second channel goes to i * 2 + 1.
    std::uint32_t channel = 0;
    for (std::uint32_t b = 0; b < out.numberBuffers; ++b) {
        AudioBuffer& buffer = out.buffers[b];
        const std::uint32_t width = std::max<std::uint32_t>(1, buffer.numberChannels);
        if (!buffer.data) {
            channel += width;
            continue;
        }
        auto* samples = static_cast<float*>(buffer.data) + std::size_t(offset) * width;
        for (std::uint32_t k = 0; k < width; ++k, ++channel) {
            const float* in = nullptr;
            if (planes && channel < channels)
                in = planes[channel];
            for (std::uint32_t i = 0; i < frames; ++i)
                samples[i * width + k] = in ? in[i] : 0.0f;
        }
    }
}

} // namespace

Engine::Engine()
    : m_output(OutputNode::make())
    , m_input(InputNode::make())
{
    m_attached.push_back(m_output);
    m_output->m_engine = this;
    m_attached.push_back(m_input);
    m_input->m_engine = this;
}

Engine::~Engine()
{
    // The I/O must end before the plans it renders are destroyed.
    if (m_running)
        stop();
    // Callers may hold nodes longer than the engine lives, so the back pointers are cleared.
    for (auto& node : m_attached)
        node->m_engine = nullptr;
    m_current.store(nullptr);
    m_plans.clear();
}

bool Engine::isAttached(const Node& node) const
{
    return node.m_engine == this;
}

void Engine::attach(const std::shared_ptr<Node>& node)
{
    if (!node || isAttached(*node))
        return;
    // A node has a single back pointer, so it can belong to only one engine at a time.
    if (node->m_engine)
        fail(kEngineErrorInvalidGraph, "The node is attached to another engine.");
    node->m_engine = this;
    m_attached.push_back(node);
}

void Engine::detach(const std::shared_ptr<Node>& node)
{
    // The engine's own output, input and main mixer stay attached for its whole life.
    if (!node || !isAttached(*node) || node == m_output || node == m_input || node == m_mainMixer)
        return;
    const Node* raw = node.get();
    // Connections on both sides go with the node, so no later plan can reach it.
    std::erase_if(m_connections,
        [raw](const Connection& c) { return c.source.get() == raw || c.destination.get() == raw; });
    std::erase(m_attached, node);
    node->m_engine = nullptr;
    publish();
}

const std::shared_ptr<MixerNode>& Engine::mainMixerNode()
{
    // Created on first use and wired straight to the output, so an engine that never asks for a
    // mixer has none.
    if (!m_mainMixer) {
        m_mainMixer = MixerNode::make();
        attach(m_mainMixer);
        m_connections.push_back(Connection { m_mainMixer, m_output, 0, outputRenderFormat() });
        publish();
    }
    return m_mainMixer;
}

AudioFormat Engine::outputRenderFormat() const
{
    // Offline rendering takes the caller's format in place of the device's.
    if (m_manualMode == ManualRenderingMode::Offline && m_manualFormat)
        return *m_manualFormat;
    return m_output->deviceFormat();
}

std::vector<const Engine::Connection*> Engine::inputsOf(const Node& node) const
{
    std::vector<const Connection*> result;
    for (const auto& c : m_connections)
        if (c.destination.get() == &node)
            result.push_back(&c);
    // Bus order matters to the callers: nextAvailableInputBus() looks for the first gap, and
    // graphSampleRate() and buildPlan() take the first entry.
    std::sort(result.begin(), result.end(), [](auto* a, auto* b) { return a->bus < b->bus; });
    return result;
}

bool Engine::reaches(const Node& from, const Node& to) const
{
    // A node reaches itself, so connecting a node to itself is caught as a loop too. The recursion
    // ends because connect() never lets a loop in.
    if (&from == &to)
        return true;
    for (const auto& c : m_connections)
        if (c.source.get() == &from && reaches(*c.destination, to))
            return true;
    return false;
}

std::uint32_t Engine::nextAvailableInputBus(const Node& node) const
{
    // Finds the lowest free bus: with 0, 1 and 3 taken, the count stops at 3 and returns 2.
    std::uint32_t bus = 0;
    for (auto* c : inputsOf(node)) {
        if (c->bus != bus)
            break;
        ++bus;
    }
    return bus;
}

void Engine::connect(
    const std::shared_ptr<Node>& node1, const std::shared_ptr<Node>& node2, const AudioFormat& format)
{
    if (!node2)
        fail(kEngineErrorInvalidGraph, "Cannot connect to a missing node.");
    const std::uint32_t bus
        = node2->numberOfInputs() == Node::kUnlimitedBuses ? nextAvailableInputBus(*node2) : 0;
    connect(node1, node2, bus, format);
}

void Engine::connect(const std::shared_ptr<Node>& node1, const std::shared_ptr<Node>& node2,
    std::uint32_t bus, const AudioFormat& format)
{
    if (!node1 || !node2 || !isAttached(*node1) || !isAttached(*node2))
        fail(
            kEngineErrorInvalidGraph, "Both nodes must be attached to the engine before they are connected.");
    if (node1->numberOfOutputs() == 0 || bus >= node2->numberOfInputs())
        fail(kEngineErrorInvalidGraph, "The connection names a bus the node does not have.");
    if (node1 == m_input)
        fail(
            kEngineErrorInvalidGraph, "The input node delivers through its tap and does not feed the graph.");
    // A path from the destination back to the source would become a loop with this link. It is
    // checked before anything changes, so a refused connection leaves the graph as it was.
    if (reaches(*node2, *node1))
        fail(kEngineErrorInvalidGraph, "The connection would make a loop in the graph.");
    if (format.commonFormat() != CommonFormat::Float32)
        fail(kEngineErrorFormat, "Graph connections carry 32-bit float audio.");
    const Node* source = node1.get();
    const Node* destination = node2.get();
    // A source feeds one destination and a bus takes one source, so the new link replaces the
    // source's old link and whatever occupied the bus.
    std::erase_if(m_connections, [source, destination, bus](const Connection& c) {
        return c.source.get() == source || (c.destination.get() == destination && c.bus == bus);
    });
    m_connections.push_back(Connection { node1, node2, bus, format });
    publish();
}

void Engine::disconnectNodeOutput(const std::shared_ptr<Node>& node)
{
    if (!node)
        return;
    const Node* raw = node.get();
    // A new plan is built only if a connection was really removed.
    if (std::erase_if(m_connections, [raw](const Connection& c) { return c.source.get() == raw; }) > 0)
        publish();
}

void Engine::disconnectNodeInput(const std::shared_ptr<Node>& node)
{
    if (!node)
        return;
    const Node* raw = node.get();
    if (std::erase_if(m_connections, [raw](const Connection& c) { return c.destination.get() == raw; }) > 0)
        publish();
}

void Engine::disconnectNodeInput(const std::shared_ptr<Node>& node, std::uint32_t bus)
{
    if (!node)
        return;
    const Node* raw = node.get();
    if (std::erase_if(m_connections,
            [raw, bus](const Connection& c) { return c.destination.get() == raw && c.bus == bus; })
        > 0)
        publish();
}

std::optional<AudioFormat> Engine::inputFormat(const Node& node, std::uint32_t bus) const
{
    for (const auto& c : m_connections)
        if (c.destination.get() == &node && c.bus == bus)
            return c.format;
    return std::nullopt;
}

std::optional<AudioFormat> Engine::outputFormat(const Node& node) const
{
    for (const auto& c : m_connections)
        if (c.source.get() == &node)
            return c.format;
    return std::nullopt;
}

std::unique_ptr<RenderPlan> Engine::buildPlan() const
{
    auto plan = std::make_unique<RenderPlan>();
    const AudioFormat outFormat = outputRenderFormat();
    plan->sampleRate = graphSampleRate();
    // Offline capacity covers the caller's maximum but never falls below the default, which is
    // also the size the rate bridge is made with.
    plan->capacityFrames = m_manualMode == ManualRenderingMode::Offline
        ? std::max(m_manualMaximumFrames, kDefaultMaximumFrames)
        : kDefaultMaximumFrames;
    // With nothing feeding the output, the plan has no steps and renderCycle() writes silence.
    const auto feeds = inputsOf(*m_output);
    if (feeds.empty())
        return plan;

    // Depth-first from the output: a step is placed after every step that feeds it.
    std::map<const Node*, std::uint32_t> placed;
    // Places the inputs first and returns the step's index. Indices are used because `steps` may
    // reallocate while it grows; `placed` keeps a node from getting two steps.
    auto place = [&](auto&& self, const Connection& link) -> std::uint32_t {
        if (auto it = placed.find(link.source.get()); it != placed.end())
            return it->second;
        RenderStep step;
        step.node = link.source;
        for (auto* in : inputsOf(*link.source)) {
            const std::uint32_t index = self(self, *in);
            step.inputs.push_back({ index, in->source.get() });
        }
        // The step feeding the output takes the output's channel count, whatever its connection
        // says, so that its planes match what is written out.
        step.channels = link.destination == m_output ? outFormat.channelCount() : link.format.channelCount();
        // A failed preparation does not stop the build; the flag tells the node at render time.
        step.prepared = step.node->prepareForRender(plan->sampleRate, step.channels, plan->capacityFrames);
        step.storage.assign(std::size_t(step.channels) * plan->capacityFrames, 0.0f);
        step.views.resize(step.channels);
        const auto index = static_cast<std::uint32_t>(plan->steps.size());
        plan->steps.push_back(std::move(step));
        placed[link.source.get()] = index;
        return index;
    };
    place(place, *feeds.front());
    // Pointers into the list and the storage are taken only now that no more steps are added. With
    // 2 channels and a capacity of 512, the planes start at samples 0 and 512.
    for (auto& step : plan->steps) {
        step.all = &plan->steps;
        for (std::uint32_t c = 0; c < step.channels; ++c)
            step.planes.push_back(step.storage.data() + std::size_t(c) * plan->capacityFrames);
    }
    // The node feeding the output is placed last, after all its inputs, so the last step is the
    // root.
    plan->channels = plan->steps.back().channels;
    return plan;
}

Engine::Batch::~Batch()
{
    // Edits made inside nested batches lead to one publish, when the outermost batch ends.
    if (--m_engine.m_batchDepth == 0 && m_engine.m_publishPending)
        m_engine.publish();
}

void Engine::publish()
{
    if (m_batchDepth > 0) {
        m_publishPending = true;
        return;
    }
    m_publishPending = false;
    auto plan = buildPlan();
    RenderPlan* raw = plan.get();
    // The list owns the plan before the render thread can see it.
    m_plans.push_back(std::move(plan));
    // This store comes before the m_inUse load in collectRetiredPlans(), mirroring acquirePlan(),
    // which stores m_inUse and then loads m_current. Sequential consistency guarantees that at
    // least one side sees the other's store; weaker ordering could free a plan just being claimed.
    m_current.store(raw, std::memory_order_seq_cst);
    collectRetiredPlans();
}

void Engine::collectRetiredPlans()
{
    RenderPlan* current = m_current.load(std::memory_order_seq_cst);
    RenderPlan* held = m_inUse.load(std::memory_order_seq_cst);
    // A plan still held by a cycle survives this pass and is freed by a later publish or by
    // stop().
    std::erase_if(m_plans, [current, held](const std::unique_ptr<RenderPlan>& p) {
        return p.get() != current && p.get() != held;
    });
}

// Announces the plan before using it and checks it is still current, so the main thread
// either sees it held or has already published a newer one that this cycle will take instead.
RenderPlan* Engine::acquirePlan()
{
    RenderPlan* plan = m_current.load(std::memory_order_seq_cst);
    for (;;) {
        m_inUse.store(plan, std::memory_order_seq_cst);
        RenderPlan* again = m_current.load(std::memory_order_seq_cst);
        // If a newer plan arrived in between, the claimed one may already be freed, so it is
        // dropped unused and the newer one is claimed.
        if (again == plan)
            return plan;
        plan = again;
    }
}

void Engine::releasePlan()
{
    m_inUse.store(nullptr, std::memory_order_seq_cst);
}

namespace {

// Carries the plan and the running sample time through the bridge's plain callback.
struct PullContext {
    RenderPlan* plan;
    double sampleTime;
};

float* const* pullGraph(void* context, std::uint32_t frames)
{
    auto* pull = static_cast<PullContext*>(context);
    pull->plan->render(frames, pull->sampleTime);
    // Time advances by the graph frames actually pulled, which can differ from the output frames
    // asked of the bridge when the rates differ.
    pull->sampleTime += frames;
    return pull->plan->root()->planes.data();
}

} // namespace

void Engine::renderCycle(std::uint32_t frames, AudioBufferList& output, std::uint64_t hostTime)
{
    const realtime::Section section("engine render");
    m_cycleHostTime.store(hostTime, std::memory_order_relaxed);
    RenderPlan* plan = acquirePlan();
    const bool empty = !plan || plan->steps.empty();
    RateBridge* bridge = m_bridge.get();
    std::uint32_t done = 0;
    // The bridge is made at start, while plans may change during a run, so it is used only if rate
    // and channel count still match the plan.
    if (!empty && bridge && plan->sampleRate == bridge->graphRate() && plan->channels == bridge->channels()) {
        PullContext context { plan, m_sampleTime };
        while (done < frames) {
            const std::uint32_t n = std::min(frames - done, bridge->capacity());
            writeToBufferList(bridge->render(n, pullGraph, &context), bridge->channels(), n, done, output);
            done += n;
        }
        m_sampleTime = context.sampleTime;
    } else {
        while (done < frames) {
            // Long cycles are split: 1200 frames at a capacity of 512 become 512, 512 and 176,
            // written at offsets 0, 512 and 1024.
            const std::uint32_t n = plan ? std::min(frames - done, plan->capacityFrames) : frames - done;
            if (!empty)
                plan->render(n, m_sampleTime + done);
            writeToBufferList(
                empty ? nullptr : plan->root()->planes.data(), empty ? 0 : plan->channels, n, done, output);
            done += n;
        }
        m_sampleTime += frames;
    }
    releasePlan();
}

double Engine::graphSampleRate() const
{
    // The first link into the main mixer sets the graph's rate. A 44100 Hz source on bus 0 with a
    // 48000 Hz output runs the graph at 44100 and leaves the conversion to the bridge.
    if (m_mainMixer)
        for (auto* link : inputsOf(*m_mainMixer))
            return link->format.sampleRate();
    return outputRenderFormat().sampleRate();
}

void Engine::prepareBridge()
{
    // The render thread reads m_bridge without synchronisation, so it may only be replaced while
    // no I/O runs.
    m_bridge.reset();
    const AudioFormat out = outputRenderFormat();
    const double graphRate = graphSampleRate();
    if (graphRate == out.sampleRate())
        return;
    auto bridge = std::make_unique<RateBridge>(
        graphRate, out.sampleRate(), out.channelCount(), kDefaultMaximumFrames);
    if (bridge->isValid())
        m_bridge = std::move(bridge);
}

void Engine::start()
{
    if (m_running)
        return;
    if (m_manualMode == ManualRenderingMode::Offline) {
        // Each offline run counts time from zero; a live start carries on from the last value.
        m_sampleTime = 0.0;
        publish();
        prepareBridge();
        m_running = true;
        return;
    }
    // The device's format may have changed since the mixer was connected, so the link is refreshed
    // before the plan is built.
    if (m_mainMixer)
        for (auto& c : m_connections)
            if (c.source == m_mainMixer && c.destination == m_output)
                c.format = m_output->deviceFormat();
    publish();
    prepareBridge();
    // Starts the I/O last, since cycles can arrive at once and need the plan and bridge in place.
    // With nothing connected, the output is not started.
    if (!inputsOf(*m_output).empty())
        m_output->startIO(*this);
    try {
        m_input->startIO();
    } catch (...) {
        // If the input fails to start, the output is stopped again and the engine stays in its
        // stopped state.
        m_output->stopIO();
        throw;
    }
    m_running = true;
}

void Engine::stop()
{
    if (!m_running)
        return;
    // Offline runs started no device I/O, so there is none to stop.
    if (m_manualMode == ManualRenderingMode::None) {
        m_input->stopIO();
        m_output->stopIO();
    }
    m_running = false;
    // Must follow stopIO(), as a running cycle could still be using the bridge.
    m_bridge.reset();
    collectRetiredPlans();
}

void Engine::enableManualRenderingMode(
    ManualRenderingMode mode, const AudioFormat& format, std::uint32_t maximumFrames)
{
    if (m_running)
        fail(kEngineErrorInvalidState, "Manual rendering can only be enabled while the engine is stopped.");
    if (mode == ManualRenderingMode::None) {
        disableManualRenderingMode();
        return;
    }
    if (format.commonFormat() != CommonFormat::Float32)
        fail(kEngineErrorFormat, "Manual rendering needs a 32-bit float format.");
    if (maximumFrames == 0)
        fail(kEngineErrorInvalidState, "Manual rendering needs a maximum of at least one frame.");
    // Set only after every check has passed, so a refused call leaves the earlier mode intact.
    m_manualMode = mode;
    m_manualFormat = format;
    m_manualMaximumFrames = maximumFrames;
    if (m_mainMixer)
        for (auto& c : m_connections)
            if (c.source == m_mainMixer && c.destination == m_output)
                c.format = format;
    publish();
}

void Engine::disableManualRenderingMode()
{
    if (m_manualMode == ManualRenderingMode::None)
        return;
    if (m_running)
        stop();
    // The mode is cleared after stop(), which reads it to decide whether device I/O has to be
    // stopped.
    m_manualMode = ManualRenderingMode::None;
    m_manualFormat.reset();
    m_manualMaximumFrames = 0;
    if (m_mainMixer)
        for (auto& c : m_connections)
            if (c.source == m_mainMixer && c.destination == m_output)
                c.format = m_output->deviceFormat();
    publish();
}

ManualRenderingStatus Engine::renderOffline(std::uint32_t frames, PCMBuffer& buffer)
{
    if (!m_running || m_manualMode != ManualRenderingMode::Offline)
        fail(kEngineErrorInvalidState, "The engine is not running in offline manual rendering.");
    // Mode Offline is only set together with a format, so m_manualFormat holds a value here.
    if (!(buffer.format() == *m_manualFormat))
        fail(kEngineErrorFormat, "The buffer's format is not the manual rendering format.");
    if (frames > m_manualMaximumFrames || frames > buffer.frameCapacity())
        fail(kEngineErrorInvalidState,
            "The render asks for more frames than the buffer or the maximum allow.");
    AudioBufferList& list = buffer.mutableAudioBufferList();
    // Renders on the calling thread through the same path as a device cycle, so sample time
    // continues from one call to the next.
    renderCycle(frames, list);
    buffer.setFrameLength(frames);
    return ManualRenderingStatus::Success;
}

} // namespace engine
