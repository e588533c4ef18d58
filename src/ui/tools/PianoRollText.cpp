/*
 * Words the piano roll's times, bindings, counts and notices. Times are shown in the local zone,
 * and a binding is looked up from the event on each call, then put into words by the kind of
 * action. Notices that do not apply come back as empty strings.
 */
#include "ui/tools/PianoRollText.h"

#include "core/Overloaded.h"
#include "core/StudioBinding.h"

namespace olbrix::PianoRollText {
QString clock(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

QString stamp(const QDateTime& at)
{
    const qint64 ms = at.toMSecsSinceEpoch();
    // The remainder is negative before 1970, so it is shifted up: -1 ms gives 999, not -1. The
    // text is padded to three digits, so 7 reads ".007".
    const qint64 fraction = ((ms % 1000) + 1000) % 1000;
    return clock(at) + QStringLiteral(".%1").arg(fraction, 3, 10, QLatin1Char('0'));
}

QString describe(const StudioVerb& verb)
{
    // The visitor must accept each alternative of the variant, so adding an action without a text
    // here stops the build.
    return std::visit(
        Overloaded {
            [](const StudioVerb::SetGain& v) {
                return QStringLiteral("strip %1 gain → %2").arg(v.strip).arg(double(v.gain), 0, 'f', 2);
            },
            [](const StudioVerb::BypassSlot& v) {
                // Slots are counted from 0 inside and from 1 on screen: index 1 reads "Main slot
                // 2".
                return QStringLiteral("Main slot %1 bypass %2")
                    .arg(v.index + 1)
                    .arg(v.bypassed ? QStringLiteral("on") : QStringLiteral("off"));
            },
            [](const StudioVerb::RecallPreset& v) { return QStringLiteral("recall preset %1").arg(v.index); },
            [](const StudioVerb::ToggleEngage&) { return QStringLiteral("engage / disengage"); },
            [](const StudioVerb::ToggleRecord&) { return QStringLiteral("record / stop"); },
        },
        verb.value());
}

QString binding(const BusEvent& event)
{
    const std::optional<StudioVerb> verb = StudioBinding::verb(event);
    return verb ? describe(*verb) : QStringLiteral("unbound");
}

QString count(qsizetype records)
{
    // Only a count of exactly 1 drops the "s", so an empty journal reads "0 events".
    return QStringLiteral("%1 event%2 · Studio bank · read-only")
        .arg(records)
        .arg(records == 1 ? QString() : QStringLiteral("s"));
}

QString emptyTitle(bool reading)
{
    return reading ? QStringLiteral("Reading the journal…") : QStringLiteral("Journal is empty.");
}

QString unreadable(const QString& why)
{
    // The reason is appended rather than passed through a pattern, so a "%1" within it stays as it
    // is.
    return QStringLiteral("Journal unreadable: ") + why;
}

QString olderUnreadable(const QString& why)
{
    return QStringLiteral("Older journal unreadable: ") + why;
}

QString skipped(int lines)
{
    if (lines <= 0)
        return {};
    return lines == 1 ? QStringLiteral("1 unreadable journal line skipped")
                      : QStringLiteral("%1 unreadable journal lines skipped").arg(lines);
}

QString reach(const QDateTime& first, bool rotated)
{
    // Without a rotation, or without a valid first time, there is nothing to tell.
    if (!rotated || !first.isValid())
        return {};
    return QStringLiteral("Journal reaches back to %1")
        .arg(first.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

} // namespace olbrix::PianoRollText
