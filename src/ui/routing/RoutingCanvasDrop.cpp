/*
 * Builds the text a dragged handle carries and takes it apart again for the receiving card, with
 * the prefix telling sources from mixes.
 */
#include "ui/routing/RoutingCanvasDrop.h"

#include <QMimeData>

namespace olbrix::RoutingCanvasDrop {

QString sourcePayload(const QString& sourceID)
{
    return kSourcePrefix + sourceID;
}

QString mixPayload(const QString& destinationID)
{
    return kMixPrefix + destinationID;
}

Reading read(const QStringList& texts, const QString& prefix)
{
    Reading reading;
    for (const QString& text : texts) {
        if (!text.startsWith(prefix, Qt::CaseSensitive))
            continue;
        reading.accepted = true;
        reading.ids.append(text.mid(prefix.size()));
    }
    return reading;
}

QStringList texts(const QMimeData* mime)
{
    if (!mime || !mime->hasText())
        return {};
    // Empty text gives one empty string, which read() skips because it starts with neither prefix.
    return mime->text().split(u'\n');
}

} // namespace olbrix::RoutingCanvasDrop
