/*
 * Loads audio units asynchronously, then carries their parameter state, render format and render
 * calls. The instantiate overloads narrow a description to an optional component, run its
 * instantiator on a host queue and deliver the answer there; that queue then becomes the unit's
 * own, and view requests are answered on it too. Rendering needs an order: format and maximum
 * frames first, then allocation, then process; prepare runs the whole sequence. The base class
 * keeps the checks and the allocated flag, while setUpRender, render and tearDownRender do the
 * work.
 */
#include "platform/au/AudioUnit.h"

#include "platform/au/ComponentManager.h"

#include <atomic>
#include <cmath>

namespace au {

namespace {

// Version-2 units and in-process loads share one host thread.
const dispatch::Queue& inProcessQueue()
{
    // Never destroyed: units may outlive static destruction order.
    static const auto* queue = new dispatch::Queue("au.host");
    return *queue;
}

} // namespace

// Lets the instantiation mark how a unit was loaded.
struct InstantiationAccess {
    // Replaces the shared queue that the constructor set, so later view requests complete on the
    // queue the unit was loaded on.
    static void loaded(AudioUnit& unit, bool outOfProcess, const dispatch::Queue& queue)
    {
        unit.m_outOfProcess = outOfProcess;
        unit.m_hostQueue = queue;
    }
};

void AudioUnit::instantiate(
    const ComponentDescription& description, InstantiationOptions options, Completion completion)
{
    instantiate(ComponentManager::shared(), description, options, std::move(completion));
}

void AudioUnit::instantiate(const ComponentManager& manager, const ComponentDescription& description,
    InstantiationOptions options, Completion completion)
{
    instantiate(manager.firstComponent(description), options, std::move(completion));
}

void AudioUnit::instantiate(
    const std::optional<Component>& component, InstantiationOptions options, Completion completion)
{
    // The option alone is not enough: a version-2 component asked to load out of process still
    // goes to the shared queue.
    const bool outOfProcess
        = component && component->isV3() && (options & kInstantiationLoadOutOfProcess) != 0;
    const dispatch::Queue queue = outOfProcess ? dispatch::Queue("au.out-of-process") : inProcessQueue();
    // Even this failure is queued rather than called directly, so callers get every answer the
    // same way.
    if (!component) {
        queue.async([completion = std::move(completion)] {
            completion(
                nullptr, Error(kErrorComponentNotFound, "No installed component matches the description."));
        });
        return;
    }
    // Whatever thread the plug-in answers on, and however often, the caller hears once, on the
    // host thread.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    AudioUnit::Completion deliver = [queue, outOfProcess, answered, completion = std::move(completion)](
                                        std::shared_ptr<AudioUnit> unit, std::optional<Error> error) {
        // The exchange returns the previous value: the first answer reads false and passes, and
        // any later or simultaneous one reads true and is dropped.
        if (answered->exchange(true))
            return;
        queue.async([queue, outOfProcess, completion, unit = std::move(unit), error = std::move(error)] {
            // Marked before the completion runs, so the caller already sees the unit with its
            // final queue.
            if (unit)
                InstantiationAccess::loaded(*unit, outOfProcess, queue);
            completion(unit, error);
        });
    };
    queue.async(
        [instantiator = component->instantiator, deliver = std::move(deliver)] { instantiator(deliver); });
}

AudioUnit::AudioUnit(const ComponentDescription& description, std::uint32_t version)
    : m_description(description)
    , m_version(version)
    , m_hostQueue(inProcessQueue())
{
}

AudioUnit::~AudioUnit() = default;

// Read-only parameters are left out, since restoring them would mean setting them. Values widen
// from float to double, which loses nothing when setFullState narrows them again.
std::optional<PropertyDictionary> AudioUnit::fullState() const
{
    PropertyDictionary parameters;
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const auto& parameter = m_parameters.at(i);
        if (parameter.traits().isReadOnly)
            continue;
        parameters.insert_or_assign(parameter.identifier(), PropertyValue(double(parameter.value())));
    }
    return PropertyDictionary {
        { "type", PropertyValue(std::int64_t(m_description.type)) },
        { "subtype", PropertyValue(std::int64_t(m_description.subtype)) },
        { "manufacturer", PropertyValue(std::int64_t(m_description.manufacturer)) },
        { "version", PropertyValue(std::int64_t(m_version)) },
        { "parameters", PropertyValue(std::move(parameters)) },
    };
}

