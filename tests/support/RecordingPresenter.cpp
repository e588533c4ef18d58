/*
 * Stands in for the user's dialogs and windows: each call is recorded, and choosers answer from
 * queues filled beforehand. Plugin editors stay in a map by slot until closed, whether by the
 * program or by a simulated user, and both ways share one path.
 */
#include "support/RecordingPresenter.h"

namespace olbrix::test {

std::optional<QString> RecordingPresenter::chooseFolder(const QString& startDirectory)
{
    folderChooserStarts.append(startDirectory);
    // An unscripted call counts as a cancel, just as a queued nullopt does.
    if (folderAnswers.empty())
        return std::nullopt;
    const bool cancels = !folderAnswers.front().has_value();
    const QString path = folderAnswers.front().value_or(QString());
    folderAnswers.pop_front();
    if (cancels)
        return std::nullopt;
    return path;
}

std::optional<QString> RecordingPresenter::choosePhoto()
{
    ++photoChoosersShown;
    if (photoAnswers.empty())
        return std::nullopt;
    const std::optional<QString> answer = photoAnswers.front();
    photoAnswers.pop_front();
    return answer;
}

void RecordingPresenter::revealFile(const QString& path, std::function<void(RevealOutcome)> done)
{
    revealedFiles.append(path);
    // Runs before this call returns, so the caller must be ready for its callback at once.
    if (done)
        done(revealAnswer);
}

void RecordingPresenter::openCapturePermissionSettings()
{
    ++capturePermissionSettingsOpened;
}

void RecordingPresenter::showPluginEditor(const QUuid& slotID, std::shared_ptr<au::AudioUnit> unit,
    std::shared_ptr<const au::ViewFactory> editor, const QString& title, std::function<void()> onClosed)
{
    ++pluginEditorsShown;
    openPluginEditors[slotID]
        = PluginEditor { std::move(unit), std::move(editor), title, std::move(onClosed) };
}

void RecordingPresenter::raisePluginEditor(const QUuid& slotID)
{
    raisedPluginEditors.append(slotID);
}

void RecordingPresenter::closePluginEditor(const QUuid& slotID)
{
    closedPluginEditors.append(slotID);
    // The request is recorded even when no editor is open for the slot.
    userClosesPluginEditor(slotID);
}

bool RecordingPresenter::userClosesPluginEditor(const QUuid& slotID)
{
    const auto it = openPluginEditors.find(slotID);
    if (it == openPluginEditors.end())
        return false;
    // Moved out first because erase destroys the entry; the callback then finds the slot already
    // closed and may open it again.
    std::function<void()> onClosed = std::move(it->second.onClosed);
    openPluginEditors.erase(it);
    if (onClosed)
        onClosed();
    return true;
}

} // namespace olbrix::test
