/*
 * Runs an LV2 plug-in as an AudioUnit: control ports become parameters, the channels are split
 * into groups with one plug-in instance each, and the plug-in's own state travels as text through
 * lilv. make() creates the first instance, setUpRender() fits instances and buffers to the format
 * and activates them, and render() runs blocks until tearDownRender(). The flag m_controlBusy
 * keeps these apart: the control side waits for it in Hold, while render() tries once and skips
 * the block if it is taken.
 */
#include "platform/au/lv2/Lv2Unit.h"

#include "platform/au/lv2/Lv2FaultWatch.h"
#include "platform/au/lv2/Lv2HostFeatures.h"
#include "platform/au/lv2/Lv2Identity.h"
#include "platform/au/lv2/Lv2Instance.h"
#include "platform/au/lv2/Lv2MessageRing.h"
#include "platform/au/lv2/Lv2PortRange.h"
#include "platform/au/lv2/Lv2SampleGuard.h"
#include "platform/au/lv2/Lv2StateCheck.h"
#include "platform/au/lv2/Lv2UridMap.h"
#include "platform/au/lv2/Lv2World.h"
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <thread>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace au::lv2 {

namespace {

// The state text's subject; lilv wants one, nothing reads it.
constexpr const char* kStateURI = "urn:olbrix:lv2-state";
// The first instance is made for the graph's usual block limit, so joining a chain rarely makes it
// again.
constexpr std::uint32_t kFirstMaximumFrames = engine::Engine::kDefaultMaximumFrames;
// Frames of silence run once after activation so a latency port holds its value.
constexpr std::uint32_t kLatencyProbeFrames = 64;

// While a plug-in runs: subnormal numbers inside it are flushed (they cost far more than normal
// ones), and its log calls are dropped. Render thread; no allocation.
class RenderScope {
public:
    // The calling thread's control register is saved and the two bits are added to it, so its
    // other settings, such as rounding, stay as they were.
    RenderScope() noexcept
#if defined(__SSE__)
        : m_saved(_mm_getcsr())
#endif
    {
#if defined(__SSE__)
        constexpr unsigned kFlushToZero = 0x8000;
        constexpr unsigned kDenormalsAreZero = 0x0040;
        _mm_setcsr(m_saved | kFlushToZero | kDenormalsAreZero);
#endif
        HostFeatures::setRendering(true);
    }
    ~RenderScope()
    {
        HostFeatures::setRendering(false);
#if defined(__SSE__)
        _mm_setcsr(m_saved);
#endif
    }
    // A copy would clear the rendering flag and restore the register while the first scope was
    // still open.
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

private:
#if defined(__SSE__)
    unsigned m_saved;
#endif
};

// Called by lilv for each port value while a state is made. An unknown symbol or a read-only
// parameter gives null with size and type 0, so output ports add no value to the state.
const void* portValue(const char* symbol, void* userData, std::uint32_t* size, std::uint32_t* type)
{
    static const LV2_URID floatType = UridMap::shared().map(LV2_ATOM__Float);
    const auto* unit = static_cast<const AudioUnit*>(userData);
    const Parameter* parameter = unit->parameterTree().parameter(std::string_view(symbol));
    if (!parameter || parameter->traits().isReadOnly) {
        *size = 0;
        *type = 0;
        return nullptr;
    }
    // lilv copies the value at once; a thread-local keeps the pointer valid until then.
    thread_local float value = 0;
    value = parameter->value();
    *size = sizeof(float);
    *type = floatType;
    return &value;
}

} // namespace

// The control side's claim on the plug-in: waits while a block runs (blocks are short).
class Unit::Hold {
public:
    // exchange() returns the earlier value, so the loop ends when this thread turned false into
    // true. The acquire pairs with the release at the end of a block or of another Hold. The claim
    // does not nest: a second Hold on the same thread would wait forever.
    explicit Hold(std::atomic<bool>& busy)
        : m_busy(busy)
    {
        while (m_busy.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~Hold() { m_busy.store(false, std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::atomic<bool>& m_busy;
};

// The base class is initialised first, so it still reads the facts through plugin before m_plugin
// takes the pointer over.
Unit::Unit(std::shared_ptr<const Plugin> plugin, oslog::Logger logger)
    : AudioUnit(lv2::componentDescription(plugin->facts.uri), plugin->facts.versionNumber)
    , m_plugin(std::move(plugin))
    , m_logger(std::move(logger))
{
    // Sorts the audio ports by role. A port's position in its list, not its port index, later
    // selects its buffer, so the order must not change after this.
    for (const auto& port : m_plugin->facts.ports) {
        if (port.kind != PortKind::audio)
            continue;
        if (port.isInput && port.isSideChain)
            m_sideChainInputs.push_back(port.index);
        else
            (port.isInput ? m_audioInputs : m_audioOutputs).push_back(port.index);
    }
}

// The order matters: makeInstance() dereferences m_features, so they are made first. Instances
// made here are kept by setUpRender() when the sample rate is the same and the block limit is no
// larger.
std::shared_ptr<Unit> Unit::make(std::shared_ptr<const Plugin> plugin, oslog::Logger logger)
{
    std::shared_ptr<Unit> unit(new Unit(std::move(plugin), std::move(logger)));
    unit->addParameters(kDefaultSampleRate);
    unit->m_features = std::make_unique<HostFeatures>(
        kDefaultSampleRate, kFirstMaximumFrames, sequenceSize(unit->facts()), unit->m_logger);
    unit->m_instances.push_back(unit->makeInstance(std::nullopt));
    FaultWatch::shared().watch(unit, unit->facts().name, unit->m_logger);
    return unit;
}

// Waits for a running block, then destroys the instances in the body, while the members they were
// made with, such as m_features, still exist.
Unit::~Unit()
{
    const Hold hold(m_controlBusy);
    m_instances.clear();
}

// Turns control ports into parameters, under the port's index and symbol. Output ports become
// read-only ones that reportControls() fills. If several outputs report latency, the last one
// counts.
void Unit::addParameters(double sampleRate)
{
    for (const auto& port : m_plugin->facts.ports) {
        if (port.kind != PortKind::control)
            continue;
        const PortRange range = portRange(port, sampleRate);
        ParameterTraits traits;
        traits.isInteger = port.isInteger;
        // A logarithm needs a positive lower bound: a range of 20 to 20000 keeps the trait, one of
        // 0 to 1 loses it.
        traits.isLogarithmic = port.isLogarithmic && range.minimum > 0;
        traits.isReadOnly = !port.isInput;
        if (port.isEnumeration)
            traits.valueNames = port.scalePoints;
        // The control lists keep this parameter's address, so it must not move while the unit
        // lives.
        Parameter& parameter = m_parameters.add(port.index, port.symbol, port.name, range.minimum,
            range.maximum, range.defaultValue, port.unit, std::move(traits));
        (port.isInput ? m_controlInputs : m_controlOutputs).emplace_back(port.index, &parameter);
        if (!port.isInput && port.reportsLatency)
            m_latencyPort = port.index;
    }
}

// Restores the given properties before the instance is handed back, so it carries them before it
// is first activated or run. Needs m_features to be set.
std::unique_ptr<Instance> Unit::makeInstance(const std::optional<std::string>& properties)
{
    auto instance = Instance::make(m_plugin->world, m_plugin->plugin, facts(), *m_features);
    if (properties)
        restoreProperties(*properties, *instance);
    return instance;
}

// Made at the first request. renderGroup() dereferences the messages without a test once
// m_editorLinked is set, so this must have been called before then.
EditorMessages& Unit::editorMessages()
{
    if (!m_editorMessages)
        m_editorMessages = std::make_unique<EditorMessages>();
    return *m_editorMessages;
}

LilvInstance* Unit::firstInstance() const
{
    return m_instances.empty() ? nullptr : m_instances.front()->lilv();
}

// Converts frames to seconds and takes a negative report as 0: 480 frames at 48000 Hz give 0.01.
double Unit::latency() const
{
    return double(std::max(0.0F, m_latencyFrames.load(std::memory_order_relaxed))) / sampleRate();
}

// Takes the first instance to stand for all of them. None means that the plug-in has no state
// interface, that there is no instance, or that lilv made no state or no text.
std::optional<std::string> Unit::saveProperties() const
{
    if (!facts().hasStateInterface || m_instances.empty())
        return std::nullopt;
    auto& urids = UridMap::shared();
    std::lock_guard lock(m_plugin->world->mutex());
    LilvState* state = lilv_state_new_from_instance(m_plugin->plugin, m_instances.front()->lilv(),
        urids.mapFeature(), nullptr, nullptr, nullptr, nullptr, portValue, const_cast<Unit*>(this),
        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, m_instances.front()->features());
    if (!state)
        return std::nullopt;
    char* text = lilv_state_to_string(
        m_plugin->world->lilv(), urids.mapFeature(), urids.unmapFeature(), state, kStateURI, nullptr);
    lilv_state_free(state);
    if (!text)
        return std::nullopt;
    std::string saved(text);
    // The text belongs to the caller, so it is copied and then released with lilv's own function.
    lilv_free(text);
    return saved;
}

// Null when lilv cannot read the text. The returned pointer carries lilv_state_free as its
// deleter, so the state is released on each path out of a caller.
Unit::ReadState Unit::readProperties(const std::string& text) const
{
    std::lock_guard lock(m_plugin->world->mutex());
    return { lilv_state_new_from_string(
                 m_plugin->world->lilv(), UridMap::shared().mapFeature(), text.c_str()),
        lilv_state_free };
}

void Unit::restoreProperties(const LilvState& state, Instance& instance) const
{
    // Restore runs alone; what it schedules (loading a file it names) runs inline, and its
    // responses are delivered before the plug-in plays again.
    const auto alone = instance.exclusive();
    {
        std::lock_guard lock(m_plugin->world->mutex());
        // Without a port callback lilv restores the plug-in's own properties alone; control values
        // come from the parameters, which setFullState() sets itself. The lock ends with this
        // block, before the responses are delivered.
        lilv_state_restore(&state, instance.lilv(), nullptr, nullptr, 0, instance.features());
    }
    instance.deliverResponses();
}

// A text that does not read leaves the instance as it was made.
void Unit::restoreProperties(const std::string& text, Instance& instance) const
{
    if (const auto state = readProperties(text))
        restoreProperties(*state, instance);
}

// Stores input controls by symbol, not by port index, which is also how setFullState() finds them.
// The properties entry is present only when saveProperties() gave a text.
std::optional<PropertyDictionary> Unit::fullState() const
{
    PropertyDictionary parameters;
    for (const auto& [port, parameter] : m_controlInputs)
        parameters.insert_or_assign(parameter->identifier(), PropertyValue(double(parameter->value())));
    PropertyDictionary state {
        { "uri", PropertyValue(facts().uri) },
        { "parameters", PropertyValue(std::move(parameters)) },
    };
    if (auto properties = saveProperties())
        state.insert_or_assign("properties", PropertyValue(std::move(*properties)));
    return state;
}

// Works in two passes: the first checks the entries and collects settings and the parsed
// properties, the second applies them. refuse() throws, so it may be called only in the first
// pass; a refusal there leaves parameters and instances untouched.
void Unit::setFullState(const PropertyDictionary& state)
{
    const auto refuse = [](const std::string& reason) { throw Error(kErrorStateNotApplied, reason); };
    const auto uri = state.find("uri");
    const auto* text = uri == state.end() ? nullptr : uri->second.as<std::string>();
    if (!text || *text != facts().uri)
        refuse("the state belongs to another effect");
    const auto found = state.find("parameters");
    if (found == state.end())
        refuse("the state holds no parameters");
    const auto* values = found->second.as<PropertyDictionary>();
    if (!values)
        refuse("the state's parameters are no dictionary");
    // Everything is checked before anything changes: a state is restored whole or not at all.
    std::vector<std::pair<Parameter*, float>> settings;
    for (const auto& [symbol, value] : *values) {
        auto* parameter = m_parameters.parameter(std::string_view(symbol));
        if (!parameter)
            continue; // a control of another version of the plug-in
        const auto number = value.number();
        if (!number || !std::isfinite(*number))
            refuse("the parameter \u201c" + symbol + "\u201d is not a number");
        settings.emplace_back(parameter, float(*number));
    }
    // Stays null when there is nothing to restore: no properties entry, or a plug-in without a
    // state interface, whose text is then ignored.
    ReadState properties(nullptr, lilv_state_free);
    if (const auto found = state.find("properties"); found != state.end()) {
        const auto* text = found->second.as<std::string>();
        if (!text)
            refuse("the plug-in's own state is no text");
        if (facts().hasStateInterface) {
            // Checked before lilv sees it: lilv reads what it is given without looking.
            if (const auto fault = stateTextFault(*text, facts().uri))
                refuse("the plug-in's own state " + *fault);
            properties = readProperties(*text);
            if (!properties)
                refuse("the plug-in's own state does not read");
        }
    }
    for (const auto& [parameter, value] : settings)
        parameter->setValue(value);
    if (!properties)
        return;
    // Taken only for the instances, after the parameters are set. All of them get the same state,
    // so the channel groups keep sounding alike.
    const Hold hold(m_controlBusy);
    for (auto& instance : m_instances)
        restoreProperties(*properties, *instance);
}

// Reuses instances where it can. A changed sample rate or a larger block limit remakes them all; a
// smaller limit keeps them. Otherwise just the number is fitted to the groups: with one instance
// and two groups, one is added and given the first one's properties.
void Unit::setUpRender(double sampleRate, std::uint32_t channelCount, std::uint32_t maximumFrames)
{
    ChannelMap map
        = channelMap(std::uint32_t(m_audioInputs.size()), std::uint32_t(m_audioOutputs.size()), channelCount);
    const bool fresh = !m_features || sampleRate != m_features->sampleRate()
        || maximumFrames > m_features->maximumFrames();
    // The plug-in's own settings travel to instances made now.
    std::optional<std::string> carried;
    // Must come before the instances are cleared, because saveProperties() returns none once there
    // is no instance to ask.
    if (fresh || map.groups.size() > m_instances.size())
        carried = saveProperties();

    const Hold hold(m_controlBusy);
    if (fresh) {
        // Pointers that firstInstance() gave out before this point die with the instances cleared
        // below.
        ++m_instanceGeneration;
        // The instances were made with the old features, so they go before those are replaced.
        m_instances.clear();
        m_features
            = std::make_unique<HostFeatures>(sampleRate, maximumFrames, sequenceSize(facts()), m_logger);
    }
    // The min() lets this shrink the list but not grow it, which would add null instances; the
    // loop below adds real ones.
    m_instances.resize(std::min(m_instances.size(), map.groups.size()));
    while (m_instances.size() < map.groups.size())
        m_instances.push_back(makeInstance(carried));

    // Each group owns two planes, at k * 2 and k * 2 + 1, so group 1 uses planes 2 and 3. This
    // holds for at most two main audio ports in each direction.
    const std::size_t planes = map.groups.size() * 2;
    m_inputPlanes.assign(planes, std::vector<float>(maximumFrames, 0.0F));
    m_outputPlanes.assign(planes, std::vector<float>(maximumFrames, 0.0F));
    m_silence.assign(m_sideChainInputs.empty() ? 0 : maximumFrames, 0.0F);
    for (auto& instance : m_instances)
        instance->activate();
    m_map = std::move(map);
    measureLatency(maximumFrames);
}

// Needs active instances and freshly zeroed input planes, and runs under the caller's Hold. A
// block limit of 32 shortens the probe to 32 frames. All instances run the same frames, but the
// latency is read from the first.
void Unit::measureLatency(std::uint32_t maximumFrames)
{
    if (!m_latencyPort)
        return;
    const std::uint32_t frames = std::min(kLatencyProbeFrames, maximumFrames);
    const RenderScope scope;
    for (std::size_t k = 0; k < m_instances.size(); ++k) {
        Instance& instance = *m_instances[k];
        for (std::size_t j = 0; j < m_audioInputs.size(); ++j)
            instance.connect(m_audioInputs[j], m_inputPlanes[k * 2 + j].data());
        prepareRun(k, frames);
        instance.run(frames);
    }
    m_latencyFrames.store(m_instances.front()->control(*m_latencyPort), std::memory_order_relaxed);
}

// Connects and sets what a run needs apart from the audio inputs, which the caller connects: the
// silent planes for the latency probe, real audio for a block. frames must not exceed the limit
// given to setUpRender().
void Unit::prepareRun(std::size_t k, std::uint32_t frames) noexcept
{
    Instance& instance = *m_instances[k];
    for (std::size_t j = 0; j < m_audioOutputs.size(); ++j)
        instance.connect(m_audioOutputs[j], m_outputPlanes[k * 2 + j].data());
    connectSideChains(instance, frames);
    for (const auto& [port, parameter] : m_controlInputs)
        instance.setControl(port, parameter->value());
    instance.resetAtoms();
}

// All side-chain inputs share one silent buffer, which exists only if the plug-in has such a port.
void Unit::connectSideChains(Instance& instance, std::uint32_t frames) noexcept
{
    if (m_sideChainInputs.empty())
        return;
    // Silent again each block: nothing may have written to an input, but nothing is trusted.
    std::memset(m_silence.data(), 0, frames * sizeof(float));
    for (const std::uint32_t port : m_sideChainInputs)
        instance.connect(port, m_silence.data());
}

// Deactivates the instances but keeps them, so their settings are still there for the next
// setUpRender().
void Unit::tearDownRender()
{
    const Hold hold(m_controlBusy);
    for (auto& instance : m_instances)
        instance->deactivate();
}

// Never waits: if the control side holds the plug-in, the block returns with its channels as they
// came in. After the groups have run, the output controls are reported and the whole block goes
// through cleanBlock().
void Unit::render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) noexcept
{
    if (m_controlBusy.exchange(true, std::memory_order_acquire))
        return;
    {
        const RenderScope scope;
        for (std::size_t k = 0; k < m_map.groups.size() && k < m_instances.size(); ++k)
            renderGroup(k, channels, frames);
    }
    reportControls();
    // Zero means nothing was found. Bits are added to earlier ones, so a finding is not lost
    // before it is collected.
    if (const std::uint32_t found = cleanBlock(channels, channelCount, frames))
        m_faults.fetch_or(found, std::memory_order_relaxed);
    // Comes last, after the final use of the instances, since a waiting Hold may destroy them at
    // once. An early return above would leave the flag set and the control side waiting forever.
    m_controlBusy.store(false, std::memory_order_release);
}

float* Unit::groupInput(std::size_t k, std::uint32_t j, float* const* channels, std::uint32_t frames) noexcept
{
    const ChannelMap::Group& group = m_map.groups[k];
    float* in = m_inputPlanes[k * 2 + j].data();
    // Two channels become one by their mean: 1.0 and 0.5 give 0.75, so two full-scale channels do
    // not exceed full scale.
    if (m_map.inputAveragesGroup(group)) {
        const float* left = channels[group.firstChannel];
        const float* right = channels[group.firstChannel + 1];
        for (std::uint32_t i = 0; i < frames; ++i)
            in[i] = 0.5F * (left[i] + right[i]);
    } else {
        std::memcpy(in, channels[m_map.inputChannel(group, j)], frames * sizeof(float));
    }
    return in;
}

// Runs one instance over its group of channels. Inputs are copied to planes and outputs are
// written to separate planes, so the plug-in never works on the caller's buffers directly.
void Unit::renderGroup(std::size_t k, float* const* channels, std::uint32_t frames) noexcept
{
    const ChannelMap::Group& group = m_map.groups[k];
    Instance& instance = *m_instances[k];
    for (std::uint32_t j = 0; j < m_audioInputs.size(); ++j)
        instance.connect(m_audioInputs[j], groupInput(k, j, channels, frames));
    prepareRun(k, frames);
    // Only the first instance talks to the editor, so a message is not handled once per group. It
    // takes messages after prepareRun() has reset the atoms and before run(); replies are
    // collected straight after.
    const bool carries = k == 0 && m_editorLinked.load(std::memory_order_acquire);
    if (carries)
        instance.takeMessages(m_editorMessages->toPlugin);
    instance.run(frames);
    if (carries)
        instance.giveMessages(m_editorMessages->fromPlugin);
    // outputPort(c) selects the plane for a channel of the group, which is offset by the group's
    // own k * 2.
    for (std::uint32_t c = 0; c < group.channelCount; ++c)
        std::memcpy(channels[group.firstChannel + c], m_outputPlanes[k * 2 + m_map.outputPort(c)].data(),
            frames * sizeof(float));
}

// Publishes the first instance's output controls as the unit's own, even when several instances
// run. The latency is a single value with no other data depending on it, so a relaxed store is
// enough.
void Unit::reportControls() noexcept
{
    if (m_instances.empty())
        return;
    const Instance& first = *m_instances.front();
    for (const auto& [port, parameter] : m_controlOutputs)
        parameter->report(first.control(port));
    if (m_latencyPort)
        m_latencyFrames.store(first.control(*m_latencyPort), std::memory_order_relaxed);
}

} // namespace au::lv2