// Works in two passes: everything is checked and collected first, and values are set only
// afterwards, so a refusal thrown midway leaves the parameters as they were. Identifiers this unit
// does not know are skipped, and the saved version is not compared.
void AudioUnit::setFullState(const PropertyDictionary& state)
{
    const auto refuse = [](const std::string& reason) { throw Error(kErrorStateNotApplied, reason); };
    // A state saved by another component is not ours to read.
    const auto sameCode = [&state](const char* key, FourCharCode ours) {
        // A missing code counts as a match, but one stored as anything other than an integer is
        // refused.
        const auto found = state.find(key);
        if (found == state.end())
            return true;
        const auto* code = found->second.as<std::int64_t>();
        return code && *code == std::int64_t(ours);
    };
    if (!sameCode("type", m_description.type) || !sameCode("subtype", m_description.subtype)
        || !sameCode("manufacturer", m_description.manufacturer))
        refuse("the state belongs to another effect");
    const auto found = state.find("parameters");
    if (found == state.end())
        refuse("the state holds no parameters");
    const auto* parameters = found->second.as<PropertyDictionary>();
    if (!parameters)
        refuse("the state's parameters are no dictionary");
    std::vector<std::pair<Parameter*, float>> values;
    for (const auto& [identifier, value] : *parameters) {
        auto* parameter = m_parameters.parameter(identifier);
        if (!parameter)
            continue;
        const auto number = value.number();
        if (!number || !std::isfinite(*number))
            refuse("the parameter \u201c" + identifier + "\u201d is not a number");
        values.emplace_back(parameter, float(*number));
    }
    for (const auto& [parameter, value] : values)
        parameter->setValue(value);
}

void AudioUnit::requestViewController(ViewCompletion completion)
{
    // The factory is made on the calling thread, while the capture is built; only the completion
    // waits for the host queue.
    m_hostQueue.async([view = makeViewFactory(), completion = std::move(completion)] { completion(view); });
}

void AudioUnit::setRenderFormat(double sampleRate, std::uint32_t channelCount)
{
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negative rates; infinity needs the second test.
    if (!(sampleRate > 0) || !std::isfinite(sampleRate) || channelCount == 0
        || channelCount > kMaximumChannels)
        throw Error(kErrorFormatNotSupported, "The effect cannot process this format.");
    m_sampleRate = sampleRate;
    m_channelCount = channelCount;
}

void AudioUnit::allocateRenderResources()
{
    if (m_maximumFrames == 0)
        throw Error(kErrorFormatNotSupported, "The effect needs room for at least one frame per slice.");
    setUpRender(m_sampleRate, m_channelCount, m_maximumFrames);
    // Set only once setUpRender has returned, so a first allocation that throws leaves process
    // answering notAllocated.
    m_allocated = true;
}

void AudioUnit::deallocateRenderResources()
{
    // The flag makes a repeated call harmless: tearDownRender runs only after a successful
    // allocation.
    if (m_allocated)
        tearDownRender();
    m_allocated = false;
}

RenderStatus AudioUnit::process(float* const* channels, std::uint32_t frames) noexcept
{
    // Tested first, so a bypassed unit reports ok and leaves the channels untouched even without
    // render resources.
    if (shouldBypassEffect())
        return RenderStatus::ok;
    if (!m_allocated)
        return RenderStatus::notAllocated;
    // With a maximum of 512, a slice of 512 frames is rendered and one of 513 is refused before
    // render sees it.
    if (frames > m_maximumFrames)
        return RenderStatus::tooManyFrames;
    render(channels, m_channelCount, frames);
    return RenderStatus::ok;
}

void AudioUnit::prepare(double sampleRate, std::uint32_t channels, std::uint32_t maximumFrames)
{
    // Released first because the resources were set up for the old format. If a later step throws,
    // the unit stays unallocated.
    deallocateRenderResources();
    setRenderFormat(sampleRate, channels);
    setMaximumFramesToRender(maximumFrames);
    allocateRenderResources();
}

void AudioUnit::process(float* const* planes, std::uint32_t channels, std::uint32_t frames)
{
    // A differing channel count leaves the planes as they are, because render would index them by
    // m_channelCount.
    if (channels == m_channelCount)
        process(planes, frames);
}

} // namespace au
