/*
 * Lists the output devices with one switch each for a destination, above a line that sums up its
 * outputs. sync() matches rows to devices by device id and sets the switches from the
 * destination's UIDs. A click goes through flip(), which hands the model a new output list; the
 * switches follow the model again at the next sync().
 */
#include "ui/list/OutputPicker.h"

#include "app/chain/MixOutputsModel.h"
#include "app/view/PresenceText.h"
#include "app/view/ViewModel.h"
#include "core/OutputSelection.h"
#include "ui/widgets/FormSection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

namespace olbrix {

namespace {

// An unknown destination counts as one with no outputs, which leaves each switch off.
QStringList outputsOf(const MixOutputsModel& outputs, const QString& destinationID)
{
    const auto destination = outputs.destination(destinationID);
    return destination ? destination->outputUIDs : QStringList();
}

} // namespace

OutputPicker::OutputPicker(ViewModel& model, MixOutputsModel& outputs, QString destinationID, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_outputs(outputs)
    , m_destinationID(std::move(destinationID))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* switches = new QWidget(this);
    m_switches = new QVBoxLayout(switches);
    m_switches->setContentsMargins(0, 0, 0, 0);
    m_switches->setSpacing(8);
    column->addWidget(switches);
    m_summary = secondaryLabel(QString(), this);
    column->addWidget(m_summary);
    sync();
}

// Devices that stay keep their row. Matched rows move from m_rows to `kept`, so those left in
// m_rows belong to devices no longer listed.
void OutputPicker::sync()
{
    const QStringList current = outputsOf(m_outputs, m_destinationID);

    std::map<std::uint32_t, QWidget*> kept;
    int position = 0;
    for (const auto& device : m_model.outputDevices()) {
        QWidget* row = nullptr;
        if (auto it = m_rows.find(device.id); it != m_rows.end()) {
            row = it->second;
            m_rows.erase(it);
        } else {
            row = new QWidget(this);
            row->setObjectName(QStringLiteral("output:%1").arg(device.id));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            auto* name = new QLabel(row);
            name->setObjectName(QStringLiteral("name"));
            auto* transport = captionLabel(QString(), row);
            transport->setObjectName(QStringLiteral("transport"));
            texts->addWidget(name);
            texts->addWidget(transport);
            line->addLayout(texts, 1);
            auto* toggle = new QCheckBox(row);
            line->addWidget(toggle);
            // The UID is read when flipped: the row stays while its device's record changes.
            connect(toggle, &QCheckBox::clicked, this,
                [this, toggle](bool on) { flip(toggle->property("uid").toString(), on); });
        }
        // True for a new row, whose index is -1, and for one whose device changed place. Rows
        // ahead of `position` are already settled, so inserting here doesn't disturb them.
        if (m_switches->indexOf(row) != position) {
            m_switches->removeWidget(row);
            m_switches->insertWidget(position, row);
            row->show();
        }
        // The row is a plain widget, so its labels are found by the object names given at
        // creation; renaming one there would make this lookup null.
        row->findChild<QLabel*>(QStringLiteral("name"))->setText(device.name);
        row->findChild<QLabel*>(QStringLiteral("transport"))->setText(device.transport.displayName());
        auto* toggle = row->findChild<QCheckBox*>();
        // Device id keys the row while the UID identifies the output to the model, so the UID is
        // refreshed on each sync for the click handler to read.
        toggle->setProperty("uid", device.uid);
        {
            const QSignalBlocker blocker(toggle);
            toggle->setChecked(current.contains(device.uid));
        }
        kept.emplace(device.id, row);
        ++position;
    }
    for (auto& [id, gone] : m_rows) {
        m_switches->removeWidget(gone);
        gone->hide();
        // Deferred deletion, so a row can go even while a signal from its own switch is being
        // handled.
        gone->deleteLater();
    }
    m_rows = std::move(kept);

    m_summary->setText(PresenceText::hasLostOutputs(m_outputs, m_destinationID)
            ? PresenceText::lostOutputs
            : m_outputs.outputSummary(m_destinationID));
    // Counts the UIDs held by the destination, including any whose device has no row: 0 or 1 shows
    // the speaker, 2 or more the group.
    m_summary->setProperty("symbol",
        current.size() < 2 ? QStringLiteral("speaker.wave.2") : QStringLiteral("rectangle.3.group"));
}

// Null when the device has no row; the pointer is good until a sync() drops that row.
QCheckBox* OutputPicker::outputSwitch(std::uint32_t deviceID) const
{
    auto it = m_rows.find(deviceID);
    return it == m_rows.end() ? nullptr : it->second->findChild<QCheckBox*>();
}

// Starts from the destination's list at the time of the click, not from the switches, so outputs
// without a row are part of the input too.
void OutputPicker::flip(const QString& uid, bool on)
{
    m_outputs.setOutputs(toggledOutputs(outputsOf(m_outputs, m_destinationID), uid, on), m_destinationID);
}

} // namespace olbrix
