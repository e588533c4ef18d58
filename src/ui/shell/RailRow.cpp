#include "ui/shell/RailRow.h"

namespace olbrix {

namespace {

template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};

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

QString railKey(const ChannelSelection& selection)
{
    return std::visit(Overloaded {
                          [](ChannelSelection::SystemMix) { return QStringLiteral("sys"); },
                          [](ChannelSelection::App app) {
                              return QStringLiteral("app.") + QString::number(app.processObjectID);
                          },
                          [](ChannelSelection::Input input) {
                              return QStringLiteral("in.") + QString::number(input.deviceID);
                          },
                          [](ChannelSelection::Output output) {
                              return QStringLiteral("out.") + QString::number(output.deviceID);
                          },
                      },
        selection.value);
}

std::optional<ChannelSelection> selectionFromRailKey(const QString& key)
{
    if (key == QLatin1String("sys"))
        return ChannelSelection {};
    if (const auto id = idAfter(key, QStringLiteral("app.")))
        return ChannelSelection { ChannelSelection::App { *id } };
    if (const auto id = idAfter(key, QStringLiteral("in.")))
        return ChannelSelection { ChannelSelection::Input { *id } };
    if (const auto id = idAfter(key, QStringLiteral("out.")))
        return ChannelSelection { ChannelSelection::Output { *id } };
    return std::nullopt;
}

} // namespace olbrix
