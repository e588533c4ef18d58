/*
 * Shows the capture controller's peak as a figure and as a bar. sync reads the controller afresh
 * and passes the value to both widgets, so the display moves only as often as sync is called.
 */
#include "ui/canvas/panels/TivaneCanvasMeterPanel.h"

#include "app/capture/CaptureController.h"
#include "app/view/FigureText.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasSectionLabel.h"
#include "ui/canvas/panels/TivaneCanvasLevelBar.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/canvas/panels/TivaneCanvasPanelParts.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QVBoxLayout>

namespace olbrix {

TivaneCanvasMeterPanel::TivaneCanvasMeterPanel(const TivaneCanvasPanelContext& context, QWidget* parent)
    : TivaneCanvasPanel(context, parent)
    , m_label(new TivaneCanvasSectionLabel(QStringLiteral("PEAK"), QStringLiteral("idle"), Tivane::dim))
    , m_bar(new TivaneCanvasLevelBar)
{
    QVBoxLayout* peak = TivaneCanvasPanelParts::section(*body(), 9);
    peak->addWidget(m_label);
    peak->addWidget(m_bar);
    body()->addWidget(
        new TivaneCanvasNote(QStringLiteral("The meter reads the recorder's tap, so it only moves while "
                                            "something is being captured. It adds nothing to the signal "
                                            "path and nothing to the latency."),
            TivaneCanvasPalette::monitor));
}

void TivaneCanvasMeterPanel::sync(const TivaneCanvasPanelChoice&)
{
    const CaptureController* capture = canvas().capture();
    // With no controller the peak is 0: the bar shows its track alone and the label reads idle.
    const double peak = capture ? capture->peak() : 0.0;
    // Only the label depends on recording. With a controller that is not recording, the label
    // reads idle while the bar still gets whatever peak the controller reports.
    if (capture && capture->isRecording())
        m_label->set(QStringLiteral("PEAK"), FigureText::peak(peak), Tivane::accent);
    else
        m_label->set(QStringLiteral("PEAK"), QStringLiteral("idle"), Tivane::dim);
    m_bar->setPeak(peak);
}

} // namespace olbrix
