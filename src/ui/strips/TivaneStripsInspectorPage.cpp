#include "ui/strips/TivaneStripsInspectorPage.h"

#include "ui/strips/TivaneStripsSourceLabels.h"

namespace olbrix {

TivaneStripsInspectorPage tivaneStripsInspectorPage(const TivaneStripsID& focus,
    const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations)
{
    using Kind = TivaneStripsInspectorPage::Kind;
    if (focus.isDestination()) {
        for (const auto& destination : destinations)
            if (destination.id == focus.id)
                return { Kind::destination, focus.id, {} };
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
    if (std::holds_alternative<AppSource>(kind))
        return QStringLiteral(
            "Per-app capture. No driver, no aggregate \u2014 the app just reports here, and its "
            "assignment decides where it lands.");
    if (std::holds_alternative<InputDeviceSource>(kind))
        return QStringLiteral(
            "Analog in. Converter delay is fixed and no bypass takes it away; the inserts on the "
            "destination are the part you can trade.");
    return QStringLiteral(
        "The whole system, tapped once. Engaged, the direct path is muted and OLBRIX re-emits "
        "\u2014 otherwise you would hear it twice, raw and processed.");
}

} // namespace olbrix
