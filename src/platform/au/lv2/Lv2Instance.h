#pragma once

#include "platform/au/lv2/Lv2PluginFacts.h"

#include <cstdint>
#include <lv2/core/lv2.h>
#include <memory>
#include <mutex>
#include <vector>

using LilvInstance = struct LilvInstanceImpl;
using LilvPlugin = struct LilvPluginImpl;

namespace au::lv2 {

class HostFeatures;
class Worker;
class MessageRing;
class World;

// One running copy of a plug-in with the buffers of its non-audio ports: control values (by port
// index), atom sequences sized from rsz:minimumSize, CV planes. Audio ports are connected each
// block. Each has its own worker (the worker extension), given to the plug-in with the host's
// features. Made, activated, deactivated and destroyed off the render thread; `connect`,
// `resetAtoms` and `run` are for the render thread and never allocate or lock.
class Instance {
public:
    // Throws `Error` with the reason when the plug-in does not start.
    static std::unique_ptr<Instance> make(const std::shared_ptr<World>& world, const LilvPlugin* plugin,
        const PluginFacts& facts, const HostFeatures& features);
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();

    LilvInstance* lilv() const { return m_instance; }
    // The host's features and this instance's worker:schedule, null-terminated: for state restore.
    const LV2_Feature* const* features() const { return m_features.data(); }
    // Control side, while no block runs: keeps the worker out of the plug-in while the returned
    // lock lives, for a call that must run alone (restore); work scheduled meanwhile runs inline.
    std::unique_lock<std::recursive_mutex> exclusive();
    // Control side, while no block runs: hands the plug-in the responses its work has made so
    // far, as the start of a cycle would (after a restore, so the restored state is in place).
    void deliverResponses() noexcept;
    void activate();
    void deactivate();
    bool isActive() const { return m_active; }

    // Control ports' values, by port index (other indices hold nothing the plug-in reads).
    float control(std::uint32_t port) const { return m_controls[port]; }
    void setControl(std::uint32_t port, float value) noexcept { m_controls[port] = value; }

    // Render thread.
    void connect(std::uint32_t port, float* data) noexcept;
    // Empties the input sequences and gives the output ones their whole capacity again.
    void resetAtoms() noexcept;
    // One cycle: the worker's responses so far, the plug-in's run, its end_run.
    void run(std::uint32_t frames) noexcept;
    // Render thread, for an open editor: appends the messages waiting for its input sequences (at
    // frame 0) before a block, and hands on every event of its output sequences after it. A message
    // for no input sequence, or one that does not fit, is dropped.
    void takeMessages(MessageRing& ring) noexcept;
    void giveMessages(MessageRing& ring) noexcept;

private:
    struct AtomPort {
        std::uint32_t index;
        bool isInput;
        std::vector<std::uint64_t> buffer;
    };

    Instance(std::shared_ptr<World> world, std::unique_ptr<Worker> worker, const HostFeatures& features);

    std::shared_ptr<World> m_world;
    // Before the plug-in, which holds pointers into it, and stopped before the plug-in goes.
    std::unique_ptr<Worker> m_worker;
    std::vector<const LV2_Feature*> m_features;
    LilvInstance* m_instance = nullptr;
    bool m_active = false;
    std::uint32_t m_sequenceType = 0;
    std::uint32_t m_chunkType = 0;
    std::vector<float> m_controls;
    std::vector<AtomPort> m_atoms;
    std::vector<std::vector<float>> m_cv;
};

// The atom buffer size given to plug-ins that state no minimum, in bytes.
inline constexpr std::uint32_t kDefaultSequenceSize = 8192;

// The size every atom port of the plug-in gets: the largest rsz:minimumSize, at least the default.
std::uint32_t sequenceSize(const PluginFacts& facts);

} // namespace au::lv2
