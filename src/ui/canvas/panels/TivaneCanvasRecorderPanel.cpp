/*
 * Shows the state of the canvas's capture controller and offers its actions. The constructor
 * stacks four widgets in the body and wires the two buttons; sync then reads the controller afresh
 * and sets texts, colours and visibility from it. No capture state is kept here, so a change shows
 * at the next sync. The controller may be null, and each use of it here checks for that first.
 */
#include "ui/canvas/panels/TivaneCanvasRecorderPanel.h"

#include "app/capture/CaptureController.h"
#include "app/view/FigureText.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasRows.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/canvas/panels/TivaneCanvasPanelText.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QVBoxLayout>

namespace olbrix {

TivaneCanvasRecorderPanel::TivaneCanvasRecorderPanel(const TivaneCanvasPanelContext& context, QWidget* parent)
    : TivaneCanvasPanel(context, parent)
    , m_facts(new TivaneCanvasRows)
    , m_record(
          new TivaneCanvasWideButton(QStringLiteral("Record this source"), TivaneCanvasPalette::label, false))
    , m_reveal(new TivaneCanvasWideButton(
          QStringLiteral("Reveal last recording"), TivaneCanvasPalette::label, false))
    , m_status(new TivaneCanvasNote(QString(), TivaneCanvasPalette::output))
{
    body()->addWidget(m_facts);
    body()->addWidget(m_record);
    body()->addWidget(m_reveal);
    body()->addWidget(m_status);
    // The view's record action: stop a running take, else arm capture and record the sidebar's source.
    connect(m_record, &QAbstractButton::clicked, this, [this] { canvas().toggleRecord(); });
    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
        if (CaptureController* capture = canvas().capture())
            capture->revealLastRecording();
    });
}

TivaneCanvasWideButton* TivaneCanvasRecorderPanel::revealButton() const
{
    // isHidden reports the widget's own hidden flag, which sync sets, so the answer does not
    // depend on whether the panel itself is on screen, as isVisible would.
    return m_reveal->isHidden() ? nullptr : m_reveal;
}

TivaneCanvasNote* TivaneCanvasRecorderPanel::statusNote() const
{
    return m_status->isHidden() ? nullptr : m_status;
}

void TivaneCanvasRecorderPanel::sync(const TivaneCanvasPanelChoice&)
{
    const CaptureController* capture = canvas().capture();
    // Without a controller this is false, and the rows read idle with an elapsed time of 0.0
    // seconds.
    const bool recording = capture && capture->isRecording();
    m_facts->setRows({
        { QStringLiteral("State"), recording ? QStringLiteral("recording") : QStringLiteral("idle"),
            recording ? TivaneCanvasPalette::output : Tivane::dim },
        { QStringLiteral("Elapsed"), FigureText::seconds(capture ? capture->elapsed() : 0.0),
            QColor(0x8D, 0x8D, 0x9B) },
    });
    if (recording)
        m_record->set(QStringLiteral("Stop"), TivaneCanvasPalette::output, false);
    else
        m_record->set(QStringLiteral("Record this source"), TivaneCanvasPalette::label, false);
    m_reveal->setVisible(capture && capture->lastRecording().has_value());
    // False covers both a null controller and an empty line, so the set below can use the pointer
    // without a check of its own.
    const bool status = capture && !capture->statusLine().isEmpty();
    m_status->setVisible(status);
    if (status)
        m_status->set(capture->statusLine(), TivaneCanvasPalette::output);
}

} // namespace olbrix
