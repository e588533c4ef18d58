/*
 * Turns a drag between two nodes into the change it asks for. actionFor tries the pair both ways
 * through oneWay, which wants the mix second and a source or output first, so a drag can start at
 * either end.
 */
#include "ui/canvas/board/TivaneCanvasPatching.h"

namespace olbrix::TivaneCanvasPatching {

namespace {

std::optional<Action> oneWay(const TivaneCanvasNode& a, const TivaneCanvasNode& b)
{
    const auto mix = b.kind.destinationID();
    if (!mix)
        return std::nullopt;
    if (const auto* source = std::get_if<TivaneCanvasKind::Source>(&a.kind.value))
        return ToggleRoute { source->channelID, *mix };
    if (const auto* output = std::get_if<TivaneCanvasKind::Output>(&a.kind.value))
        return ToggleOutput { *mix, output->uid };
    return std::nullopt;
}

} // namespace

std::optional<Action> actionFor(const TivaneCanvasNode& dragged, const TivaneCanvasNode& target)
{
    if (auto action = oneWay(dragged, target))
        return action;
    return oneWay(target, dragged);
}

QStringList toggledOutput(QStringList outputs, const QString& uid)
{
    // The list `a, b, a` toggled with `a` gives `b, a`.
    const auto at = outputs.indexOf(uid);
    if (at >= 0)
        outputs.removeAt(at);
    else
        outputs.append(uid);
    return outputs;
}

} // namespace olbrix::TivaneCanvasPatching
