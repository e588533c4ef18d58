/*
 * Translates a selection into a short text key and back. The two directions share their prefixes
 * only by convention, so a new kind of source needs a branch in both.
 */
#include "ui/shell/RailRow.h"

#include "core/Overloaded.h"

namespace olbrix {

namespace {

// Reads the number behind a prefix: "app.42" with "app." gives 42. Another prefix, an empty or
// non-numeric rest, or a number beyond 32 bits gives nullopt.
std::optional<std::uint32_t> idAfter(const QString& key, const QString& prefix)
{
    if (!key.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const uint id = key.mid(prefix.size()).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return std::uint32_t(id);
}

} // namespace

// The output is tested first because source() is dereferenced unchecked below: a selection without
// an output must have a source.
QString railKey(const ChannelSelection& selection)
{
    if (const auto* output = selection.output())
        return QStringLiteral("out.") + QString::number(output->deviceID);
    return std::visit(
        Overloaded {
            [](SystemMixSource) { return QStringLiteral("sys"); },
            [](AppSource app) { return QStringLiteral("app.") + QString::number(app.processObjectID); },
            [](InputDeviceSource input) { return QStringLiteral("in.") + QString::number(input.deviceID); },
        },
        *selection.source());
}

std::optional<ChannelSelection> selectionFromRailKey(const QString& key)
{
    // Compared as a whole, so "sys.1" matches no branch and ends as nullopt.
    if (key == QLatin1String("sys"))
        return ChannelSelection {};
    if (const auto id = idAfter(key, QStringLiteral("app.")))
        return ChannelSelection { AppSource { *id } };
    if (const auto id = idAfter(key, QStringLiteral("in.")))
        return ChannelSelection { InputDeviceSource { *id } };
    if (const auto id = idAfter(key, QStringLiteral("out.")))
        return ChannelSelection { ChannelSelection::Output { *id } };
    return std::nullopt;
}

} // namespace olbrix
