/*
 * Turns the component manager's effect components into descriptors and keeps one finished
 * catalogue for the process. A request rescans first, then compares the manager's generation with
 * that of the kept catalogue: if equal, it hands back the same shared object; if not, it lists
 * everything again and replaces it. The mutex guards the kept pair, not the listing.
 */
#include "audio/AudioUnitCatalog.h"

#include "platform/au/ComponentManager.h"

#include <QSet>
#include <mutex>

namespace olbrix {

namespace {

struct TypeRow {
    au::FourCharCode type;
    const char* label;
};

// Row order is result order, and an identity found under both types keeps the label of the earlier
// row.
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
    // Filled by position, so the order here must follow the fields of `AudioUnitDescriptor`. A
    // component without an unavailable reason gets an empty one.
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

std::vector<AudioUnitDescriptor> describeAll(const au::ComponentManager& manager)
{
    std::vector<AudioUnitDescriptor> found;
    QSet<std::pair<QString, QString>> seen;
    for (const auto& row : kTypeRows) {
        for (const auto& component : manager.components({ row.type, 0, 0, 0, 0 })) {
            AudioUnitDescriptor descriptor = describe(component, row.label);
            // The format is part of the key, so one id in two formats gives two entries.
            if (seen.contains({ descriptor.componentFormat, descriptor.id }))
                continue;
            seen.insert({ descriptor.componentFormat, descriptor.id });
            found.push_back(std::move(descriptor));
        }
    }
    return found;
}

// The last catalogue made, by the generation of the components it was made of (never the same in
// two managers).
struct Made {
    std::mutex mutex;
    std::uint64_t generation = 0;
    SharedEffects catalogue;
};

Made& made()
{
    static Made kept;
    return kept;
}

} // namespace

std::vector<AudioUnitDescriptor> AudioUnitCatalog::installedEffects()
{
    return installedEffects(au::ComponentManager::shared());
}

std::vector<AudioUnitDescriptor> AudioUnitCatalog::installedEffects(au::ComponentManager& manager)
{
    return installed(manager)->all();
}

SharedEffects AudioUnitCatalog::installed()
{
    return installed(au::ComponentManager::shared());
}

SharedEffects AudioUnitCatalog::installed(au::ComponentManager& manager)
{
    // Plug-ins installed, changed or removed since the last scan count.
    manager.rescan();
    Made& last = made();
    // Read before the listing: if another thread's rescan changes the components meanwhile, the
    // catalogue is filed under the older number, and the next call lists again instead of keeping
    // a stale list.
    const std::uint64_t generation = manager.generation();
    {
        std::lock_guard lock(last.mutex);
        if (last.catalogue && last.generation == generation)
            return last.catalogue;
    }
    // Built without the lock, so a slow listing does not block other callers. Two threads may each
    // build one; the later store is the one kept.
    auto catalogue = EffectCatalogue::make(describeAll(manager));
    std::lock_guard lock(last.mutex);
    last.generation = generation;
    last.catalogue = catalogue;
    return catalogue;
}

void AudioUnitCatalog::stopScans()
{
    au::ComponentManager::shared().stopScans();
}

} // namespace olbrix
