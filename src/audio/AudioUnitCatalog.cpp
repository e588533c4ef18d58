#include "audio/AudioUnitCatalog.h"

#include "platform/au/ComponentManager.h"

#include <QSet>

namespace olbrix {

namespace {

struct TypeRow {
    au::FourCharCode type;
    const char* label;
};

constexpr TypeRow kTypeRows[] = {
    { au::kTypeEffect, "Effect" },
    { au::kTypeMusicEffect, "Music Effect" },
};

AudioUnitDescriptor describe(const au::Component& component, const QString& id, const char* typeLabel)
{
    return AudioUnitDescriptor {
        id,
        QString::fromStdString(component.name),
        QString::fromStdString(component.manufacturerName),
        QString::fromUtf8(typeLabel),
        (component.description.flags & au::kComponentFlagIsV3) != 0,
        component.isSandboxSafe,
        component.hasCustomView,
        QString::fromStdString(component.versionString),
    };
}

} // namespace

std::vector<AudioUnitDescriptor> AudioUnitCatalog::installedEffects()
{
    return installedEffects(au::ComponentManager::shared());
}

std::vector<AudioUnitDescriptor> AudioUnitCatalog::installedEffects(const au::ComponentManager& manager)
{
    std::vector<AudioUnitDescriptor> found;
    QSet<QString> seen;
    for (const auto& row : kTypeRows) {
        for (const auto& component : manager.components({ row.type, 0, 0, 0, 0 })) {
            const auto& d = component.description;
            const QString id = AudioUnitDescriptor::componentID(d.type, d.subtype, d.manufacturer);
            if (seen.contains(id))
                continue;
            seen.insert(id);
            found.push_back(describe(component, id, row.label));
        }
    }
    return found;
}

} // namespace olbrix
