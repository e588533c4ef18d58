#include "app/chain/InsertStatusText.h"

namespace olbrix::InsertStatusText {

QString stillLoading(const QString& pluginName)
{
    return QStringLiteral("Still loading the previous plug-in — try ") + pluginName
        + QStringLiteral(" again in a moment.");
}

QString loading(const QString& pluginName)
{
    return QStringLiteral("Loading ") + pluginName + QStringLiteral("…");
}

QString added(const QString& pluginName, const QString& destinationName)
{
    return QStringLiteral("Added ") + pluginName + QStringLiteral(" to ") + destinationName + u'.';
}

QString destinationRemoved(const QString& pluginName)
{
    return QStringLiteral("Loaded ") + pluginName + QStringLiteral(", but its destination was removed.");
}

QString couldNotLoad(const QString& pluginName, const QString& description)
{
    return QStringLiteral("Could not load ") + pluginName + QStringLiteral(": ") + description;
}

QString saved(const QString& presetName)
{
    return QStringLiteral("Saved chain '") + presetName + QStringLiteral("'.");
}

QString saveFailed(const QString& description)
{
    return QStringLiteral("Save failed: ") + description;
}

QString recalling(const QString& presetName)
{
    return QStringLiteral("Recalling '") + presetName + QStringLiteral("'…");
}

QString recalled(const QString& presetName, qsizetype inserts)
{
    return QStringLiteral("Recalled '") + presetName + QStringLiteral("' — ") + QString::number(inserts)
        + QStringLiteral(" insert(s).");
}

QString recallFailed(const QString& description)
{
    return QStringLiteral("Recall failed: ") + description;
}

QString editorTitle(const QString& slotName, const QString& manufacturer)
{
    return slotName + QStringLiteral(" — ") + manufacturer;
}

} // namespace olbrix::InsertStatusText
