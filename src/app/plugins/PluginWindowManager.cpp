#include "app/plugins/PluginWindowManager.h"

#include "app/Presenter.h"
#include "platform/au/AudioUnit.h"
#include "platform/dispatch/Queue.h"

#include <cstdint>
#include <map>

namespace olbrix {

// Each request and each window carries a token, so that a late answer or a late close
// notification can tell whether the entry it belongs to is still the current one.
struct PluginWindowManager::State {
    std::map<QUuid, std::uint64_t> windows;
    std::map<QUuid, std::uint64_t> pending;
    std::uint64_t nextToken = 1;

    void present(const std::weak_ptr<State>& self, const QUuid& slotID, std::uint64_t token,
        const std::shared_ptr<au::AudioUnit>& unit, std::shared_ptr<const au::ViewFactory> editor,
        const QString& title)
    {
        const auto request = pending.find(slotID);
        if (request == pending.end() || request->second != token)
            return; // closed (or replaced) while the editor was on its way
        pending.erase(request);
        if (!unit)
            return; // the slot's unit is gone: nothing to edit
        if (editor && editor->preferredWidth() <= 0)
            editor = nullptr;
        // Registered before showing: a presenter that shows nothing reports the close at once.
        windows[slotID] = token;
        presenter().showPluginEditor(slotID, unit, std::move(editor), title, [self, slotID, token] {
            const auto state = self.lock();
            if (!state)
                return;
            if (const auto it = state->windows.find(slotID);
                it != state->windows.end() && it->second == token)
                state->windows.erase(it);
        });
    }
};

PluginWindowManager& PluginWindowManager::shared()
{
    static auto* instance = new PluginWindowManager;
    return *instance;
}

PluginWindowManager::PluginWindowManager()
    : m_state(std::make_shared<State>())
{
}

PluginWindowManager::~PluginWindowManager() = default;

void PluginWindowManager::open(
    const QUuid& slotID, const std::shared_ptr<au::AudioUnit>& unit, const QString& title)
{
    if (m_state->windows.contains(slotID)) {
        presenter().raisePluginEditor(slotID);
        return;
    }
    if (!unit || m_state->pending.contains(slotID))
        return;
    const std::uint64_t token = m_state->nextToken++;
    m_state->pending[slotID] = token;
    std::weak_ptr<State> weakState = m_state;
    std::weak_ptr<au::AudioUnit> weakUnit = unit;
    // Answered on a host thread.
    unit->requestViewController(
        [weakState, weakUnit, slotID, token, title](std::shared_ptr<const au::ViewFactory> editor) {
            dispatch::Queue::main().async(
                [weakState, weakUnit, slotID, token, title, editor = std::move(editor)] {
                    if (const auto state = weakState.lock())
                        state->present(weakState, slotID, token, weakUnit.lock(), editor, title);
                });
        });
}

void PluginWindowManager::close(const QUuid& slotID)
{
    m_state->pending.erase(slotID);
    // Forgotten before the presenter closes it, so its close notification finds nothing to do.
    if (m_state->windows.erase(slotID) > 0)
        presenter().closePluginEditor(slotID);
}

void PluginWindowManager::closeAll()
{
    m_state->pending.clear();
    const auto windows = std::move(m_state->windows);
    m_state->windows.clear();
    for (const auto& [slotID, token] : windows)
        presenter().closePluginEditor(slotID);
}

bool PluginWindowManager::hasWindow(const QUuid& slotID) const
{
    return m_state->windows.contains(slotID);
}

bool PluginWindowManager::isRequestPending(const QUuid& slotID) const
{
    return m_state->pending.contains(slotID);
}

std::vector<QUuid> PluginWindowManager::windowSlots() const
{
    std::vector<QUuid> result;
    for (const auto& [slotID, token] : m_state->windows)
        result.push_back(slotID);
    return result;
}

std::size_t PluginWindowManager::windowCount() const
{
    return m_state->windows.size();
}

} // namespace olbrix
