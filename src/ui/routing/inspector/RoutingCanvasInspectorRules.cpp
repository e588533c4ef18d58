/*
 * Turns a focus and the current lists of channels, mixes, devices and processes into what the
 * inspector shows. `page` resolves the focus to a page kind and a position in one of those lists,
 * and the other functions turn the thing found there into subtitles, symbols, tints and
 * label/value rows. They keep no state between calls, so a caller passes fresh lists and gets
 * fresh answers. Edits are only computed here: `slotMoves` and `outputToggle` return what to
 * apply, and the caller hands it to the models.
 */
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"

#include "app/view/FigureText.h"
#include "core/OutputSelection.h"
#include "ui/palettes/Native.h"
#include "ui/palettes/RoutingCanvasTint.h"
#include "ui/widgets/SourceKindLook.h"

#include <algorithm>
#include <cmath>

namespace olbrix::RoutingCanvasInspectorRules {

namespace {

// Linear search for the first element that matches, or -1, which `found` takes as gone. With
// duplicate ids the earliest one wins.
template <typename List, typename Match> int indexOf(const List& list, Match match)
{
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (match(list[i]))
            return i;
    return -1;
}

// The message survives only on the missing page; a page that was found carries an empty one, so
// equality between two found pages rests on kind and index alone.
Page found(Page::Kind kind, int index, const QString& message)
{
    if (index < 0)
        return { Page::Kind::missing, message, -1 };
    return { kind, QString(), index };
}

// Only exactly 1 takes the singular, so 0 reads "0 sources".
QString counted(int n, const QString& one, const QString& many)
{
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

} // namespace

// Sources and mixes match on the focus's text against their id and devices on it against their
// uid, while pending apps and inputs match on its number. No focus gives the default page: kind
// none, index -1. The index counts within the list passed in, so it holds only until that list
// changes.
Page page(const std::optional<RoutingCanvasFocus>& focus, const std::vector<MixChannel>& channels,
    const std::vector<MixDestination>& destinations, const QList<AudioDeviceInfo>& outputs,
    const QList<AudioProcessInfo>& processes, const QList<AudioDeviceInfo>& inputs)
{
    if (!focus)
        return {};
    const QString& text = focus->text;
    const std::uint32_t number = focus->number;
    switch (focus->kind) {
    case RoutingCanvasFocus::Kind::source:
        return found(Page::Kind::source, indexOf(channels, [&](const MixChannel& c) { return c.id == text; }),
            QStringLiteral("That source left the mix."));
    case RoutingCanvasFocus::Kind::mix:
        return found(Page::Kind::mix,
            indexOf(destinations, [&](const MixDestination& d) { return d.id == text; }),
            QStringLiteral("That mix is gone."));
    case RoutingCanvasFocus::Kind::device:
        return found(Page::Kind::device,
            indexOf(outputs, [&](const AudioDeviceInfo& d) { return d.uid == text; }),
            QStringLiteral("That device disconnected."));
    case RoutingCanvasFocus::Kind::pendingApp:
        return found(Page::Kind::pendingApp,
            indexOf(processes, [&](const AudioProcessInfo& p) { return p.id == number; }),
            QStringLiteral("That app closed."));
    case RoutingCanvasFocus::Kind::pendingInput:
        return found(Page::Kind::pendingInput,
            indexOf(inputs, [&](const AudioDeviceInfo& d) { return d.id == number; }),
            QStringLiteral("That device disconnected."));
    }
    // Reached only when the kind matches none of the cases above; it then counts as no focus.
    return {};
}

QString kindText(const SourceKind& kind)
{
    return sourceKindLook(kind).name.toString();
}

QString kindSymbol(const SourceKind& kind)
{
    return sourceKindLook(kind).symbol.toString();
}

QColor kindTint(const SourceKind& kind)
{
    if (std::holds_alternative<AppSource>(kind))
        return Native::accent;
    if (std::holds_alternative<InputDeviceSource>(kind))
        return RoutingCanvasTint::input;
    // Whatever is neither an app nor an input device lands here, including an alternative added to
    // SourceKind later.
    return RoutingCanvasTint::systemMix;
}

bool isMuted(float gain)
{
    // Written as a negated "greater than" so that a gain exactly at kMutedGain and a NaN both
    // count as muted; `gain <= kMutedGain` would call NaN audible.
    return !(gain > MixChannel::kMutedGain);
}

double sourceDelayMs(const MixChannel& channel, const std::vector<MixDestination>& destinations,
    const std::function<double(const QString&)>& latencyMs)
{
    // Starting at 0 gives an unrouted source 0 and also floors the result there. Routed to mixes
    // of 3 and 12 ms, a source shows 12, not their sum.
    double largest = 0;
    for (const auto& destination : destinations)
        if (channel.destinationIDs.contains(destination.id))
            largest = std::max(largest, latencyMs(destination.id));
    return largest;
}

// Names follow the order of `destinations`, not of the channel's own ids, and an id with no mix
// behind it adds nothing.
QStringList routedNames(const MixChannel& channel, const std::vector<MixDestination>& destinations)
{
    QStringList names;
    for (const auto& destination : destinations)
        if (channel.destinationIDs.contains(destination.id))
            names.append(destination.name);
    return names;
}

Rows sourceDetails(const MixChannel& channel, const QStringList& mixNames, double delayMs)
{
    return { { QStringLiteral("Kind"), kindText(channel.kind) },
        { QStringLiteral("Mixes"),
            mixNames.isEmpty() ? QStringLiteral("Not routed") : mixNames.join(QStringLiteral(", ")) },
        { QStringLiteral("Delay to speakers"), FigureText::milliseconds(delayMs) } };
}

Rows pendingAppRows(const AudioProcessInfo& process)
{
    return { { QStringLiteral("Process ID"), QString::number(process.pid) },
        { QStringLiteral("Bundle"), process.bundleID.value_or(QStringLiteral("\u2014")) },
        { QStringLiteral("Status"),
            process.isRunningOutput ? QStringLiteral("Playing audio") : QStringLiteral("Silent") } };
}

QString pendingAppSubtitle(const AudioProcessInfo& process)
{
    return QStringLiteral("App \u00B7 pid ") + QString::number(process.pid);
}

Rows pendingInputRows(const AudioDeviceInfo& device, const QString& sampleRate)
{
    return { { QStringLiteral("Channels"), device.channelSummary() },
        { QStringLiteral("Transport"), device.transport.displayName() },
        { QStringLiteral("Sample rate"), sampleRate } };
}

QString pendingInputSubtitle(const AudioDeviceInfo& device)
{
    return QStringLiteral("Input \u00B7 ") + device.transport.displayName();
}

QStringList feederNames(const QString& destinationID, const std::vector<MixChannel>& channels)
{
    QStringList names;
    for (const auto& channel : channels)
        if (channel.destinationIDs.contains(destinationID))
            names.append(channel.name);
    return names;
}

// Reads like "Main mix · 1 source" or "Send · 0 sources".
QString mixSubtitle(const MixDestination& destination, int feeders)
{
    return mixRole(destination) + QStringLiteral(" \u00B7 ")
        + counted(feeders, QStringLiteral("source"), QStringLiteral("sources"));
}

QString mixSymbol(const MixDestination& destination)
{
    return destination.isMain ? QStringLiteral("speaker.wave.2") : QStringLiteral("arrow.up.right");
}

QColor mixTint(const MixDestination& destination)
{
    return destination.isMain ? Native::accent : RoutingCanvasTint::systemMix;
}

QString mixRole(const MixDestination& destination)
{
    return destination.isMain ? QStringLiteral("Main mix") : QStringLiteral("Send");
}

Rows mixDetails(const QStringList& feeders, double latencyMs, int outputCount)
{
    return { { QStringLiteral("Sources"),
                 feeders.isEmpty() ? QStringLiteral("None yet") : feeders.join(QStringLiteral(", ")) },
        { QStringLiteral("Plug-in delay"), FigureText::milliseconds(latencyMs) },
        { QStringLiteral("Outputs"),
            outputCount == 0 ? QStringLiteral("None") : QString::number(outputCount) } };
}

std::optional<QString> pluginTrailing(double latencyMs)
{
    // Zero, a negative figure or NaN leaves the trailing text out, whereas the "Plug-in delay" row
    // in `mixDetails` is there at any value.
    if (latencyMs > 0)
        return FigureText::milliseconds(latencyMs);
    return std::nullopt;
}

// The first slot has no "Move Up" and the last no "Move Down", so a lone slot gets an empty list.
QList<SlotMove> slotMoves(int index, int count)
{
    QList<SlotMove> moves;
    if (index >= 1)
        moves.append({ QStringLiteral("Move Up"), index, index - 1 });
    // The target is a gap in the list as it stands. In A, B, C, moving A down gives from 0 to 2,
    // the gap before C, so A lands after B. A target of index + 1 would be the gap A already
    // borders and change nothing.
    if (index < count - 1)
        moves.append({ QStringLiteral("Move Down"), index, index + 2 });
    return moves;
}

QString outputRowSubtitle(const AudioDeviceInfo& device)
{
    return device.transport.displayName() + QStringLiteral(" \u00B7 ") + device.channelSummary();
}

QString deviceSubtitle(const AudioDeviceInfo& device)
{
    return QStringLiteral("Output \u00B7 ") + outputRowSubtitle(device);
}

QStringList carrying(const QString& uid, const std::vector<MixDestination>& destinations)
{
    QStringList names;
    for (const auto& destination : destinations)
        if (destination.outputUIDs.contains(uid))
            names.append(destination.name);
    return names;
}

// The parameter `carrying` hides the function of that name in this body; callers pass the
// function's result.
Rows deviceDetails(const AudioDeviceInfo& device, const QString& sampleRate, const QStringList& carrying)
{
    return { { QStringLiteral("Sample rate"), sampleRate },
        { QStringLiteral("Transport"), device.transport.displayName() },
        { QStringLiteral("Channels"), device.channelSummary() },
        { QStringLiteral("Carrying"),
            carrying.isEmpty() ? QStringLiteral("Nothing") : carrying.join(QStringLiteral(", ")) },
        { QStringLiteral("UID"), device.uid } };
}

QStringList outputToggle(const std::optional<MixDestination>& destination, const QString& uid)
{
    // A destination that is not there counts as having no outputs, so flipping a device then
    // yields a list with that device switched on.
    const QStringList current = destination ? destination->outputUIDs : QStringList();
    return toggledOutputs(current, uid, !current.contains(uid));
}

} // namespace olbrix::RoutingCanvasInspectorRules
