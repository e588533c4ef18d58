/*
 * Holds the current status text with a note of its subject. Each report passes through `say`,
 * which clears the note; the other reports set theirs afterwards.
 */
#include "app/chain/MixStatusLine.h"

#include "app/AssignIfChanged.h"
#include "app/chain/MixStatusText.h"

namespace olbrix {

MixStatusLine::MixStatusLine(QString initial)
    : m_text(std::move(initial))
{
}

void MixStatusLine::say(const QString& text)
{
    m_destinationID.reset();
    m_engagedLine.reset();
    if (assignIfChanged(m_text, text))
        emit changed(m_text);
}

void MixStatusLine::sayAbout(const QString& destinationID, const QString& text)
{
    say(text);
    // Set after `say`, which would clear it. Slots of `changed` therefore run before `isAbout`
    // knows the destination.
    m_destinationID = destinationID;
}

void MixStatusLine::sayEngaged(qsizetype opened, qsizetype destinations, const QStringList& failures)
{
    say(MixStatusText::engaged(opened, destinations, failures));
    m_engagedLine = EngagedLine { opened, failures };
}

void MixStatusLine::recount(qsizetype destinations)
{
    // A copy, because `say` resets `m_engagedLine` while the failures are still in use.
    if (const auto line = m_engagedLine)
        sayEngaged(line->opened, destinations, line->failures);
}

} // namespace olbrix
