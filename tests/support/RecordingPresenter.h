#pragma once

#include "app/Presenter.h"

#include <QString>
#include <QStringList>
#include <deque>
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
    void revealFile(const QString& path) override;
    void openCapturePermissionSettings() override;

    // Scripted answers: a path to choose it, nothing to cancel.
    std::deque<std::optional<QString>> folderAnswers;

    QStringList folderChooserStarts;
    QStringList revealedFiles;
    int capturePermissionSettingsOpened = 0;

private:
    Presenter* m_previous;
};

} // namespace olbrix::test
