/*
 * Turns the sidebar selection into the values the focus banner draws. An application, an input
 * device and an output are tried in that order, and each is looked up in the lists passed in. An
 * item that is no longer listed gives a notice without any trailing control. For a source that is
 * found, the mix channels then decide between offering to add it and pointing at its strip.
 */
#include "ui/strips/TivaneStripsBannerContent.h"

#include "ui/palettes/Tivane.h"

namespace olbrix {

namespace {

const QString kUnplugged = QStringLiteral("unplugged since the rail last drew");

QString transportLine(const AudioDeviceInfo& device)
{
    return device.transport.displayName() + QStringLiteral(" \u00B7 ") + device.channelSummary();
}

// Leaves `trailing` at its default `none`, so a missing item offers no action, and leaves the id
// and device fields empty.
TivaneStripsBannerContent gone(const QString& mark, const QString& name, const QString& sub)
{
    TivaneStripsBannerContent content;
    content.mark = mark;
    content.tint = Tivane::bad;
    content.name = name;
    content.sub = sub;
    return content;
}

// Starts from `addToMix` and changes to `showStrip` at the first channel of an equal kind. If two
// channels held the same source, the earlier one's id would be kept.
void offerSource(
    TivaneStripsBannerContent& content, const SourceKind& kind, const std::vector<MixChannel>& channels)
{
    content.kind = kind;
    content.trailing = TivaneStripsBannerContent::Trailing::addToMix;
    for (const auto& channel : channels) {
        if (channel.kind == kind) {
            content.trailing = TivaneStripsBannerContent::Trailing::showStrip;
            content.channelID = channel.id;
            return;
        }
    }
}

} // namespace

std::optional<TivaneStripsBannerContent> tivaneStripsBanner(const ChannelSelection& selection,
    const QList<AudioProcessInfo>& processes, const QList<AudioDeviceInfo>& devices,
    const std::vector<MixChannel>& channels,
    const std::function<QString(const AudioProcessInfo&)>& displayName)
{
    if (const auto* app = selection.sourceAs<AppSource>()) {
        for (const auto& process : processes) {
            // Matched by `processObjectID`; the pid appears only in the text.
            if (process.id != app->processObjectID)
                continue;
            TivaneStripsBannerContent content;
            content.mark = QStringLiteral("APP");
            content.tint = Tivane::accent;
            content.name = displayName(process);
            content.sub = QStringLiteral("app \u00B7 pid ") + QString::number(process.pid);
            offerSource(content, AppSource { process.id }, channels);
            return content;
        }
        return gone(QStringLiteral("APP"), QStringLiteral("App closed"),
            QStringLiteral("it stopped reporting to the audio server"));
    }
    if (const auto* input = selection.sourceAs<InputDeviceSource>()) {
        const AudioDeviceInfo* device = deviceWithID(devices, input->deviceID);
        if (!device)
            return gone(QStringLiteral("HW"), QStringLiteral("Device disconnected"), kUnplugged);
        TivaneStripsBannerContent content;
        content.mark = QStringLiteral("HW");
        content.tint = Tivane::accent;
        content.name = device->name;
        content.sub = transportLine(*device);
        offerSource(content, InputDeviceSource { device->id }, channels);
        return content;
    }
    if (const auto* output = selection.output()) {
        const AudioDeviceInfo* device = deviceWithID(devices, output->deviceID);
        if (!device)
            return gone(QStringLiteral("OUT"), QStringLiteral("Device disconnected"), kUnplugged);
        TivaneStripsBannerContent content;
        // A listed output wears the same tint as a missing item, so the name and the toggles are
        // what tell the two apart.
        content.mark = QStringLiteral("OUT");
        content.tint = Tivane::bad;
        content.name = device->name;
        content.sub = transportLine(*device);
        content.trailing = TivaneStripsBannerContent::Trailing::outputToggles;
        content.deviceUID = device->uid;
        content.deviceName = device->name;
        return content;
    }
    // Neither an application, an input device nor an output is selected.
    return std::nullopt;
}

} // namespace olbrix
