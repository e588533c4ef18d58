#include "support/RecordingPresenter.h"

namespace olbrix::test {

std::optional<QString> RecordingPresenter::chooseFolder(const QString& startDirectory)
{
    folderChooserStarts.append(startDirectory);
    if (folderAnswers.empty())
        return std::nullopt;
    const bool cancels = !folderAnswers.front().has_value();
    const QString path = folderAnswers.front().value_or(QString());
    folderAnswers.pop_front();
    if (cancels)
        return std::nullopt;
    return path;
}

void RecordingPresenter::revealFile(const QString& path)
{
    revealedFiles.append(path);
}

void RecordingPresenter::openCapturePermissionSettings()
{
    ++capturePermissionSettingsOpened;
}

} // namespace olbrix::test
