/*
 * Builds display strings, an optional capture source and a list of menu entries from the values
 * passed in, with no state kept between calls. An empty optional tells the caller that there is
 * nothing to show or offer, so it need not test for empty text. The functions do not depend on one
 * another and can be called in any order.
 */
#include "ui/routing/RoutingCanvasBarText.h"

#include "app/view/FigureText.h"

#include <QSet>

namespace olbrix::RoutingCanvasBarText {

QString subtitle(std::size_t destinations, std::size_t sources)
{
    return QStringLiteral("%1 %2 \u00B7 %3 %4")
        .arg(destinations)
        .arg(destinations == 1 ? QStringLiteral("mix") : QStringLiteral("mixes"))
        .arg(sources)
        .arg(sources == 1 ? QStringLiteral("source") : QStringLiteral("sources"));
}

QString counts(const std::vector<MixChannel>& channels, const std::vector<MixDestination>& destinations,
    const QSet<QString>& presentOutputUIDs)
{
    // A set, so a device shared by two mixes counts once: outputs {A, B} and {B, C} with A and B
    // present give 2.
    QSet<QString> outputs;
    for (const auto& destination : destinations)
        for (const auto& uid : destination.outputUIDs)
            if (presentOutputUIDs.contains(uid))
                outputs.insert(uid);
    return QStringLiteral("%1 sources \u00B7 %2 mixes \u00B7 %3 outputs")
        .arg(channels.size())
        .arg(destinations.size())
        .arg(outputs.size());
}

std::optional<QString> latency(bool engaged, bool mainGoesNowhere, double latencyMs)
{
    // The negated comparison also turns NaN into none; `latencyMs <= 0` would let it through.
    if (!engaged || mainGoesNowhere || !(latencyMs > 0))
        return std::nullopt;
    return QStringLiteral("\u00B7 ") + FigureText::milliseconds(latencyMs)
        + QStringLiteral(" to your speakers");
}

std::optional<SourceKind> recordSource(const ChannelSelection& selection)
{
    if (const SourceKind* source = selection.source())
        return *source;
    return std::nullopt;
}

QList<AddItem> addItems(const QList<AudioProcessInfo>& processes,
    const std::function<QString(const AudioProcessInfo&)>& displayName, const QList<AudioDeviceInfo>& inputs)
{
    using Kind = AddItem::Kind;
    QList<AddItem> items { { Kind::source, QStringLiteral("System Mix"), SystemMixSource {} } };
    if (!processes.isEmpty()) {
        // A default AddItem is a divider, by the initialiser of `kind`.
        items.append(AddItem {});
        for (const auto& process : processes)
            items.append({ Kind::source, displayName(process), AppSource { process.id } });
    }
    if (!inputs.isEmpty()) {
        items.append(AddItem {});
        for (const auto& device : inputs)
            items.append({ Kind::source, device.name, InputDeviceSource { device.id } });
    }
    items.append(AddItem {});
    // This entry holds a default-made `source`, as dividers do, so `kind` must be checked before
    // `source` is used.
    items.append({ Kind::newSend, QStringLiteral("New Send\u2026"), {} });
    return items;
}

} // namespace olbrix::RoutingCanvasBarText
