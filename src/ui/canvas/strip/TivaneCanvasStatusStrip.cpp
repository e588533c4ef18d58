/*
 * Lays out a row of labels with the health read-out at its end, and refills them each time the
 * canvas has rendered. The labels stay empty until the first such signal, because the constructor
 * does not call sync. In sync, counts and figures go through text helpers first, while the status
 * line is passed on as the mix gives it.
 */
#include "ui/canvas/strip/TivaneCanvasStatusStrip.h"

#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixRunModel.h"
#include "app/view/FigureText.h"
#include "app/view/MixFigures.h"
#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/strip/TivaneCanvasHealthReadout.h"
#include "ui/canvas/strip/TivaneCanvasStripText.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/OwnPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace olbrix {

namespace {

// Returns the label under its own type, so that m_status can be initialised from it as an
// ElidedLabel.
template <typename Label> Label* styled(Label* label, const QColor& colour)
{
    label->setFont(TivaneCanvasFont::mono(10));
    // Without this, a text that looks like markup would be shown as rich text.
    label->setTextFormat(Qt::PlainText);
    OwnPalette::setColour(*label, QPalette::WindowText, colour);
    return label;
}

// Leaves an equal text alone, since sync runs after every render and most values may not have
// moved.
void setText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

TivaneCanvasStatusStrip::TivaneCanvasStatusStrip(TivaneCanvasView& view, MixRunModel& run,
    MixOutputsModel& outputs, MixFiguresModel& figures, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_run(run)
    , m_outputs(outputs)
    , m_figures(figures)
    , m_nodes(styled(new QLabel(this), Tivane::dim))
    , m_connections(styled(new QLabel(this), Tivane::dim))
    , m_rate(styled(new QLabel(this), Tivane::dim))
    , m_delay(styled(new QLabel(this), TivaneCanvasPalette::routing))
    , m_status(styled(new ElidedLabel(this), Tivane::dim))
    , m_health(new TivaneCanvasHealthReadout(this))
{
    setObjectName(QStringLiteral("canvasStatusStrip"));
    setFixedHeight(kHeight);
    OwnPalette::setColour(*this, QPalette::Window, TivaneCanvasPalette::strip);
    setAutoFillBackground(true);
    m_status->setElideMode(Qt::ElideRight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(18);
    for (QLabel* label : { m_nodes, m_connections, m_rate, m_delay })
        row->addWidget(label);
    // The status line takes what is left; the read-out keeps its whole width at the right end.
    row->addWidget(m_status, 1);
    row->addWidget(m_health);

    // The sole trigger for sync: a figure that changes between two renders shows at the next one.
    connect(&m_view, &TivaneCanvasView::rendered, this, &TivaneCanvasStatusStrip::sync);
}

void TivaneCanvasStatusStrip::sync()
{
    const TivaneCanvasGraph& graph = m_view.graph();
    setText(m_nodes, TivaneCanvasStripText::nodes(qint64(graph.nodes.size())));
    setText(m_connections, TivaneCanvasStripText::connections(qint64(graph.edges.size())));
    setText(m_rate, FigureText::sampleRate(graph.sampleRate));
    setText(m_delay, TivaneCanvasStripText::delay(MixFigures::largestPluginDelayMs(m_outputs, m_figures)));
    // The whole line goes in, and the label cuts it to the width it has.
    m_status->setFullText(m_run.statusLine());
    // Counts the nodes with warn set: two such nodes among five give 2, and health turns that into
    // text and colour.
    const auto warned = std::count_if(
        graph.nodes.begin(), graph.nodes.end(), [](const TivaneCanvasNode& node) { return node.warn; });
    m_health->set(TivaneCanvasStripText::health(m_figures.underruns(), qint64(warned)));
}

} // namespace olbrix
