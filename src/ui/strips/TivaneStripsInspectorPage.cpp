/*
 * Looks the focused id up in the list for its kind and answers with the page to show, or with a
 * notice when no entry matches. The mark and note of a source come from lookups shared with other
 * code.
 */
#include "ui/strips/TivaneStripsInspectorPage.h"

#include "ui/strips/TivaneStripsSourceLabels.h"
#include "ui/widgets/SourceKindLook.h"

namespace olbrix {

TivaneStripsInspectorPage tivaneStripsInspectorPage(const TivaneStripsID& focus,
    const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations)
{
    using Kind = TivaneStripsInspectorPage::Kind;
    if (focus.isDestination()) {
        for (const auto& destination : destinations)
            if (destination.id == focus.id)
                return { Kind::destination, focus.id, {} };
        // The id is kept although nothing matches it, so the inspector's key still tells one
        // missing strip from another.
        return { Kind::gone, focus.id, QStringLiteral("That destination was removed.") };
    }
    for (const auto& channel : channels)
        if (channel.id == focus.id)
            return { Kind::source, focus.id, {} };
    return { Kind::gone, focus.id, QStringLiteral("That source left the mix.") };
}

QString tivaneStripsSourceMark(const SourceKind& kind)
{
    return TivaneStripsSourceLabels::kindText(kind);
}

QString tivaneStripsSourceNote(const SourceKind& kind)
{
    return sourceKindLook(kind).note.toString();
}

} // namespace olbrix
