#pragma once

#include <QString>
#include <QUuid>
#include <cstddef>
#include <memory>
#include <vector>

namespace au {
class AudioUnit;
} // namespace au

namespace olbrix {

// The one registry of plug-in editor windows: at most one per insert slot, keyed by the slot's
// id. It asks the unit for its own editor and has the presenter show the window once the answer
// arrives; the presenter builds, raises and closes the windows themselves. An answer that comes
// after its slot was closed, or after its unit was released, shows nothing, so no window outlives
// its slot or its unit.
// Main thread only; the unit's answer hops to the main queue before it touches the registry.
class PluginWindowManager final {
public:
    // The application's one registry, made on first use and kept for the run.
    static PluginWindowManager& shared();

    PluginWindowManager();
    ~PluginWindowManager();
    PluginWindowManager(const PluginWindowManager&) = delete;
    PluginWindowManager& operator=(const PluginWindowManager&) = delete;

    // Raises the slot's window, or asks the unit for its editor and shows a new window when it
    // answers. While a request for the slot is outstanding a second open adds nothing: the first
    // answer shows the one window. The request holds the unit weakly.
    void open(const QUuid& slotID, const std::shared_ptr<au::AudioUnit>& unit, const QString& title);
    // Closes the slot's window, if any, and forgets the slot, a request in flight included.
    void close(const QUuid& slotID);
    // Closes every window and drops every request in flight.
    void closeAll();

    bool hasWindow(const QUuid& slotID) const;
    bool isRequestPending(const QUuid& slotID) const;
    // Slots with a window, in id order.
    std::vector<QUuid> windowSlots() const;
    std::size_t windowCount() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace olbrix
