/*
 * Turns the canvas's selection into either a titled item with one action or a single note. sync
 * looks the selected id up in the model's current lists: a hit fills the found block, a miss or
 * any other selection fills the note, and just one of the two is left shown. A click on the button
 * goes to perform, which looks the selection up again and writes to the sources or outputs model.
 * Both functions test the same cases in the same order; they must stay matched, since one sets the
 * button's text and the other its effect.
 */
#include "ui/canvas/panels/TivaneCanvasOffGraphPanel.h"

#include "app/chain/MixDestination.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/canvas/panels/TivaneCanvasPanelParts.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace olbrix {

namespace {

// Returns a copy, so the result does not depend on the searched list staying alive. Empty when no
// listed process has the id.
std::optional<AudioProcessInfo> findProcess(ViewModel& model, std::uint32_t id)
{
    for (const AudioProcessInfo& process : model.processes())
        if (process.id == id)
            return process;
    return std::nullopt;
}

std::optional<AudioDeviceInfo> findDevice(ViewModel& model, std::uint32_t id)
{
    // deviceWithID hands back a pointer, so the list is held in a local until the device has been
    // copied into the result.
    const QList<AudioDeviceInfo> devices = model.devices();
    if (const AudioDeviceInfo* device = deviceWithID(devices, id))
        return *device;
    return std::nullopt;
}

QString deviceDetail(const QString& role, const AudioDeviceInfo& device)
{
    return role + QStringLiteral(" \u00B7 ") + device.transport.displayName() + QStringLiteral(" \u00B7 ")
        + device.channelSummary();
}

} // namespace

TivaneCanvasOffGraphPanel::TivaneCanvasOffGraphPanel(const TivaneCanvasPanelContext& context, QWidget* parent)
    : TivaneCanvasPanel(context, parent)
    , m_found(new QWidget)
    , m_title(new QLabel)
    , m_detail(new QLabel)
    , m_action(new TivaneCanvasWideButton(QString(), Tivane::accent, true))
    , m_alone(new TivaneCanvasNote(QString(), Tivane::accent))
{
    // Title, detail, button and explanation share one container, so sync shows or hides them with
    // a single call.
    auto* found = new QVBoxLayout(m_found);
    found->setContentsMargins(0, 0, 0, 0);
    found->setSpacing(14);
    QVBoxLayout* names = TivaneCanvasPanelParts::section(*found, 3);
    // A QLabel guesses at rich text by default; with plain text a name that looks like markup is
    // shown as written.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TivaneCanvasFont::system(13, QFont::DemiBold));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(TivaneCanvasFont::mono(10));
    TivaneCanvasPanelParts::setColour(*m_detail, Tivane::dim);
    names->addWidget(m_title);
    names->addWidget(m_detail);
    found->addWidget(m_action);
    found->addWidget(new TivaneCanvasNote(
        QStringLiteral(
            "It has no node on the canvas until it is patched in. Once it is, drag from its port to send it "
            "anywhere \u2014 including a loopback device that feeds straight into your recording "
            "application."),
        Tivane::accent));
    body()->addWidget(m_found);
    body()->addWidget(m_alone);
    connect(m_action, &QAbstractButton::clicked, this, &TivaneCanvasOffGraphPanel::perform);
}

QLabel* TivaneCanvasOffGraphPanel::title() const
{
    // Asks the container rather than the label, because sync hides the container and the label's
    // own hidden flag stays unchanged.
    return m_found->isHidden() ? nullptr : m_title;
}

TivaneCanvasWideButton* TivaneCanvasOffGraphPanel::actionButton() const
{
    return m_found->isHidden() ? nullptr : m_action;
}

TivaneCanvasNote* TivaneCanvasOffGraphPanel::aloneNote() const
{
    return m_alone->isHidden() ? nullptr : m_alone;
}

void TivaneCanvasOffGraphPanel::sync(const TivaneCanvasPanelChoice&)
{
    ViewModel& model = canvas().model;
    // Made on first use, like every panel's mix.
    sources();
    const ChannelSelection& selection = canvas().selection;
    // The title doubles as the sign of a hit: the branches that find something set it and leave
    // the note empty, and the others do the reverse.
    std::optional<QString> title;
    QString detail;
    QString action;
    QString alone;
    // This tint serves the notes about a closed app or a lost device; the hint at the end replaces
    // it with the accent.
    QColor aloneTint = TivaneCanvasPalette::output;
    if (const auto* app = selection.sourceAs<AppSource>()) {
        if (const auto process = findProcess(model, app->processObjectID)) {
            title = model.displayName(*process);
            detail = QStringLiteral("App \u00B7 pid ") + QString::number(process->pid);
            action = QStringLiteral("Add to the mix");
        } else {
            alone = QStringLiteral("That app closed.");
        }
    } else if (const auto* input = selection.sourceAs<InputDeviceSource>()) {
        if (const auto device = findDevice(model, input->deviceID)) {
            title = device->name;
            detail = deviceDetail(QStringLiteral("Input"), *device);
            action = QStringLiteral("Add to the mix");
        } else {
            alone = QStringLiteral("That device disconnected.");
        }
    } else if (const auto* output = selection.output()) {
        if (const auto device = findDevice(model, output->deviceID)) {
            title = device->name;
            detail = deviceDetail(QStringLiteral("Output"), *device);
            action = QStringLiteral("Send Main here");
        } else {
            alone = QStringLiteral("That device disconnected.");
        }
    } else {
        alone = QStringLiteral(
            "Click any node to edit it, or drag from a node's right-hand port onto another to "
            "patch them together.");
        aloneTint = Tivane::accent;
    }
    m_found->setVisible(title.has_value());
    if (title) {
        if (m_title->text() != *title)
            m_title->setText(*title);
        if (m_detail->text() != detail)
            m_detail->setText(detail);
        // The old texts stay in the widgets after a miss, but they sit in the hidden container and
        // are replaced before the next hit is painted.
        m_action->set(action, Tivane::accent, true);
    }
    m_alone->setVisible(!alone.isEmpty());
    if (!alone.isEmpty())
        m_alone->set(alone, aloneTint);
}

// What the selection is at the click: the panel may not have synced since it changed.
void TivaneCanvasOffGraphPanel::perform()
{
    ViewModel& model = canvas().model;
    const ChannelSelection& selection = canvas().selection;
    if (const auto* app = selection.sourceAs<AppSource>()) {
        // A process that has gone since the last sync is not added. Nothing is reported here; the
        // next sync puts up the note.
        if (const auto process = findProcess(model, app->processObjectID))
            sources().addChannel(*app, model.displayName(*process));
    } else if (const auto* input = selection.sourceAs<InputDeviceSource>()) {
        if (const auto device = findDevice(model, input->deviceID))
            sources().addChannel(*input, device->name);
    } else if (const auto* output = selection.output()) {
        // The selection holds a device id while Main's list holds UIDs, so the device is needed to
        // get from one to the other.
        const auto device = findDevice(model, output->deviceID);
        const auto main = outputs().destination(MixDestination::mainID);
        // Nothing is written when the device is gone, when there is no Main, or when Main already
        // plays to it. The last test keeps a second click from listing the UID twice.
        if (!device || !main || main->outputUIDs.contains(device->uid))
            return;
        // setOutputs is given the whole list, so the new UID is appended to the present ones and
        // their order is kept: [A, B] with C selected becomes [A, B, C].
        outputs().setOutputs(main->outputUIDs + QStringList { device->uid }, MixDestination::mainID);
    }
}

} // namespace olbrix
