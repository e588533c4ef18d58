#pragma once

#include "platform/au/Component.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace au {

// The registry of installed effects. `shared()` holds the built-in effects; a test adds its own
// components for as long as it holds their registration. Any thread.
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

    ComponentManager() = default;
    ComponentManager(const ComponentManager&) = delete;
    ComponentManager& operator=(const ComponentManager&) = delete;

    // The machine's installed effects: the built-in ones, plus whatever a test registered.
    static ComponentManager& shared();

    // Installs `component` for the life of the manager.
    void add(Component component);
    // Installs `component` until the registration is destroyed.
    [[nodiscard]] Registration addScoped(Component component);

    // The installed components matching `query`, in the order they were installed.
    std::vector<Component> components(const ComponentDescription& query) const;
    std::optional<Component> firstComponent(const ComponentDescription& query) const;
    // The installed component of another format than "builtin" that `formatID` names there.
    std::optional<Component> component(const std::string& format, const std::string& formatID) const;

private:
    std::uint64_t insert(Component component);
    void remove(std::uint64_t id);

    mutable std::mutex m_mutex;
    std::uint64_t m_nextID = 1;
    std::vector<std::pair<std::uint64_t, Component>> m_components;
};

} // namespace au
