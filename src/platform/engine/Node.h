#pragma once

#include "platform/engine/AudioFormat.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace engine {

class Engine;
struct RenderStep;

// A node of an engine's graph. Nodes are shared objects: the engine holds the ones attached to
// it, and every render plan holds the nodes it renders, so a node detached while the render
// thread still plays an older plan lives until that plan is retired.
class Node {
public:
    static constexpr std::uint32_t kUnlimitedBuses = std::numeric_limits<std::uint32_t>::max();

    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Input buses this node accepts (kUnlimitedBuses for a mixer).
    virtual std::uint32_t numberOfInputs() const = 0;
    // Output buses (0 or 1).
    virtual std::uint32_t numberOfOutputs() const { return 1; }

    // The engine the node is attached to, or none. Main thread only.
    Engine* engine() const { return m_engine; }

    // The level at which a mixer sums this node's output (1.0 = unity). Any thread.
    float volume() const { return m_volume.load(std::memory_order_relaxed); }
    void setVolume(float volume) { m_volume.store(volume, std::memory_order_relaxed); }

    // Readies the node to render `channels` channels at `sampleRate` in blocks of up to
    // `maximumFrames`; false when it cannot (it then passes audio through or plays silence).
    // Main thread, while a plan holding it is built.
    virtual bool prepareForRender(double sampleRate, std::uint32_t channels, std::uint32_t maximumFrames)
    {
        (void)sampleRate;
        (void)channels;
        (void)maximumFrames;
        return true;
    }

    // Produces this step's output from its inputs. Render thread (or the offline renderer).
    virtual void render(RenderStep& step, std::uint32_t frames, double sampleTime) = 0;

protected:
    Node() = default;

private:
    friend class Engine;
    friend class MixerNode;
    Engine* m_engine = nullptr;
    std::atomic<float> m_volume { 1.0f };
    // The volume the mixer this node feeds applied at the end of its last cycle, which the next
    // cycle ramps from; none before the first. Render side only.
    mutable float m_appliedVolume = std::numeric_limits<float>::quiet_NaN();
};

} // namespace engine
