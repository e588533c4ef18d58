/*
 * Flattens the system mix, the applications and the input devices into one ordered list of menu
 * entries, as plain data with no widget involved.
 */
#include "ui/strips/TivaneStripsAddItems.h"

#include <QStringList>

namespace olbrix {

std::vector<TivaneStripsAddItem> tivaneStripsAddItems(
    const QList<AudioProcessInfo>& apps, const QStringList& appTitles, const QList<AudioDeviceInfo>& inputs)
{
    using Kind = TivaneStripsAddItem::Kind;
    std::vector<TivaneStripsAddItem> items;
    items.push_back({ Kind::systemMix, QStringLiteral("System Mix"), 0 });
    items.push_back({ Kind::divider, {}, 0 });
    // value(i) gives an empty title where `appTitles` is shorter than `apps`; indexing would read
    // out of range.
    for (qsizetype i = 0; i < apps.size(); ++i)
        items.push_back({ Kind::app, appTitles.value(i), apps[i].id });
    items.push_back({ Kind::divider, {}, 0 });
    for (const auto& device : inputs)
        items.push_back({ Kind::input, device.name, device.id });
    items.push_back({ Kind::divider, {}, 0 });
    items.push_back({ Kind::addSend, QStringLiteral("Add Send"), 0 });
    return items;
}

} // namespace olbrix
