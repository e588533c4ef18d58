#pragma once

#include "platform/engine/AudioBufferList.h"
#include "platform/engine/AudioFormat.h"
#include "platform/engine/DeviceIO.h"
#include "platform/engine/Node.h"
#include "platform/engine/PCMBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class InputNode;
class MixerNode;
class OutputNode;
class RateBridge;
struct RenderPlan;

enum class ManualRenderingMode { None, Offline };
enum class ManualRenderingStatus { Success, InsufficientDataFromInputNode, CannotDoInCurrentContext, Error };

// The audio graph: nodes attached to it, connections between their buses, a main mixer that
// feeds the output node, and the output device's I/O cycle that pulls it (or the caller, in
// offline manual rendering).
//
// Every method is main-thread only. Graph edits while running never disturb the render thread:
// each edit builds a new immutable render plan and publishes it with one atomic swap; the plan
// it replaces is freed on the main thread once the render thread has let go of it.
class Engine {
public:
    // The largest block one plan step renders; longer cycles are rendered in pieces.
    static constexpr std::uint32_t kDefaultMaximumFrames = 4096;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Holds back plan publication while it lives, so that a multi-step edit (a rewire) reaches
    // the render thread as one change. Nested batches publish when the outermost ends.
    class Batch {
    public:
        explicit Batch(Engine& engine)
            : m_engine(engine)
        {
            ++m_engine.m_batchDepth;
        }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Engine& m_engine;
    };

    void attach(const std::shared_ptr<Node>& node);
    // Disconnects the node's buses and forgets it. Does nothing for a node not attached here.
    void detach(const std::shared_ptr<Node>& node);
    const std::vector<std::shared_ptr<Node>>& attachedNodes() const { return m_attached; }

    // Connects node1's output to node2's input bus (the next free bus of a mixer when none is
    // given), replacing whatever fed that bus and whatever node1 fed before. Throws EngineError
    // when either node is not attached here, a bus does not exist, or the link makes a loop.
    void connect(
        const std::shared_ptr<Node>& node1, const std::shared_ptr<Node>& node2, const AudioFormat& format);
    void connect(const std::shared_ptr<Node>& node1, const std::shared_ptr<Node>& node2, std::uint32_t bus,
        const AudioFormat& format);
    void disconnectNodeOutput(const std::shared_ptr<Node>& node);
    void disconnectNodeInput(const std::shared_ptr<Node>& node);
    void disconnectNodeInput(const std::shared_ptr<Node>& node, std::uint32_t bus);
    // The format of the link into node's bus, if any.
    std::optional<AudioFormat> inputFormat(const Node& node, std::uint32_t bus) const;
    std::optional<AudioFormat> outputFormat(const Node& node) const;
    std::uint32_t nextAvailableInputBus(const Node& node) const;

    // Created on first use and linked to the output node.
    const std::shared_ptr<MixerNode>& mainMixerNode();
    const std::shared_ptr<OutputNode>& outputNode() const { return m_output; }
    const std::shared_ptr<InputNode>& inputNode() const { return m_input; }

    // Live: starts the output device's I/O cycle (the output node's current device, else the
    // system default output) and the input node's device when it has a tap. Offline manual
    // rendering: readies renderOffline. Throws EngineError.
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // Not while running. Throws EngineError for a format that is not 32-bit float or a
    // maximum of 0 frames.
    void enableManualRenderingMode(
        ManualRenderingMode mode, const AudioFormat& format, std::uint32_t maximumFrames);
    void disableManualRenderingMode();
    ManualRenderingMode manualRenderingMode() const { return m_manualMode; }
    const std::optional<AudioFormat>& manualRenderingFormat() const { return m_manualFormat; }
    std::uint32_t manualRenderingMaximumFrameCount() const { return m_manualMaximumFrames; }
    // Renders `frames` frames into the buffer (its format must be the manual rendering format).
    // Throws EngineError when the engine is not running offline, the count exceeds the maximum
    // or the buffer's capacity, or the formats differ.
    ManualRenderingStatus renderOffline(std::uint32_t frames, PCMBuffer& buffer);

    // Pulls one cycle of the graph into a device's buffers (interleaved or planar float).
    // Render thread: the output node's I/O procedure. `hostTime` is the cycle's host time on the
    // server's clock (nanoseconds); kNoHostTime when there is none (offline rendering).
    void renderCycle(std::uint32_t frames, AudioBufferList& output, std::uint64_t hostTime = kNoHostTime);
    // Render thread, inside a cycle: the host time of the cycle being rendered (kNoHostTime
    // offline). Nodes
    // that follow another clock read it to place their cycle in time.
    std::uint64_t cycleHostTime() const { return m_cycleHostTime.load(std::memory_order_relaxed); }

    // The format the main mixer plays to the output (device or manual rendering format).
    AudioFormat outputRenderFormat() const;
    // The rate the graph renders at: that of the links into the main mixer, else the output's.
    // The output converts when the two differ.
    double graphSampleRate() const;

    // Published plans not yet freed; for tests of the retirement rule.
    std::size_t plansAlive() const { return m_plans.size(); }
    // Frees retired plans the render thread no longer holds.
    void collectRetiredPlans();

private:
    struct Connection {
        std::shared_ptr<Node> source;
        std::shared_ptr<Node> destination;
        std::uint32_t bus;
        AudioFormat format;
    };

    bool isAttached(const Node& node) const;
    bool reaches(const Node& from, const Node& to) const;
    std::vector<const Connection*> inputsOf(const Node& node) const;
    std::unique_ptr<RenderPlan> buildPlan() const;
    void publish();
    void prepareBridge();
    RenderPlan* acquirePlan();
    void releasePlan();

    std::vector<std::shared_ptr<Node>> m_attached;
    std::vector<Connection> m_connections;
    std::shared_ptr<MixerNode> m_mainMixer;
    std::shared_ptr<OutputNode> m_output;
    std::shared_ptr<InputNode> m_input;

    bool m_running = false;
    int m_batchDepth = 0;
    bool m_publishPending = false;
    ManualRenderingMode m_manualMode = ManualRenderingMode::None;
    std::optional<AudioFormat> m_manualFormat;
    std::uint32_t m_manualMaximumFrames = 0;

    // Every plan published and not yet freed; the last one is current.
    std::vector<std::unique_ptr<RenderPlan>> m_plans;
    std::atomic<RenderPlan*> m_current { nullptr };
    std::atomic<RenderPlan*> m_inUse { nullptr }; // the plan the render thread holds, if any
    double m_sampleTime = 0.0; // render side only
    std::atomic<std::uint64_t> m_cycleHostTime { kNoHostTime }; // render side only; atomic for readers' sake
    std::unique_ptr<RateBridge> m_bridge; // set while running at a rate other than the output's
};

} // namespace engine
