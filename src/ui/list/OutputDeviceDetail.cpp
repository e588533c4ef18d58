/*
 * Shows one output device's rate and UID, with a checkbox that adds it to or takes it from Main's
 * outputs. The widgets are built once; sync() replaces the stored device record and refreshes
 * them. A click goes to MixOutputsModel, and the checkbox is set from the model again on the next
 * sync().
 */
#include "ui/list/OutputDeviceDetail.h"

#include "app/chain/MixDestination.h"
#include "app/chain/MixOutputsModel.h"
#include "app/view/FigureText.h"
#include "core/OutputSelection.h"
#include "ui/widgets/FormSection.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace olbrix {

namespace {

// Gives an empty list when the model has no Main destination, so callers need no check of their
// own.
QStringList mainOutputs(const MixOutputsModel& outputs)
{
    const auto main = outputs.destination(MixDestination::mainID);
    return main ? main->outputUIDs : QStringList();
}

} // namespace

OutputDeviceDetail::OutputDeviceDetail(
    MixOutputsModel& outputs, const AudioDeviceInfo& device, QWidget* parent)
    : QWidget(parent)
    , m_outputs(outputs)
    , m_device(device)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* facts = new FormSection(QString(), this);
    auto* form = new QFormLayout;
    m_rate = new QLabel(this);
    m_rate->setObjectName(QStringLiteral("sampleRate"));
    m_uid = new QLabel(this);
    m_uid->setObjectName(QStringLiteral("uid"));
    m_uid->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    form->addRow(QStringLiteral("Sample rate"), m_rate);
    form->addRow(QStringLiteral("UID"), m_uid);
    facts->rows()->addLayout(form);
    outer->addWidget(facts);

    auto* main = new FormSection(QString(), this);
    m_sendMain = new QCheckBox(QStringLiteral("Send Main here"), this);
    m_sendMain->setObjectName(QStringLiteral("sendMain"));
    main->rows()->addWidget(m_sendMain);
    main->rows()->addWidget(captionLabel(
        QStringLiteral(
            "Pick more than one output and OLBRIX builds the aggregate for you — no system settings."),
        this));
    outer->addWidget(main);
    // Uses clicked, which setChecked() doesn't emit, so a refresh can't change the routing. Main's
    // outputs are read at the click, so the change builds on the current list and keeps what was
    // picked elsewhere in the meantime.
    connect(m_sendMain, &QCheckBox::clicked, this, [this](bool on) {
        m_outputs.setOutputs(
            toggledOutputs(mainOutputs(m_outputs), m_device.uid, on), MixDestination::mainID);
    });
    sync(device);
}

void OutputDeviceDetail::sync(const AudioDeviceInfo& device)
{
    // Stored for the click handler too, which takes the UID from here.
    m_device = device;
    m_rate->setText(FigureText::sampleRate(device.nominalSampleRate));
    m_uid->setText(device.uid);
    const QSignalBlocker blocker(m_sendMain);
    m_sendMain->setChecked(mainOutputs(m_outputs).contains(device.uid));
}

} // namespace olbrix
