/*
 * Shows the state of the running mix in one row: a coloured dot, the status line, the latency and
 * the counts. Signals from the models all lead to sync(), which reads everything afresh instead of
 * using what a signal carries, so their order doesn't matter. The bar only reads from the models
 * and changes nothing in them.
 */
#include "ui/routing/RoutingCanvasStatusBar.h"

#include "app/chain/MixDestination.h"
#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixHealth.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Native.h"
#include "ui/routing/RoutingCanvasBarText.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace olbrix {

namespace {

// The engaged lamp.
class Dot final : public QWidget {
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent)
    {
        // A fixed size keeps the row's layout from stretching the dot out of its round shape.
        setFixedSize(7, 7);
    }
    // The stored colour starts out invalid, so the first valid colour always differs and is
    // painted.
    void setColour(const QColor& colour)
    {
        if (colour == m_colour)
            return;
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen the ellipse can fill the widget to its edge; an outline would be centred
        // on that edge and cut off by half.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};

} // namespace

RoutingCanvasStatusBar::RoutingCanvasStatusBar(ViewModel& model, const MixSourcesModel& sources,
    const MixOutputsModel& outputs, const MixRunModel& run, const MixFiguresModel& figures, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_sources(sources)
    , m_outputs(outputs)
    , m_run(run)
    , m_figures(figures)
    , m_dot(new Dot(this))
    , m_status(new ElidedLabel(this))
    , m_latency(new QLabel(this))
    , m_counts(new QLabel(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(9);
    // The cast gives the braced list one element type, which the loop needs. Plain text makes
    // markup characters in a status line appear as they are.
    for (QLabel* label : { static_cast<QLabel*>(m_status), m_latency, m_counts }) {
        label->setFont(WidgetStyle::caption());
        label->setTextFormat(Qt::PlainText);
        // Small captions on the bar's own fill: a little more than the window's secondary grey.
        PaletteFollow::textColour(*label, [](const QPalette& palette) {
            return Contrast::readableOver(
                WidgetStyle::secondary(palette), WidgetStyle::barMaterial(palette), Contrast::kSmallText);
        });
    }
    // Comes after the loop, which would otherwise put the ordinary caption font back on these two.
    m_latency->setFont(WidgetStyle::captionMono());
    m_counts->setFont(WidgetStyle::captionMono());
    row->addWidget(m_dot);
    // The status text takes the spare width, which pushes the figures to the right end.
    row->addWidget(m_status, 1);
    row->addWidget(m_latency);
    row->addSpacing(12);
    row->addWidget(m_counts);

    connect(&m_sources, &MixSourcesModel::channelsChanged, this, &RoutingCanvasStatusBar::sync);
    connect(&m_outputs, &MixOutputsModel::destinationsChanged, this, &RoutingCanvasStatusBar::sync);
    connect(&m_outputs, &MixOutputsModel::presenceChanged, this, &RoutingCanvasStatusBar::sync);
    connect(&m_outputs, &MixOutputsModel::destinationChanged, this, &RoutingCanvasStatusBar::sync);
    connect(&m_run, &MixRunModel::isEngagedChanged, this, &RoutingCanvasStatusBar::sync);
    connect(&m_run, &MixRunModel::statusLineChanged, this, &RoutingCanvasStatusBar::sync);
    connect(&m_figures, &MixFiguresModel::latencyMsChanged, this, &RoutingCanvasStatusBar::sync);
    connect(&m_model, &ViewModel::devicesChanged, this, &RoutingCanvasStatusBar::sync);
    // The idle colour of the dot is mixed from the palette, so a palette change has to run sync()
    // as well.
    PaletteFollow::follow(*this, [this] { sync(); });
}

// Cheap to call for any signal: the dot and the longer texts are touched only when their value
// differs.
void RoutingCanvasStatusBar::sync()
{
    // Green only while the mix is heard somewhere.
    const QColor idle = DesignPaint::withOpacity(WidgetStyle::secondary(PaletteFollow::active(*this)), 0.4);
    // Engagement is tested first, so a stopped mix shows the idle colour even when it also plays
    // nowhere. The cast is needed because the header knows the dot only as a QWidget.
    static_cast<Dot*>(m_dot)->setColour(!m_run.isEngaged() ? idle
            : m_outputs.playsNowhere()                     ? Native::bad
                                                           : Native::good);
    if (m_status->fullText() != m_run.statusLine())
        m_status->setFullText(m_run.statusLine());
    // The latency looks at the main destination alone, unlike the dot, which asks about the whole
    // mix. With no value the label is emptied and hidden.
    const auto latency = RoutingCanvasBarText::latency(
        m_run.isEngaged(), m_outputs.goesNowhere(MixDestination::mainID), m_figures.latencyMs());
    m_latency->setText(latency.value_or(QString()));
    m_latency->setVisible(latency.has_value());
    // The counts also depend on the devices present, which is why devicesChanged leads here.
    const QString counts = RoutingCanvasBarText::counts(
        m_sources.channels(), m_outputs.destinations(), MixHealth::outputUIDs(m_model.devices()));
    if (m_counts->text() != counts)
        m_counts->setText(counts);
}

// The labels' text colour is fitted to this same fill, so the two have to change together.
void RoutingCanvasStatusBar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), WidgetStyle::barMaterial(palette()));
}

} // namespace olbrix
