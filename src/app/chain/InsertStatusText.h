#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace olbrix::InsertStatusText {

QString stillLoading(const QString& pluginName);
QString loading(const QString& pluginName);
QString added(const QString& pluginName, const QString& destinationName);
QString destinationRemoved(const QString& pluginName);
QString couldNotLoad(const QString& pluginName, const QString& description);

QString saved(const QString& presetName);
QString saveFailed(const QString& description);
QString recalling(const QString& presetName);
QString recalled(const QString& presetName, qsizetype inserts);
QString recallFailed(const QString& description);

// At start: the run before ended without quitting while these plug-ins were running.
QString endedWhileRunning(const QStringList& pluginNames);
// After a recall's own line: these plug-ins of the preset were loaded bypassed, for that reason.
QString loadedBypassed(const QStringList& pluginNames);
// Where such an insert is shown, while it stays bypassed and suspected.
QString endedRunMark();

// A plug-in whose output was silenced: `faults` are au::OutputFault bits (not numbers, runaway).
QString outputSilenced(const QString& pluginName, const QString& destinationName, std::uint32_t faults);
// Where that insert is shown.
QString silencedMark(std::uint32_t faults);

// An editor window's title: the slot's name, an em dash, its maker.
QString editorTitle(const QString& slotName, const QString& manufacturer);

} // namespace olbrix::InsertStatusText
