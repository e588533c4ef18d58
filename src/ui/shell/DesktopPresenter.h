#pragma once

#include "app/Presenter.h"

#include <QPointer>

class QWidget;

namespace workspace {
class Workspace;
}

namespace olbrix {

class PluginEditorPresenter;

// What the controllers ask to be shown, on this desktop: a folder chooser, the file manager, the
// emulated audio server's capture-permission setting, and the plug-in editor windows.
// Installed at start-up. Main thread only.
class DesktopPresenter final : public Presenter {
public:
    explicit DesktopPresenter(workspace::Workspace& workspace);
    ~DesktopPresenter() override;

    std::optional<QString> chooseFolder(const QString& startDirectory) override;
    std::optional<QString> choosePhoto() override;
    void revealFile(const QString& path, std::function<void(RevealOutcome)> done) override;
    void openCapturePermissionSettings() override;
    void showPluginEditor(const QUuid& slotID, std::shared_ptr<au::AudioUnit> unit,
        std::shared_ptr<const au::ViewFactory> editor, const QString& title,
        std::function<void()> onClosed) override;
    void raisePluginEditor(const QUuid& slotID) override;
    void closePluginEditor(const QUuid& slotID) override;

private:
    workspace::Workspace& m_workspace;
    std::unique_ptr<PluginEditorPresenter> m_pluginEditors;
    QPointer<QWidget> m_permissionDialog;
};

} // namespace olbrix
