/*
 * Builds the canvas's top bar and keeps it in step with the canvas. Commands go one way and state
 * the other: a click calls an action on the view, and the view's rendered signal runs the sync
 * that reads the outcome back into the picker, pills and buttons. The click handlers therefore set
 * no look themselves. Until the first render the bar shows what the constructor gave it.
 */
#include "ui/canvas/header/TivaneCanvasHeader.h"

#include "app/capture/CaptureController.h"
#include "app/chain/MixRunModel.h"
#include "app/view/MixFigures.h"
#include "app/view/PresenceText.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/header/TivaneCanvasBrand.h"
#include "ui/canvas/header/TivaneCanvasHeaderText.h"
#include "ui/canvas/header/TivaneCanvasLayoutPicker.h"
#include "ui/canvas/header/TivaneCanvasPill.h"
#include "ui/canvas/header/TivaneCanvasSmallButton.h"
#include "ui/canvas/header/TivaneCanvasTransportButton.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/OwnPalette.h"

#include <QHBoxLayout>
#include <QPainter>

namespace olbrix {

namespace {

// The 1 × 24 rule after the brand.
class Separator final : public QWidget {
public:
    explicit Separator(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(1, 24);
    }

protected:
    // The temporary painter ends with this statement, so painting is over before the event handler
    // returns, as Qt requires.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Tivane::line); }
};

} // namespace

// Both transport buttons start with their off look; only Engage's label is read from the mix here.
// The widgets get the header as their parent, so Qt deletes them with it.
TivaneCanvasHeader::TivaneCanvasHeader(TivaneCanvasView& view, MixRunModel& run, MixOutputsModel& outputs,
    MixFiguresModel& figures, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_run(run)
    , m_outputs(outputs)
    , m_figures(figures)
    , m_picker(new TivaneCanvasLayoutPicker(this))
    , m_tidy(new TivaneCanvasSmallButton(QStringLiteral("Tidy"), this))
    , m_clock(new TivaneCanvasPill(QStringLiteral("CLK"), TivaneCanvasPalette::clock, true, this))
    , m_delay(new TivaneCanvasPill(QStringLiteral("PDC"), TivaneCanvasPalette::routing, false, this))
    , m_engage(
          new TivaneCanvasTransportButton(TivaneCanvasHeaderText::engageLook(PresenceText::EngageState::idle,
                                              PresenceText::engageLabel(run, outputs)),
              this))
    , m_record(new TivaneCanvasTransportButton(TivaneCanvasHeaderText::recordLook(false), this))
{
    setObjectName(QStringLiteral("canvasHeader"));
    setFixedHeight(kHeight);
    OwnPalette::setColour(*this, QPalette::Window, Tivane::panel);
    // A child widget does not fill its own background by default, so without this the panel colour
    // set above would not show.
    setAutoFillBackground(true);

    m_tidy->setToolTip(QStringLiteral("Re-run the layout and forget every node you dragged"));
    // Short of room, only the clock's name gives way.
    m_delay->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Delays up to a second keep one width.
    m_delay->reserve(TivaneCanvasHeaderText::delay(999.9));
    m_engage->setObjectName(QStringLiteral("canvasEngage"));
    m_record->setObjectName(QStringLiteral("canvasRecord"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(14);
    row->addWidget(new TivaneCanvasBrand(this));
    row->addWidget(new Separator(this));
    row->addWidget(m_picker);
    row->addWidget(m_tidy);
    // The stretch takes the spare width: brand, rule, picker and Tidy stay left, the pills and
    // transport buttons right.
    row->addStretch(1);
    row->addWidget(m_clock);
    row->addWidget(m_delay);
    row->addWidget(m_engage);
    row->addWidget(m_record);

    // Naming the header as context ends these connections when it is destroyed, so no lambda runs
    // with a dead pointer.
    connect(m_picker, &TivaneCanvasLayoutPicker::layoutChosen, this,
        [this](TivaneCanvasLayout layout) { m_view.setLayout(layout); });
    connect(m_tidy, &QAbstractButton::clicked, this, [this] { m_view.tidy(); });
    connect(m_engage, &QAbstractButton::clicked, this, [this] { m_view.toggleEngage(); });
    connect(m_record, &QAbstractButton::clicked, this, [this] { m_view.toggleRecord(); });
    connect(&m_view, &TivaneCanvasView::rendered, this, &TivaneCanvasHeader::sync);
}

// Defined here because the class header only forward-declares the small button, and converting to
// its base needs the full type.
QAbstractButton* TivaneCanvasHeader::tidyButton() const
{
    return m_tidy;
}

void TivaneCanvasHeader::sync()
{
    m_picker->showLayout(m_view.state().layout);
    m_clock->setValue(m_view.graph().clockLabel);
    m_delay->setValue(TivaneCanvasHeaderText::delay(MixFigures::largestPluginDelayMs(m_outputs, m_figures)));

    m_engage->setLook(TivaneCanvasHeaderText::engageLook(
        PresenceText::engageState(m_run, m_outputs), PresenceText::engageLabel(m_run, m_outputs)));
    // Setting a tooltip sends the widget a change event even for equal text, so after a render
    // that changed nothing this is skipped.
    if (m_engage->toolTip() != m_run.statusLine())
        m_engage->setToolTip(m_run.statusLine());

    // Asked for again on each sync and not kept. It may be null: Record then shows its off look
    // and the tooltip falls back to what a click does.
    const CaptureController* capture = m_view.capture();
    m_record->setLook(TivaneCanvasHeaderText::recordLook(capture && capture->isRecording()));
    // The explicit optional gives both branches one type; a plain string and nullopt have none in
    // common.
    const QString recordTip = TivaneCanvasHeaderText::recordTooltip(
        capture ? std::optional<QString>(capture->statusLine()) : std::nullopt);
    if (m_record->toolTip() != recordTip)
        m_record->setToolTip(recordTip);
}

} // namespace olbrix
