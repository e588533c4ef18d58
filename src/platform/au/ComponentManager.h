#pragma once

#include "platform/au/Component.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace au {

// The registry of installed effects. `shared()` holds the built-in effects; a source adds what the
// machine has installed (LV2 plug-ins), read at the first lookup and again at every rescan; a test
// adds its own components for as long as it holds their registration. Any thread.
class ComponentManager {
public:
    // Keeps a component installed until destroyed. The manager must outlive it.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        ~Registration();

    private:
        friend class ComponentManager;
        Registration(ComponentManager* manager, std::uint64_t id)
            : m_manager(manager)
            , m_id(id)
        {
        }
        void reset();

        ComponentManager* m_manager = nullptr;
        std::uint64_t m_id = 0;
    };

    ComponentManager();
    ComponentManager(const ComponentManager&) = delete;
    ComponentManager& operator=(const ComponentManager&) = delete;

    // The machine's installed effects: the built-in ones, plus whatever a test registered.
    static ComponentManager& shared();

    // Installs `component` for the life of the manager.
    void add(Component component);
    // Installs `component` until the registration is destroyed.
    [[nodiscard]] Registration addScoped(Component component);

    // Lists components that come and go with the machine; it reads the disk, so it runs on
    // whichever thread looks up first or rescans (never the render thread).
    using Source = std::function<std::vector<Component>()>;
    // The same, answering with the list it answered last when nothing changed: the manager then
    // keeps what it has (and its generation).
    using Listing = std::shared_ptr<const std::vector<Component>>;
    using SharedSource = std::function<Listing()>;
    // Its components follow every other, in the order the source gives them. The source and its
    // components stay until the registration is destroyed. `stop`, when given, makes a scan of
    // the source running now and every later one answer at once.
    [[nodiscard]] Registration addSource(Source source, std::function<void()> stop = {});
    [[nodiscard]] Registration addSource(SharedSource source, std::function<void()> stop = {});
    // Asks every source for what it lists now, replacing what each listed before. May take long:
    // never on the main thread in the application.
    void rescan();
    // For the end of the process: tells every source to stop (its scan running now and every
    // later one answer at once with what it knew).
    void stopScans();

    // Changes whenever the installed components may have: one added or removed, a rescan that
    // found a change. Never the same number in two managers.
    std::uint64_t generation() const { return m_generation.load(); }

    // The installed components matching `query`, in the order they were installed.
    std::vector<Component> components(const ComponentDescription& query) const;
    // The first of them, a source's coming after every other; the sources are read only when no
    // other matches.
    std::optional<Component> firstComponent(const ComponentDescription& query) const;
    // The installed component of another format than "builtin" that `formatID` names there.
    std::optional<Component> component(const std::string& format, const std::string& formatID) const;

private:
    struct Entry {
        std::uint64_t id;
        // The source that listed it; 0 for one added.
        std::uint64_t source;
        Component component;
    };

    std::uint64_t insert(Component component);
    void remove(std::uint64_t id);
    // Reads the sources once, the first time anything is looked up.
    void scanOnce() const;
    void rescanLocked() const;

    // A lookup may fill the list from the sources, hence mutable.
    mutable std::mutex m_mutex;
    mutable std::uint64_t m_nextID = 1;
    mutable std::vector<Entry> m_components;
    struct SourceEntry {
        std::uint64_t id;
        SharedSource scan;
        std::function<void()> stop;
        // What it listed last.
        Listing listed;
    };
    void changed();
    mutable std::vector<SourceEntry> m_sources;
    // Held while sources are read, so two scans never interleave; never taken under m_mutex.
    mutable std::mutex m_scanMutex;
    mutable std::atomic<bool> m_scanned { false };
    mutable std::atomic<std::uint64_t> m_generation;
};

} // namespace au
