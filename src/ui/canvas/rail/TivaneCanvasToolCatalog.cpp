/*
 * Turns the state of the mix and the devices into the rail's groups, tools and choices. read takes
 * a snapshot of the models, and tivaneCanvasToolCatalog builds the groups from that snapshot
 * alone, one helper per group. What a click will do is decided here and stored as an action value;
 * nothing is carried out. Because that choice rests on the state at the time of reading, the
 * catalogue has to be built anew after the mix changes, or a row would still offer to add what is
 * already there.
 */
#include "ui/canvas/rail/TivaneCanvasToolCatalog.h"

#include "app/chain/MixChannel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <algorithm>

namespace olbrix {

namespace {

namespace Act = TivaneCanvasToolAction;

const QString kInMix = QStringLiteral("in mix \u00B7 click to remove");

bool contains(const std::vector<SourceKind>& kinds, const SourceKind& kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// An application or input device: on while a source of the mix, a click takes it out again.
TivaneCanvasChoice sourceChoice(const TivaneCanvasCatalogInput& input, const SourceKind& kind,
    const QString& name, const QString& offDetail, TivaneCanvasAction add)
{
    // One id serves as the row's key and as the channel that RemoveChannel names, so it has to
    // come from MixChannel::idFor.
    const QString id = MixChannel::idFor(kind);
    const bool on = contains(input.sourceKinds, kind);
    return { id, name, on ? kInMix : offDetail, on,
        on ? TivaneCanvasAction(Act::RemoveChannel { id }) : std::move(add) };
}

TivaneCanvasToolGroup inputs(const TivaneCanvasCatalogInput& input)
{
    const bool systemMix = contains(input.sourceKinds, SourceKind { SystemMixSource {} });
    // There is a single system mix, so the tool carries the action itself, flips it between adding
    // and removing, and leaves its choices empty.
    TivaneCanvasTool sys { QStringLiteral("sys"), QStringLiteral("SYS"), QStringLiteral("System Mix"),
        systemMix ? TivaneCanvasAction(Act::RemoveChannel { MixChannel::idFor(SystemMixSource {}) })
                  : TivaneCanvasAction(Act::AddChannel { SystemMixSource {}, QStringLiteral("System Mix") }),
        {} };

    // No action on the tool itself: its choices carry them, one per application.
    TivaneCanvasTool app { QStringLiteral("app"), QStringLiteral("AP"), QStringLiteral("App Source"),
        std::nullopt, {} };
    // Entries are not checked for repeats here. A process listed twice gives two choices with the
    // same id, of which TivaneCanvasChoiceList shows the first.
    for (const auto& entry : input.apps)
        app.choices.push_back(sourceChoice(input, AppSource { entry.process.id }, entry.name,
            QStringLiteral("pid ") + QString::number(entry.process.pid), Act::AddApp { entry.process.id }));

    TivaneCanvasTool hw { QStringLiteral("hw"), QStringLiteral("HW"), QStringLiteral("Hardware In"),
        std::nullopt, {} };
    for (const auto& device : input.inputDevices) {
        // Built once, so that the test for being in the mix and the AddChannel action use the same
        // kind.
        const SourceKind kind = InputDeviceSource { device.id };
        hw.choices.push_back(sourceChoice(
            input, kind, device.name, device.channelSummary(), Act::AddChannel { kind, device.name }));
    }

    return { QStringLiteral("INPUTS"), TivaneCanvasPalette::input,
        QStringLiteral("Everything the system can hand us: the whole system mix, one app, or a real input."),
        { std::move(sys), std::move(app), std::move(hw) } };
}

TivaneCanvasToolGroup routing()
{
    // Takes no input, since adding a send depends on neither the mix nor the focused destination.
    return { QStringLiteral("ROUTING"), TivaneCanvasPalette::routing,
        QStringLiteral("A send is another destination with its own chain and its own output."),
        { { QStringLiteral("send"), QStringLiteral("SND"), QStringLiteral("Send"), Act::AddSend {}, {} } } };
}

TivaneCanvasToolGroup inserts(const TivaneCanvasCatalogInput& input)
{
    // The focused destination's id is stored in the action, so a catalogue built before the focus
    // moved still points at the earlier destination.
    return { QStringLiteral("INSERTS"), TivaneCanvasPalette::insert,
        QStringLiteral("Unlimited inserts per destination. Serial order is signal order."),
        { { QStringLiteral("fx"), QStringLiteral("FX"), QStringLiteral("Plug-in Rack"),
            Act::RequestPlugin { input.focusDestID }, {} } } };
}

TivaneCanvasToolGroup outputs(const TivaneCanvasCatalogInput& input)
{
    TivaneCanvasTool out { QStringLiteral("out"), QStringLiteral("OUT"), QStringLiteral("Output Device"),
        std::nullopt, {} };
    for (const auto& device : input.outputDevices) {
        // Unlike a source, an output has the same toggle action in both states; this flag changes
        // just the detail text and the dot.
        const bool on = input.focusOutputs.contains(device.uid);
        // The prefix belongs to the row's id alone: a uid of "abc" gives the choice "out.abc",
        // while the action gets "abc".
        out.choices.push_back({ QStringLiteral("out.") + device.uid, device.name,
            on ? QStringLiteral("patched \u00B7 click to unpatch") : device.transport.displayName(), on,
            Act::ToggleOutput { device.uid, input.focusDestID } });
    }
    return { QStringLiteral("OUTPUTS"), TivaneCanvasPalette::output,
        QStringLiteral("Pick more than one and OLBRIX builds the aggregate for you."), { std::move(out) } };
}

} // namespace

TivaneCanvasCatalogInput TivaneCanvasCatalogInput::read(ViewModel& model, const MixSourcesModel& sources,
    const MixOutputsModel& outputs, const QString& focusDestID)
{
    TivaneCanvasCatalogInput input;
    for (const auto& channel : sources.channels())
        input.sourceKinds.push_back(channel.kind);
    input.focusDestID = focusDestID;
    // An unknown destination leaves focusOutputs empty, so the outputs all show as not patched.
    if (const auto destination = outputs.destination(focusDestID))
        input.focusOutputs = destination->outputUIDs;
    // The display name is resolved now and kept beside the process, so that building the catalogue
    // needs no model.
    for (const auto& process : model.railProcesses())
        input.apps.push_back({ process, model.displayName(process) });
    input.inputDevices = model.inputDevices();
    input.outputDevices = model.outputDevices();
    return input;
}

std::vector<TivaneCanvasToolGroup> tivaneCanvasToolCatalog(const TivaneCanvasCatalogInput& input)
{
    // The order here is the order of the groups in the result.
    return { inputs(input), routing(), inserts(input), outputs(input) };
}

} // namespace olbrix
