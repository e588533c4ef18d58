/*
 * Lays out the footer once and refreshes it from the mix models in `sync`, which has to be called
 * after each change because nothing here subscribes to the models. The counts come from
 * `TivaneStripsFooterText`, and one pass over them decides both the verdict's words and the colour
 * shared by its label and dot. The status line uses `TivaneStripsLine`, a widget that reports a
 * minimum width of zero and so gives way and elides when the bar is narrow. The text accessors
 * read the widgets back rather than the models, so they answer as of the latest `sync`.
 */
#include "ui/strips/TivaneStripsFooter.h"

#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsFooterText.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsText.h"
#include "ui/widgets/Contrast.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>

namespace olbrix {

namespace {

// The one font of every text in the bar, so labels and status line match in height.
QFont footerFont()
{
    return TivaneStripsPaint::font(10, QFont::Normal, true);
}

// The verdict's 6-point dot.
class Dot final : public QWidget {
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(6, 6);
    }
    // Until the first call the colour is an invalid `QColor`; the footer's constructor sets one
    // through `sync`.
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        update();
    }
    const QColor& colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};

} // namespace

// The font is set on the widget itself because `sizeHint` measures with `font()` and a painter
// opened on the widget starts with the same font, so measure and drawing agree.
TivaneStripsLine::TivaneStripsLine(const QFont& font, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TivaneStripsLine::setText(const QString& text)
{
    // An unchanged text returns early, which spares a relayout and repaint when `sync` runs often.
    if (text == m_text)
        return;
    m_text = text;
    // The size hint depends on the text, so the layout must be told as well as the paint system.
    updateGeometry();
    update();
}

// Rounds up to whole points: an advance of 80.2 gives a width of 81, where cutting to 80 would
// elide a text that should fit.
QSize TivaneStripsLine::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))),
        static_cast<int>(std::ceil(metrics.height())) };
}

// Zero width lets the layout squeeze the line below its full text, which `paintEvent` then elides;
// the height is never given up.
QSize TivaneStripsLine::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void TivaneStripsLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_colour);
    TivaneStripsPaint::drawElided(painter, QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

TivaneStripsFooter::TivaneStripsFooter(ViewModel& model, MixSourcesModel& sources, MixOutputsModel& outputs,
    MixRunModel& run, MixFiguresModel& figures, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_sources(sources)
    , m_outputs(outputs)
    , m_run(run)
    , m_figures(figures)
{
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(18);
    m_strips = tivaneStripsLabel({}, footerFont(), Tivane::dim, this);
    row->addWidget(m_strips);
    m_assignments = tivaneStripsLabel({}, footerFont(), Tivane::dim, this);
    row->addWidget(m_assignments);
    m_status = new TivaneStripsLine(footerFont(),
        Contrast::readableOver(TivaneStripsLook::withOpacity(Tivane::dim, 0.8), Tivane::panel), this);
    row->addWidget(m_status, 0);
    // The expanding spacer takes the spare width, which keeps the underruns and the verdict at the
    // right edge.
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_underruns = tivaneStripsLabel({}, footerFont(), Tivane::bad, this);
    row->addWidget(m_underruns);
    // The dot and its text have a nested row so that they sit 7 points apart instead of the bar's
    // 18.
    auto* verdict = new QHBoxLayout;
    verdict->setSpacing(7);
    m_dot = new Dot(this);
    verdict->addWidget(m_dot);
    m_verdict = tivaneStripsLabel({}, footerFont(), Tivane::accent, this);
    verdict->addWidget(m_verdict);
    row->addLayout(verdict);
    // Fills the texts and colours, so it has to follow the creation of every child.
    sync();
}

void TivaneStripsFooter::sync()
{
    namespace Text = TivaneStripsFooterText;
    const auto counts = Text::counts(m_sources.channels(), m_outputs.destinations(), m_model.outputDevices());
    m_strips->setText(Text::stripCount(counts.strips));
    m_assignments->setText(Text::assignmentCount(counts.assignments));
    m_status->setText(m_run.statusLine());
    // The label is hidden at zero, though its text is still set; `underrunsText` therefore checks
    // visibility before reading it.
    m_underruns->setVisible(m_figures.underruns() != 0);
    m_underruns->setText(Text::underrunCount(m_figures.underruns()));
    // Either count alone is enough for trouble: no stranded source but one dark destination still
    // gives the bad colour and an issue text.
    const bool trouble = counts.strandedSources > 0 || counts.darkDestinations > 0;
    const QColor colour = trouble ? Tivane::bad : Tivane::accent;
    m_verdict->setText(
        trouble ? Text::issue(counts.strandedSources, counts.darkDestinations) : Text::allClear);
    setTivaneStripsLabelColour(m_verdict, colour);
    // `m_dot` is declared as a `QWidget` because `Dot` is local to this file; the constructor
    // stores only a `Dot` there.
    static_cast<Dot*>(m_dot)->setColour(colour);
}

QString TivaneStripsFooter::stripsText() const
{
    return m_strips->text();
}

QString TivaneStripsFooter::assignmentsText() const
{
    return m_assignments->text();
}

QString TivaneStripsFooter::statusText() const
{
    return m_status->text();
}

// `isVisibleTo(this)` asks whether the label would show if the footer did, so the answer holds
// even before the window is on screen.
QString TivaneStripsFooter::underrunsText() const
{
    return m_underruns->isVisibleTo(this) ? m_underruns->text() : QString();
}

QString TivaneStripsFooter::verdictText() const
{
    return m_verdict->text();
}

// Reads the colour from the label's palette, so it reports what the label was given and not a
// fresh verdict.
QColor TivaneStripsFooter::verdictColour() const
{
    return m_verdict->palette().color(QPalette::WindowText);
}

void TivaneStripsFooter::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Tivane::panel);
}

} // namespace olbrix
