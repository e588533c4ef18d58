/*
 * Shows one destination of the mix, the main one or a send, and edits its name, outputs and
 * existence. The panel holds the destination's id and looks the rest up in the models: sync fills
 * the widgets from them, and the inspector calls it after each render. The handlers write to the
 * outputs model and leave the widgets to the next sync. Since the destination can vanish between
 * the two, both sync and the output toggle look it up again and stop when it is gone.
 */
#include "ui/canvas/panels/TivaneCanvasBusPanel.h"

#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixShownParts.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/FigureText.h"
#include "app/view/MixFigures.h"
#include "app/view/ViewModel.h"
#include "audio/MultiOutputDevice.h"
#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasPatchRow.h"
#include "ui/canvas/blocks/TivaneCanvasRows.h"
#include "ui/canvas/blocks/TivaneCanvasSectionLabel.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/canvas/panels/TivaneCanvasPanelParts.h"
#include "ui/canvas/panels/TivaneCanvasPanelText.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/FocusSafety.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace olbrix {

namespace {

// The arguments fill the markers in order: background, border, text.
QString fieldStyle()
{
    return QStringLiteral(
        "QLineEdit { background: %1; border: 1px solid %2; border-radius: 7px; padding: 8px 10px; "
        "color: %3; }")
        .arg(TivaneCanvasPalette::tile.name(), Tivane::line.name(), Tivane::text.name());
}

// The model's figure is in milliseconds: 12 gives 0.012 here, and sync multiplies by 1000 again
// for the text.
double latencySeconds(const MixFiguresModel& figures, const QString& destID)
{
    return MixFigures::latencyMs(figures, destID) / 1000.0;
}

} // namespace

TivaneCanvasBusPanel::TivaneCanvasBusPanel(
    const TivaneCanvasPanelContext& context, QString destID, QWidget* parent)
    : TivaneCanvasPanel(context, parent)
    , m_destID(std::move(destID))
    , m_nameSection(new QWidget)
    , m_name(new QLineEdit)
    , m_default(new TivaneCanvasWideButton(QStringLiteral("Use system default output"), Tivane::accent, true))
    , m_summary(TivaneCanvasPanelParts::text(10.5, Tivane::dim))
    , m_facts(new TivaneCanvasRows)
    , m_wide(new TivaneCanvasWideButton(QString(), TivaneCanvasPalette::label, false))
{
    auto* name = new QVBoxLayout(m_nameSection);
    name->setContentsMargins(0, 0, 0, 0);
    name->setSpacing(8);
    name->addWidget(new TivaneCanvasSectionLabel(QStringLiteral("NAME"), std::nullopt, Tivane::dim));
    m_name->setPlaceholderText(QStringLiteral("Send"));
    m_name->setFrame(false);
    m_name->setFont(TivaneCanvasFont::system(12));
    m_name->setStyleSheet(fieldStyle());
    name->addWidget(m_name);
    // Label and field share one widget, so sync can hide both at once for the main destination,
    // which is not renamed here.
    body()->addWidget(m_nameSection);
    // Every keystroke renames; only the user's edits come here, never a sync's.
    connect(m_name, &QLineEdit::textEdited, this,
        [this](const QString& text) { outputs().renameSend(m_destID, text); });

    QVBoxLayout* outputSection = TivaneCanvasPanelParts::section(*body(), 8);
    outputSection->addWidget(
        new TivaneCanvasSectionLabel(QStringLiteral("OUTPUTS"), std::nullopt, Tivane::dim));
    outputSection->addWidget(m_default);
    connect(m_default, &QAbstractButton::clicked, this, &TivaneCanvasBusPanel::useDefaultOutput);
    // The device rows get a column of their own, so rows that come and go stay between the default
    // button and the summary.
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    outputSection->addLayout(rows);
    m_outputs.setLayout(rows);
    outputSection->addWidget(m_summary);

    body()->addWidget(m_facts);
    body()->addWidget(m_wide);
    // Main's "Add Send", a send's "Remove send": guarded for the send's sake.
    FocusSafety::guardDestructive(m_wide);
    // One button serves both kinds, so the flag is read at the click, as the last sync left it,
    // and not when the connection is made.
    connect(m_wide, &QAbstractButton::clicked, this, [this] {
        if (m_isMain) {
            outputs().addSend();
            return;
        }
        // A copy, so the removal works with an id that does not depend on this panel's member. The
        // send goes first and the selection is cleared after it, as its node no longer stands for
        // anything.
        const QString id = m_destID;
        const TivaneCanvasPanelContext& canvas = this->canvas();
        canvas.mix.outputs.removeSend(id);
        canvas.select(std::nullopt);
    });
    body()->addWidget(new TivaneCanvasNote(
        QStringLiteral(
            "A bus is a route, not a copy: everything feeding it is summed once, then passed downstream "
            "through this destination's own chain and its own outputs."),
        TivaneCanvasPalette::routing));
}

