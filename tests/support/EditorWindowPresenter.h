#pragma once

#include "app/Presenter.h"
#include "ui/plugins/PluginEditorPresenter.h"

namespace olbrix::test {

// A presenter whose plug-in editor calls show real windows (the desktop's editor presenter) and
// whose other calls show nothing. Installs itself for its lifetime. Header-only, for widget
// tests. Main thread.
class EditorWindowPresenter final : public Presenter {
public:
    EditorWindowPresenter()
        : m_previous(installPresenter(this))
    {
    }
    ~EditorWindowPresenter() override { installPresenter(m_previous); }
    EditorWindowPresenter(const EditorWindowPresenter&) = delete;
    EditorWindowPresenter& operator=(const EditorWindowPresenter&) = delete;

    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    std::optional<QString> choosePhoto() override { return std::nullopt; }
    void revealFile(const QString&, std::function<void(RevealOutcome)>) override { }
    void openCapturePermissionSettings() override { }
    void showPluginEditor(const QUuid& slotID, std::shared_ptr<au::AudioUnit> unit,
        std::shared_ptr<const au::ViewFactory> editor, const QString& title,
        std::function<void()> onClosed) override
    {
        editors.showPluginEditor(slotID, std::move(unit), editor, title, std::move(onClosed));
    }
    void raisePluginEditor(const QUuid& slotID) override
    {
        ++raised;
        editors.raisePluginEditor(slotID);
    }
    void closePluginEditor(const QUuid& slotID) override { editors.closePluginEditor(slotID); }

    PluginEditorPresenter editors;
    int raised = 0;

private:
    Presenter* m_previous;
};

} // namespace olbrix::test
