/*
 * Builds the sentences shown for plug-in loads, chain presets, inserts bypassed after an ended
 * run, silenced outputs and editor titles. The functions hold no state: names, counts and fault
 * bits come in, one finished QString goes out, and showing it is left to the caller. Lists of
 * names go through MixPresence::joinedNames and fault bits through faultWords, so the status line
 * and the mark at an insert use the same words for the same event.
 */
#include "app/chain/InsertStatusText.h"

#include "app/chain/MixPresence.h"
#include "platform/au/OutputFault.h"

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
    // The description ends the sentence and no full stop is added, so its own punctuation is what
    // the user sees.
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

QString endedWhileRunning(const QStringList& pluginNames)
{
    // Verb and pronoun follow the count: one name gives "was" and "it", two give "were" and
    // "them". An empty list would take the plural with nothing named, so reportEndedRun returns
    // before calling this with none.
    const bool one = pluginNames.size() == 1;
    return QStringLiteral("OLBRIX ended while ") + MixPresence::joinedNames(pluginNames)
        + (one ? QStringLiteral(" was running: a recalled chain loads it bypassed until you add it again.")
               : QStringLiteral(
                   " were running: a recalled chain loads them bypassed until you add them again."));
}

QString loadedBypassed(const QStringList& pluginNames)
{
    return MixPresence::joinedNames(pluginNames) + QStringLiteral(" loaded bypassed: OLBRIX ended while ")
        + (pluginNames.size() == 1 ? QStringLiteral("it was") : QStringLiteral("they were"))
        + QStringLiteral(" running.");
}

QString endedRunMark()
{
    return QStringLiteral("Bypassed: OLBRIX ended while it was running. Add it again to run it.");
}

namespace {
// What the plug-in wrote, in words.
QString faultWords(std::uint32_t faults)
{
    // Both bits together give "samples that are not numbers and samples beyond +60 dBFS"; other
    // bits are skipped. With neither bit set the result is empty and leaves a gap in the sentence
    // around it, so callers pass at least one of the two.
    QStringList words;
    if ((faults & au::kOutputFaultNonFinite) != 0)
        words << QStringLiteral("samples that are not numbers");
    if ((faults & au::kOutputFaultRunaway) != 0)
        words << QStringLiteral("samples beyond +60 dBFS");
    return words.join(QStringLiteral(" and "));
}
} // namespace

QString outputSilenced(const QString& pluginName, const QString& destinationName, std::uint32_t faults)
{
    return pluginName + QStringLiteral(" on ") + destinationName + QStringLiteral(" wrote ")
        + faultWords(faults) + QStringLiteral(": its output is silenced.");
}

QString silencedMark(std::uint32_t faults)
{
    return QStringLiteral("Silenced: it wrote ") + faultWords(faults) + u'.';
}

QString editorTitle(const QString& slotName, const QString& manufacturer)
{
    return slotName + QStringLiteral(" — ") + manufacturer;
}

} // namespace olbrix::InsertStatusText
