#pragma once

#include "core/BusEvent.h"
#include "core/StudioVerb.h"

#include <QDateTime>
#include <QString>

// The piano roll's texts. Pure; main thread (the clock text follows the local time zone).
namespace olbrix::PianoRollText {

// "HH:mm:ss" in the local time zone.
QString clock(const QDateTime& at);
// The clock text, "." and the milliseconds truncated to three digits.
QString stamp(const QDateTime& at);
// The studio action's text: "strip 3 gain → 2.00", "Main slot 2 bypass on", …
QString describe(const StudioVerb& verb);
// The action the event is bound to by the mapping in force now, or "unbound".
QString binding(const BusEvent& event);
// "%lld event(s) · Studio bank · read-only".
QString count(qsizetype records);
// The body's title while the roll shows no event: "Reading the journal…" while a whole read is
// under way, "Journal is empty." once it is done.
QString emptyTitle(bool reading);
// "Journal unreadable: " and why (the earlier list stays on screen).
QString unreadable(const QString& why);
// "Older journal unreadable: " and why: the rotated file is left out, the journal itself shows.
QString olderUnreadable(const QString& why);
// The journal lines that could not be read and were left out; empty when none.
QString skipped(int lines);
// How far back the roll reaches once the journal has been rotated (it keeps only its newest
// events): "Journal reaches back to " and the first record's local "yyyy-MM-dd HH:mm:ss";
// empty before any rotation.
QString reach(const QDateTime& first, bool rotated);

} // namespace olbrix::PianoRollText
