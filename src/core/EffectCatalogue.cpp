/*
 * Keeps a list of effects with a name order and maker list worked out once, at construction.
 * Searches walk that order and answer positions into the list, not copies.
 */
#include "core/EffectCatalogue.h"

#include "core/AudioUnitFilter.h"

namespace olbrix {

// `m_all` is declared first and so filled first; the other two members are worked out from it, not
// from the moved-from argument.
EffectCatalogue::EffectCatalogue(std::vector<AudioUnitDescriptor> effects)
    : m_all(std::move(effects))
    , m_byName(AudioUnitFilter::nameOrder(m_all))
    , m_makers(AudioUnitFilter::manufacturers(m_all))
{
}

std::shared_ptr<const EffectCatalogue> EffectCatalogue::make(std::vector<AudioUnitDescriptor> effects)
{
    return std::make_shared<const EffectCatalogue>(std::move(effects));
}

const std::shared_ptr<const EffectCatalogue>& EffectCatalogue::empty()
{
    static const auto none = std::make_shared<const EffectCatalogue>();
    return none;
}

std::vector<std::uint32_t> EffectCatalogue::matching(
    const QString& query, const std::optional<QString>& maker) const
{
    const QString needle = AudioUnitFilter::needle(query);
    std::vector<std::uint32_t> kept;
    // Walking `m_byName` leaves the result in name order without another sort.
    for (const std::uint32_t at : m_byName) {
        if (AudioUnitFilter::matches(m_all[at], needle, maker))
            kept.push_back(at);
    }
    return kept;
}

} // namespace olbrix
