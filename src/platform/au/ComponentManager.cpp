/*
 * Keeps the registry of effects: components added directly, and those listed by sources, which are
 * scanned when a lookup first needs them. `m_mutex` guards the lists and is held briefly;
 * `m_scanMutex` lets one scan run at a time and is taken first where both are needed. Changes to
 * the lists draw a new generation number. A `Registration` ties a component or a source to its
 * owner and removes it when destroyed.
 */
#include "platform/au/ComponentManager.h"

#include "platform/au/BuiltInEffects.h"

#include <algorithm>

namespace au {

namespace {

// Shared by every manager, so that no two hand out the same generation.
std::uint64_t nextGeneration()
{
    static std::atomic<std::uint64_t> counter { 0 };
    return ++counter;
}

} // namespace

ComponentManager::ComponentManager()
    : m_generation(nextGeneration())
{
}

ComponentManager::Registration::Registration(Registration&& other) noexcept
    : m_manager(std::exchange(other.m_manager, nullptr))
    , m_id(std::exchange(other.m_id, 0))
{
}

// Drops its own entry before taking over the other's; without the self-check, a self-move would
// remove the entry.
ComponentManager::Registration& ComponentManager::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        reset();
        m_manager = std::exchange(other.m_manager, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

ComponentManager::Registration::~Registration()
{
    reset();
}

void ComponentManager::Registration::reset()
{
    // The manager is held by plain pointer, so it must outlive the registration. A moved-from or
    // already reset registration has none and does nothing.
    if (m_manager)
        m_manager->remove(m_id);
    m_manager = nullptr;
}

ComponentManager& ComponentManager::shared()
{
    static ComponentManager* manager = [] {
        // Never deleted, so registrations held by static objects can still be removed at exit.
        auto* made = new ComponentManager;
        for (auto& component : builtInEffects())
            made->add(std::move(component));
        return made;
    }();
    return *manager;
}

void ComponentManager::add(Component component)
{
    insert(std::move(component));
}

ComponentManager::Registration ComponentManager::addScoped(Component component)
{
    return Registration(this, insert(std::move(component)));
}

std::uint64_t ComponentManager::insert(Component component)
{
    std::lock_guard lock(m_mutex);
    const auto id = m_nextID++;
    // Source 0 marks a component added directly; `firstComponent` relies on it.
    m_components.push_back({ id, 0, std::move(component) });
    m_generation = nextGeneration();
    return id;
}

void ComponentManager::remove(std::uint64_t id)
{
    // A scan of the source being removed finishes first.
    std::lock_guard scanLock(m_scanMutex);
    std::lock_guard lock(m_mutex);
    // Components and sources draw ids from one counter, so an id names one or the other. Removing
    // a source also removes the components it listed.
    std::erase_if(m_components, [id](const Entry& entry) { return entry.id == id || entry.source == id; });
    std::erase_if(m_sources, [id](const SourceEntry& source) { return source.id == id; });
    m_generation = nextGeneration();
}

ComponentManager::Registration ComponentManager::addSource(Source source, std::function<void()> stop)
{
    // Each scan puts its result in a new vector, so `rescanLocked` takes it as changed even when
    // the contents are equal.
    return addSource(SharedSource([source = std::move(source)] {
        return std::make_shared<const std::vector<Component>>(source());
    }),
        std::move(stop));
}

ComponentManager::Registration ComponentManager::addSource(SharedSource source, std::function<void()> stop)
{
    // Waits for a running scan, which would otherwise set `m_scanned` at its end without having
    // asked the new source.
    std::lock_guard scanLock(m_scanMutex);
    std::lock_guard lock(m_mutex);
    const auto id = m_nextID++;
    m_sources.push_back({ id, std::move(source), std::move(stop), nullptr });
    m_scanned = false;
    m_generation = nextGeneration();
    return { this, id };
}

void ComponentManager::rescan()
{
    std::lock_guard scanLock(m_scanMutex);
    rescanLocked();
}

void ComponentManager::stopScans()
{
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& source : m_sources) {
            if (source.stop)
                stops.push_back(source.stop);
        }
    }
    // Called with no lock held and without waiting for `m_scanMutex`, so the calls can reach a
    // scan in progress.
    for (const auto& stop : stops)
        stop();
}

void ComponentManager::scanOnce() const
{
    if (m_scanned.load())
        return;
    std::lock_guard scanLock(m_scanMutex);
    if (!m_scanned.load())
        rescanLocked();
}

void ComponentManager::rescanLocked() const
{
    std::vector<std::pair<std::uint64_t, SharedSource>> sources;
    {
        // Copied so that the sources run without `m_mutex`, and `add` is not held up by a slow
        // scan.
        std::lock_guard lock(m_mutex);
        for (const auto& source : m_sources)
            sources.emplace_back(source.id, source.scan);
    }
    for (const auto& [sourceID, source] : sources) {
        const Listing listed = source();
        std::lock_guard lock(m_mutex);
        const auto entry = std::find_if(m_sources.begin(), m_sources.end(),
            [id = sourceID](const SourceEntry& known) { return known.id == id; });
        // A null listing keeps the components of the last scan; the same pointer as before means
        // no change, so ids and generation stay.
        if (entry == m_sources.end() || !listed || listed == entry->listed)
            continue;
        entry->listed = listed;
        std::erase_if(m_components, [id = sourceID](const Entry& entry) { return entry.source == id; });
        for (const auto& component : *listed)
            m_components.push_back({ m_nextID++, sourceID, component });
        m_generation = nextGeneration();
    }
    m_scanned = true;
}

std::vector<Component> ComponentManager::components(const ComponentDescription& query) const
{
    scanOnce();
    std::lock_guard lock(m_mutex);
    std::vector<Component> found;
    for (const auto& entry : m_components) {
        if (matches(query, entry.component.description))
            found.push_back(entry.component);
    }
    return found;
}

std::optional<Component> ComponentManager::component(
    const std::string& format, const std::string& formatID) const
{
    scanOnce();
    std::lock_guard lock(m_mutex);
    for (const auto& entry : m_components) {
        const Component& found = entry.component;
        // Built-in components are found by their codes, so asking for their format gives none.
        if (found.format == format && found.formatID == formatID && format != kFormatBuiltin)
            return found;
    }
    return std::nullopt;
}

std::optional<Component> ComponentManager::firstComponent(const ComponentDescription& query) const
{
    // A source's components follow every other, so a match among the others needs no scan: loading a
    // built-in effect never waits for the installed plug-ins to be read.
    const auto first = [this, &query](bool fromSource) -> std::optional<Component> {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_components) {
            if ((entry.source != 0) == fromSource && matches(query, entry.component.description))
                return entry.component;
        }
        return std::nullopt;
    };
    if (auto found = first(false))
        return found;
    scanOnce();
    // Only components from sources are left to try, as the first pass covered the others.
    return first(true);
}

} // namespace au
