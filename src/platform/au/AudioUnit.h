#pragma once

#include "platform/au/ComponentDescription.h"
#include "platform/au/Error.h"
#include "platform/au/InstantiationOptions.h"
#include "platform/au/OutputFault.h"
#include "platform/au/ParameterTree.h"
#include "platform/au/PropertyValue.h"
#include "platform/au/RenderStatus.h"
#include "platform/au/ViewFactory.h"
#include "platform/dispatch/Queue.h"
#include "platform/engine/EffectProcessor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace au {

class ComponentManager;
struct Component;

// One loaded effect. The host owns it through a shared pointer; the audio graph processes
// blocks in place through it on the render thread.
//
// Threads: the control calls are for one thread at a time (the main thread in the
// application); render setup is for when no block is being processed; `process` is for the
// render thread and never allocates, locks or logs. Parameters and bypass cross over through
// atomics. A unit is also the processor of the audio graph's effect node that plays it.
class AudioUnit : public engine::EffectProcessor {
public:
    using Completion = std::function<void(std::shared_ptr<AudioUnit>, std::optional<Error>)>;
    using ViewCompletion = std::function<void(std::shared_ptr<const ViewFactory>)>;

    static constexpr std::uint32_t kMaximumChannels = 8;
    static constexpr std::uint32_t kDefaultMaximumFramesToRender = 1024;
    static constexpr double kDefaultSampleRate = 48000;

    // Any thread. Loads the first installed component matching `description`; `completion` runs
    // exactly once, on a host thread (never the caller's), with a unit or with an error.
    static void instantiate(
        const ComponentDescription& description, InstantiationOptions options, Completion completion);
    static void instantiate(const ComponentManager& manager, const ComponentDescription& description,
        InstantiationOptions options, Completion completion);
    // Loads `component` as found in a registry; none answers that no installed component matches.
    static void instantiate(
        const std::optional<Component>& component, InstantiationOptions options, Completion completion);

    AudioUnit(const ComponentDescription& description, std::uint32_t version);
    ~AudioUnit() override;
    AudioUnit(const AudioUnit&) = delete;
    AudioUnit& operator=(const AudioUnit&) = delete;

    const ComponentDescription& componentDescription() const { return m_description; }
    std::uint32_t version() const { return m_version; }
    // True when the unit was loaded apart from the host (a version-3 unit asked for out of process).
    bool isLoadedOutOfProcess() const { return m_outOfProcess; }

    // Any thread. A bypassed unit leaves every block exactly as it came.
    bool shouldBypassEffect() const { return m_bypass.load(std::memory_order_relaxed); }
    void setShouldBypassEffect(bool bypass) { m_bypass.store(bypass, std::memory_order_relaxed); }

    // Control thread. The delay the unit adds, in seconds, at the current render format.
    virtual double latency() const { return 0; }
    // Any thread. True when the effect has a side-chain input, which hears silence here (the mix
    // routes nothing to it).
    virtual bool hasSilentSideChain() const { return false; }
    // Any thread. Every `OutputFault` the unit's output guard met since it was made; a unit whose
    // output is its own code's (a built-in one) has no guard and meets none.
    virtual std::uint32_t outputFaults() const { return kOutputFaultNone; }

    // Control thread. The unit's complete state: text keys, property-list values. Built-in units
    // keep their component codes, version and every parameter value in it.
    virtual std::optional<PropertyDictionary> fullState() const;
    // Control thread. Restores what `fullState()` gave, all or nothing: throws `Error`
    // (kErrorStateNotApplied) and changes nothing for a state of another component, one without
    // its parameters, or a known parameter whose value is no finite number. Parameters the unit
    // does not know (a later version's) are ignored; values are clamped to their ranges.
    virtual void setFullState(const PropertyDictionary& state);

    ParameterTree& parameterTree() { return m_parameters; }
    const ParameterTree& parameterTree() const { return m_parameters; }

    // Control thread. Asks for the unit's own editor; the answer (none for a unit without one)
    // comes on a host thread.
    void requestViewController(ViewCompletion completion);

    // Not thread-safe: set up while no block is processed.
    void setMaximumFramesToRender(std::uint32_t frames) { m_maximumFrames = frames; }
    std::uint32_t maximumFramesToRender() const { return m_maximumFrames; }
    // Throws `Error` for a rate that is not positive or a channel count outside 1...8.
    void setRenderFormat(double sampleRate, std::uint32_t channelCount);
    double sampleRate() const { return m_sampleRate; }
    std::uint32_t channelCount() const { return m_channelCount; }
    // Throws `Error` when the maximum frame count is 0.
    void allocateRenderResources();
    void deallocateRenderResources();
    bool renderResourcesAllocated() const { return m_allocated; }

    // Render thread. Processes `frames` frames of `channelCount()` deinterleaved channels in place.
    RenderStatus process(float* const* channels, std::uint32_t frames) noexcept;

    // As the graph's effect processor. `prepare` sets the format and allocates (main thread,
    // throws `Error`); `process` leaves a block of another channel count untouched.
    void prepare(double sampleRate, std::uint32_t channels, std::uint32_t maximumFrames) override;
    void process(float* const* planes, std::uint32_t channels, std::uint32_t frames) override;
    bool shouldBypass() const override { return shouldBypassEffect(); }
    void setShouldBypass(bool bypass) override { setShouldBypassEffect(bypass); }
    double latencySeconds() const override { return latency(); }

protected:
    // Called by `allocateRenderResources` with the format: size every buffer and clear the state.
    virtual void setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t maximumFrames) = 0;
    virtual void tearDownRender() { }
    // Render thread; at most the maximum frame count, never while bypassed.
    virtual void render(
        float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept = 0;
    // The unit's own editor, or none.
    virtual std::shared_ptr<const ViewFactory> makeViewFactory() const { return nullptr; }

    ParameterTree m_parameters;

private:
    friend struct InstantiationAccess;

    ComponentDescription m_description;
    std::uint32_t m_version;
    bool m_outOfProcess = false;
    // Where view requests are answered: the unit's own host thread when out of process.
    dispatch::Queue m_hostQueue;
    std::atomic<bool> m_bypass { false };
    std::uint32_t m_maximumFrames = kDefaultMaximumFramesToRender;
    double m_sampleRate = kDefaultSampleRate;
    std::uint32_t m_channelCount = 2;
    bool m_allocated = false;
};

} // namespace au