QLineEdit* TivaneCanvasBusPanel::nameField() const
{
    // Asks whether sync hid the section, not whether it is on screen: isHidden stays false for a
    // shown section in a window that is not visible yet.
    return m_nameSection->isHidden() ? nullptr : m_name;
}

TivaneCanvasWideButton* TivaneCanvasBusPanel::defaultOutputButton() const
{
    return m_default->isHidden() ? nullptr : m_default;
}

TivaneCanvasPatchRow* TivaneCanvasBusPanel::outputRow(std::uint32_t deviceID) const
{
    // The key has to be written just as sync writes it: the device id in decimal.
    return m_outputs.row(QString::number(deviceID));
}

void TivaneCanvasBusPanel::sync(const TivaneCanvasPanelChoice&)
{
    // The id can outlive its destination. In that case the message is set and the widgets below
    // are left as they were.
    const std::optional<MixDestination> destination = outputs().destination(m_destID);
    if (!destination) {
        setGone(QStringLiteral("That destination is gone."));
        return;
    }
    // An empty text takes back the message of an earlier sync.
    setGone(QString());
    m_isMain = destination->isMain;
    m_nameSection->setVisible(!m_isMain);
    // A focused field is the user's: re-setting it would move the cursor under their hands.
    if (!m_isMain && !m_name->hasFocus() && m_name->text() != destination->name) {
        // setText does not emit textEdited, so no rename follows from it; the blocker holds back
        // the field's other signals as well.
        const QSignalBlocker blocker(m_name);
        m_name->setText(destination->name);
    }

    // Offered only while no output is chosen. Once a click has set one, the next sync hides it.
    m_default->setVisible(destination->outputUIDs.isEmpty());
    const QList<AudioDeviceInfo> devices = canvas().model.outputDevices();
    // One key per device in the same order, because the fill step below uses a row's index to find
    // its device.
    QStringList keys;
    for (const AudioDeviceInfo& device : devices)
        keys.append(QString::number(device.id));
    m_outputs.sync(
        keys,
        [this](const QString& key) {
            // A new row is made blank; the fill step gives it its name, transport and tick. The
            // click captures the id by value, since the row lives on after this sync and its
            // device list.
            auto* row = new TivaneCanvasPatchRow(QString(), QString(), false, TivaneCanvasPalette::output);
            const auto deviceID = key.toUInt();
            connect(row, &QAbstractButton::clicked, this, [this, deviceID] { toggleOutput(deviceID); });
            return row;
        },
        [&](TivaneCanvasPatchRow* row, qsizetype index) {
            // Filled anew on each sync, so a renamed device or a changed choice shows on a row
            // that was kept.
            const AudioDeviceInfo& device = devices[index];
            row->set(device.name, device.transport.displayName(),
                destination->outputUIDs.contains(device.uid), TivaneCanvasPalette::output);
        });
    const QString summary = outputs().outputSummary(m_destID);
    if (m_summary->text() != summary)
        m_summary->setText(summary);

    // A channel counts once if this destination is among its own: channels going to A, to A and B,
    // and to B give 2 for A.
    const auto sourcesIn = std::count_if(sources().channels().begin(), sources().channels().end(),
        [&](const MixChannel& channel) { return channel.destinationIDs.contains(m_destID); });
    m_facts->setRows({
        { QStringLiteral("Sources in"), QString::number(sourcesIn), kKeyGrey },
        { QStringLiteral("Inserts"), QString::number(destination->chain.slotList().size()), kKeyGrey },
        { QStringLiteral("At this output"),
            FigureText::milliseconds(latencySeconds(figures(), m_destID) * 1000.0), Tivane::accent },
    });
    // The words follow the same flag the click reads, so the button does what it says.
    if (m_isMain)
        m_wide->set(QStringLiteral("Add a send"), TivaneCanvasPalette::label, false);
    else
        m_wide->set(QStringLiteral("Delete this send"), TivaneCanvasPalette::output, false);
}

void TivaneCanvasBusPanel::useDefaultOutput()
{
    // Without a default device there is nothing to choose, and the outputs stay as they are.
    const std::optional<QString> uid = MultiOutputDevice::defaultOutputUID();
    if (!uid)
        return;
    // Passes the UID of the device that is the default at the click, as the destination's whole
    // list.
    outputs().setOutputs(QStringList { *uid }, m_destID);
}

void TivaneCanvasBusPanel::toggleOutput(std::uint32_t deviceID)
{
    // Read again at the click, so the toggle starts from the current outputs and not from those of
    // the last sync.
    const auto destination = outputs().destination(m_destID);
    if (!destination)
        return;
    // A row knows its device by id while a destination lists UIDs, so the id is looked up among
    // the present devices. One unplugged since the last sync matches nothing, and the click has no
    // effect.
    for (const AudioDeviceInfo& device : canvas().model.outputDevices())
        if (device.id == deviceID) {
            outputs().setOutputs(
                TivaneCanvasPanelText::toggled(destination->outputUIDs, device.uid), m_destID);
            return;
        }
}

} // namespace olbrix
