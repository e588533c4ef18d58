#pragma once

#include "app/Presenter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace olbrix::test {

// A presenter that shows nothing and remembers every request, for controller tests. Installs
// itself for its lifetime and puts the previous presenter back when it goes. The folder chooser
// answers from `folderAnswers` in order and cancels once they run out.
class RecordingPresenter final : public Presenter {
public:
    // Inline, so the installing code links into the test itself, ahead of the app library.
    RecordingPresenter()
        : m_previous(installPresenter(this))
    {
    }
    ~RecordingPresenter() override { installPresenter(m_previous); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    std::optional<QString> chooseFolder(const QString& startDirectory) override;
    std::optional<QString> choosePhoto() override;
    // Records the path; answers `revealAnswer` at once.
    void revealFile(const QString& path, std::function<void(RevealOutcome)> done) override;
    void openCapturePermissionSettings() override;
    void showPluginEditor(const QUuid& slotID, std::shared_ptr<au::AudioUnit> unit,
        std::shared_ptr<const au::ViewFactory> editor, const QString& title,
        std::function<void()> onClosed) override;
    void raisePluginEditor(const QUuid& slotID) override;
    void closePluginEditor(const QUuid& slotID) override;

    // The user closes the slot's window with its close button; false when none is open.
    bool userClosesPluginEditor(const QUuid& slotID);

    struct PluginEditor {
        std::shared_ptr<au::AudioUnit> unit;
        std::shared_ptr<const au::ViewFactory> editor; // none: the generic editor
        QString title;
        std::function<void()> onClosed;
    };

    // Scripted answers: a path to choose it, nothing to cancel.
    std::deque<std::optional<QString>> folderAnswers;
    // The photo chooser answers likewise from `photoAnswers`.
    std::deque<std::optional<QString>> photoAnswers;
    int photoChoosersShown = 0;

    QStringList folderChooserStarts;
    QStringList revealedFiles;
    RevealOutcome revealAnswer = RevealOutcome::shown;
    int capturePermissionSettingsOpened = 0;
    std::map<QUuid, PluginEditor> openPluginEditors;
    int pluginEditorsShown = 0;
    QList<QUuid> raisedPluginEditors;
    QList<QUuid> closedPluginEditors; // by closePluginEditor, in order

private:
    Presenter* m_previous;
};

} // namespace olbrix::test
