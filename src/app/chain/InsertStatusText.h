#pragma once

#include <QString>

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

// An editor window's title: the slot's name, an em dash, its maker.
QString editorTitle(const QString& slotName, const QString& manufacturer);

} // namespace olbrix::InsertStatusText
