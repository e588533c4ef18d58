#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>

namespace au {
class AudioUnit;
class ViewFactory;
} // namespace au

namespace olbrix {

class PluginEditorWindow;

// The desktop's plug-in editor windows, one per slot: what the application's presenter does for
// `showPluginEditor`, `raisePluginEditor` and `closePluginEditor` (it forwards those three calls
// here). The registry of which slots should have a window stays with the plug-in window manager.
// Main thread only.
class PluginEditorPresenter final {
public:
    PluginEditorPresenter() = default;
    // Closes every window it still shows.
    ~PluginEditorPresenter();
    PluginEditorPresenter(const PluginEditorPresenter&) = delete;
    PluginEditorPresenter& operator=(const PluginEditorPresenter&) = delete;

    // A window already shown for the slot is closed first, so a slot never has two.
    void showPluginEditor(const QUuid& slotID, std::shared_ptr<au::AudioUnit> unit,
        const std::shared_ptr<const au::ViewFactory>& editor, const QString& title,
        std::function<void()> onClosed);
    void raisePluginEditor(const QUuid& slotID);
    void closePluginEditor(const QUuid& slotID);

    // The slot's window, if one is shown.
    PluginEditorWindow* window(const QUuid& slotID) const;
    std::size_t windowCount() const { return m_windows.size(); }

private:
    std::map<QUuid, QPointer<PluginEditorWindow>> m_windows;
};

} // namespace olbrix
