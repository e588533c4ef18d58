#pragma once

#include "core/AudioUnitDescriptor.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace olbrix {

// One reading of the installed effects, with what every view of it needs made once: their order
// by name and their makers (AudioUnitFilter's rules). Never changes once made, so views and
// threads share it: a view that opens over an unchanged catalogue makes nothing of its size.
class EffectCatalogue final {
public:
    EffectCatalogue() = default;
    explicit EffectCatalogue(std::vector<AudioUnitDescriptor> effects);

    static std::shared_ptr<const EffectCatalogue> make(std::vector<AudioUnitDescriptor> effects);
    // The one empty catalogue.
    static const std::shared_ptr<const EffectCatalogue>& empty();

    // As listed.
    const std::vector<AudioUnitDescriptor>& all() const { return m_all; }
    // Positions in `all`, by name.
    const std::vector<std::uint32_t>& byName() const { return m_byName; }
    const QStringList& makers() const { return m_makers; }
    // Positions in `all` of the effects a search and a maker leave, by name.
    std::vector<std::uint32_t> matching(const QString& query, const std::optional<QString>& maker) const;

private:
    std::vector<AudioUnitDescriptor> m_all;
    std::vector<std::uint32_t> m_byName;
    QStringList m_makers;
};

using SharedEffects = std::shared_ptr<const EffectCatalogue>;

} // namespace olbrix
