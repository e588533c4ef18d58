// A saved effect state, as a shared preset may carry it, applied to each built-in effect and
// followed by one render: the state is restored or refused whole (HostError), and what plays is
// never NaN or infinite. The first byte picks the effect; the rest is the state's bytes.
#include "audio/AudioUnitHost.h"
#include "platform/au/BuiltInEffects.h"

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace olbrix;

namespace {

constexpr std::uint32_t kFrames = 512;

std::shared_ptr<au::AudioUnit> make(const au::Component& component)
{
    std::shared_ptr<au::AudioUnit> unit;
    component.instantiator([&unit](std::shared_ptr<au::AudioUnit> made, std::optional<au::Error>) { unit = made; });
    return unit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<au::Component> effects = au::builtInEffects();
    if (size < 1)
        return 0;
    const au::Component& component = effects[data[0] % effects.size()];
    auto unit = make(component);
    if (!unit)
        std::abort();
    unit->setRenderFormat(48000, 2);
    unit->setMaximumFramesToRender(kFrames);
    unit->allocateRenderResources();

    const QByteArray state(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const auto before = unit->fullState();
    try {
        AudioUnitHost::applyFullState(QString::fromLatin1(state.toBase64()), *unit,
            QString::fromStdString(component.name));
    } catch (const AudioUnitHost::HostError&) {
        if (unit->fullState() != before)
            std::abort(); // refused, yet changed
    }

    // A loud chord with a step in it: what an effect meets in a mix.
    std::vector<float> left(kFrames), right(kFrames);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        left[i] = 0.9f * std::sin(0.07f * float(i)) + (i == 100 ? 1.0f : 0.0f);
        right[i] = 0.5f * std::sin(0.31f * float(i)) - (i >= 256 ? 0.4f : 0.0f);
    }
    float* channels[] = { left.data(), right.data() };
    unit->process(channels, kFrames);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
            std::abort();
    }
    return 0;
}
