#pragma once

#include "platform/au/AudioUnit.h"
#include "platform/au/lv2/Lv2ChannelMap.h"
#include "platform/au/lv2/Lv2Plugin.h"
#include "platform/oslog/Logger.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using LilvState = struct LilvStateImpl;
using LilvInstance = struct LilvInstanceImpl;

namespace au::lv2 {

struct EditorMessages;
class HostFeatures;
class Instance;

// An installed LV2 plug-in as an effect unit. Control inputs are its parameters (address = port
// index, identifier = port symbol); control outputs are read-only parameters the render thread
// reports. A chain wider than the plug-in runs one instance per group of channels (see
// ChannelMap). Side-chain inputs hear silence: the mix routes nothing to them. Its full state holds "uri",
// every control input by symbol under "parameters" and, when the plug-in has the state interface, its own
// properties as lilv's state text under "properties".
//
// Threads: as for every unit. Instances are made, replaced and freed off the render thread;
// `render` runs the plug-in without allocating or locking. Where the plug-in may not run while
// the control side works on it (activation, state restore, new instances), the control side holds
// a flag the render thread only tries: a block that finds it held passes untouched.
class Unit final : public AudioUnit {
public:
    // Host thread. Builds the unit and a first instance at the default rate, so a plug-in that
    // does not start is known before it joins a chain. Throws `Error` with the reason.
    static std::shared_ptr<Unit> make(std::shared_ptr<const Plugin> plugin, oslog::Logger logger);
    ~Unit() override;

    const PluginFacts& facts() const { return m_plugin->facts; }
    const std::shared_ptr<const Plugin>& plugin() const { return m_plugin; }
    // Instances alive (one per channel group once rendering is set up).
    std::size_t instanceCount() const { return m_instances.size(); }

    double latency() const override;
    std::optional<PropertyDictionary> fullState() const override;
    void setFullState(const PropertyDictionary& state) override;

    bool hasSilentSideChain() const override { return !m_sideChainInputs.empty(); }
    // Control side, for the plug-in's own editor: the first instance (instance-access), and a count
    // that grows whenever the instances are made anew (an editor given the old one must go).
    LilvInstance* firstInstance() const;
    std::uint64_t instanceGeneration() const { return m_instanceGeneration; }
    // Control side. The rings an open editor's atom messages travel by, made at the first ask and
    // kept while the unit lives (the render thread may still read them); while linked, the render
    // thread carries them to and from the first instance's atom ports.
    EditorMessages& editorMessages();
    void setEditorLinked(bool linked) { m_editorLinked.store(linked, std::memory_order_release); }

    // Any thread. Every SampleFault the guard met since the unit was made.
    std::uint32_t faults() const { return m_faults.load(std::memory_order_relaxed); }
    std::uint32_t outputFaults() const override { return faults(); }

protected:
    void setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t maximumFrames) override;
    void tearDownRender() override;
    void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept override;

private:
    class Hold;

    Unit(std::shared_ptr<const Plugin> plugin, oslog::Logger logger);
    void addParameters(double sampleRate);
    std::unique_ptr<Instance> makeInstance(const std::optional<std::string>& properties);
    // Control side. lilv's state text of the plug-in's own properties, from the first instance.
    std::optional<std::string> saveProperties() const;
    // lilv's reading of a saved state of the plug-in's properties; none when it does not read.
    // Only for a text lilv may be given: one of its own, or one `stateTextFault` passed.
    using ReadState = std::unique_ptr<LilvState, void (*)(LilvState*)>;
    ReadState readProperties(const std::string& text) const;
    void restoreProperties(const LilvState& state, Instance& instance) const;
    void restoreProperties(const std::string& text, Instance& instance) const;
    void measureLatency(std::uint32_t maximumFrames);
    // Render thread: instance k's outputs, side chains and controls made ready for a run.
    void prepareRun(std::size_t k, std::uint32_t frames) noexcept;
    void connectSideChains(Instance& instance, std::uint32_t frames) noexcept;
    // Render thread: one instance's block (group k of the channel map), its input plane j filled
    // from the block's channels, and what the first instance reports.
    void renderGroup(std::size_t k, float* const* channels, std::uint32_t frames) noexcept;
    float* groupInput(std::size_t k, std::uint32_t j, float* const* channels, std::uint32_t frames) noexcept;
    void reportControls() noexcept;

    std::shared_ptr<const Plugin> m_plugin;
    oslog::Logger m_logger;
    std::unique_ptr<HostFeatures> m_features;
    std::vector<std::unique_ptr<Instance>> m_instances;
    ChannelMap m_map;
    std::vector<std::uint32_t> m_audioInputs;
    std::vector<std::uint32_t> m_audioOutputs;
    std::vector<std::uint32_t> m_sideChainInputs;
    std::vector<std::pair<std::uint32_t, Parameter*>> m_controlInputs;
    std::vector<std::pair<std::uint32_t, Parameter*>> m_controlOutputs;
    std::optional<std::uint32_t> m_latencyPort;
    // Per instance, two planes each (inputs, then outputs), sized to the maximum frame count.
    std::vector<std::vector<float>> m_inputPlanes;
    std::vector<std::vector<float>> m_outputPlanes;
    // What every side-chain input hears, sized to the maximum frame count.
    std::vector<float> m_silence;
    std::uint64_t m_instanceGeneration = 0;
    std::unique_ptr<EditorMessages> m_editorMessages;
    std::atomic<bool> m_editorLinked { false };
    std::atomic<bool> m_controlBusy { false };
    std::atomic<float> m_latencyFrames { 0.0F };
    std::atomic<std::uint32_t> m_faults { 0 };
};

} // namespace au::lv2
