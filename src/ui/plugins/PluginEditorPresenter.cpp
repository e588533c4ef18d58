/*
 * Keeps the editor window of each slot and passes show, raise and close calls to it. Windows
 * delete themselves on closing, so the map holds guarded pointers and drops an entry when its
 * window emits `closed`. Raising or closing a slot without a window does nothing.
 */
#include "ui/plugins/PluginEditorPresenter.h"

#include "ui/plugins/PluginEditorWindow.h"

namespace olbrix {

PluginEditorPresenter::~PluginEditorPresenter()
{
    // The map is emptied into a local first, so nothing that a closing window sets off can change
    // the map being walked.
    const auto windows = std::move(m_windows);
    for (const auto& [slotID, window] : windows) {
        if (!window)
            continue;
        // The window's close notice must not reach a presenter that is going away.
        QObject::disconnect(window, &PluginEditorWindow::closed, nullptr, nullptr);
        window->close();
    }
}

void PluginEditorPresenter::showPluginEditor(const QUuid& slotID, std::shared_ptr<au::AudioUnit> unit,
    const std::shared_ptr<const au::ViewFactory>& editor, const QString& title,
    std::function<void()> onClosed)
{
    // The old window's closing notice and callback run inside this call, before the new window
    // takes the slot's entry.
    closePluginEditor(slotID);
    auto* window = new PluginEditorWindow(std::move(unit), editor, title, std::move(onClosed));
    m_windows[slotID] = window;
    QObject::connect(window, &PluginEditorWindow::closed, window, [this, slotID, window] {
        // The window is compared too, so a late notice from an older window cannot remove the
        // entry of its successor.
        if (const auto it = m_windows.find(slotID); it != m_windows.end() && it->second == window)
            m_windows.erase(it);
    });
    window->present();
}

void PluginEditorPresenter::raisePluginEditor(const QUuid& slotID)
{
    if (auto* shown = window(slotID))
        shown->present();
}

void PluginEditorPresenter::closePluginEditor(const QUuid& slotID)
{
    if (auto* shown = window(slotID))
        shown->close();
}

PluginEditorWindow* PluginEditorPresenter::window(const QUuid& slotID) const
{
    const auto it = m_windows.find(slotID);
    return it == m_windows.end() ? nullptr : it->second.data();
}

} // namespace olbrix
