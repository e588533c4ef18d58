/*
 * Decides whether the hint appears from two tests, a phone among the input sources and no phone
 * within reach of the outputs, and places it under the lowest cards of a computed layout. The
 * decision and the position share no state.
 */
#include "ui/routing/RoutingCanvasHintRule.h"

#include <algorithm>
#include <variant>

namespace olbrix::RoutingCanvasHintRule {

namespace {

// How phones name themselves when they lend their microphone or take audio.
bool isPhoneName(const QString& name)
{
    return name.contains(QStringLiteral("iphone"), Qt::CaseInsensitive);
}

bool isPhoneInput(const AudioDeviceInfo& device)
{
    return device.transport.kind() == AudioTransport::Kind::continuityCapture || isPhoneName(device.name);
}

// Wider than isPhoneInput(): an AirPlay output counts whatever its name.
bool reachesPhone(const AudioDeviceInfo& device)
{
    const auto kind = device.transport.kind();
    return kind == AudioTransport::Kind::airPlay || kind == AudioTransport::Kind::continuityCapture
        || isPhoneName(device.name);
}

// Starts at 0, which is also the answer for no rects; hintRect() calls it only for a row that has
// cards.
double lowestBottom(const QHash<QString, QRectF>& rects)
{
    double bottom = 0;
    for (const QRectF& rect : rects)
        bottom = std::max(bottom, rect.bottom());
    return bottom;
}

} // namespace

bool showsHint(const std::vector<MixChannel>& channels, const QList<AudioDeviceInfo>& inventory,
    const QList<AudioDeviceInfo>& outputDevices)
{
    const bool phoneInput = std::any_of(channels.begin(), channels.end(), [&](const MixChannel& channel) {
        const auto* input = std::get_if<InputDeviceSource>(&channel.kind);
        if (!input)
            return false;
        const auto device = std::find_if(inventory.begin(), inventory.end(),
            [&](const AudioDeviceInfo& d) { return d.id == input->deviceID; });
        // A source whose device is not in the inventory does not count.
        return device != inventory.end() && isPhoneInput(*device);
    });
    // none_of is true for an empty list, so a phone input with no outputs listed shows the hint.
    return phoneInput && std::none_of(outputDevices.begin(), outputDevices.end(), reachesPhone);
}

QRectF hintRect(const RoutingCanvasGeometry& geometry)
{
    // With neither devices nor mixes, a diagram 594 high puts the hint at y 622.
    const double top = !geometry.devices.isEmpty() ? lowestBottom(geometry.devices)
        : !geometry.mixes.isEmpty()                ? lowestBottom(geometry.mixes)
                                                   : geometry.size.height();
    return QRectF(QPointF(26, top + 28), kSize);
}

} // namespace olbrix::RoutingCanvasHintRule
