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

// A built-in effect is named by its codes; another format's by its own id there.
QString idOf(const au::Component& component)
{
    if (component.format != au::kFormatBuiltin)
        return QString::fromStdString(component.formatID);
    const auto& d = component.description;
    return AudioUnitDescriptor::componentID(d.type, d.subtype, d.manufacturer);
}

AudioUnitDescriptor describe(const au::Component& component, const char* typeLabel)
{
    return AudioUnitDescriptor {
        idOf(component),
        QString::fromStdString(component.name),
        QString::fromStdString(component.manufacturerName),
        QString::fromUtf8(typeLabel),
        (component.description.flags & au::kComponentFlagIsV3) != 0,
        component.isSandboxSafe,
        component.hasCustomView,
        QString::fromStdString(component.versionString),
        QString::fromStdString(component.format),
        QString::fromStdString(component.unavailableReason.value_or(std::string())),
        component.hasSilentSideChain,
    };
}

} // namespace

std::vector<AudioUnitDescriptor> AudioUnitCatalog::installedEffects()
{
    return installedEffects(au::ComponentManager::shared());
}

void AudioUnitCatalog::stopScans()
{
    au::ComponentManager::shared().stopScans();
}

std::vector<AudioUnitDescriptor> AudioUnitCatalog::installedEffects(au::ComponentManager& manager)
{
    // Plug-ins installed, changed or removed since the last scan count.
    manager.rescan();
    std::vector<AudioUnitDescriptor> found;
    QSet<std::pair<QString, QString>> seen;
    for (const auto& row : kTypeRows) {
        for (const auto& component : manager.components({ row.type, 0, 0, 0, 0 })) {
            AudioUnitDescriptor descriptor = describe(component, row.label);
            if (seen.contains({ descriptor.componentFormat, descriptor.id }))
                continue;
            seen.insert({ descriptor.componentFormat, descriptor.id });
            found.push_back(std::move(descriptor));
        }
    }
    return found;
}

} // namespace olbrix
