/*
 * Builds a small rounded panel of three flat buttons and forwards their clicks as signals. It
 * holds no zoom value of its own: the middle button's text is the only record, written by setZoom
 * and read back by percentText. A new text changes that button's width, and with it the size of
 * the whole panel.
 */
#include "ui/canvas/board/TivaneCanvasZoomControls.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/board/TivaneCanvasBoardGeometry.h"
#include "ui/palettes/Tivane.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/Contrast.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <utility>

namespace olbrix {

namespace {

// A plain button: a symbol, or a text, in the dim colour; no chrome.
class PlainButton final : public QAbstractButton {
public:
    PlainButton(QString symbol, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbol(std::move(symbol))
    {
        setCursor(Qt::PointingHandCursor);
        // The buttons take focus neither by click nor by Tab, so using them leaves keyboard focus
        // where it was.
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override
    {
        if (!m_symbol.isEmpty())
            return QSize(26, 26);
        // The text gets 9 points of room on each side.
        return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 18, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_symbol.isEmpty()) {
            // The 10-point symbol sits 8 points in from each edge of the 26-point square that
            // sizeHint asks for.
            Symbols::paint(painter, QRectF(8, 8, 10, 10), m_symbol,
                Contrast::readableInk(Tivane::dim, Tivane::panel, Contrast::kSmallSymbol));
            return;
        }
        painter.setFont(font());
        painter.setPen(Tivane::dim);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QString m_symbol;
};

} // namespace

TivaneCanvasZoomControls::TivaneCanvasZoomControls(QWidget* parent)
    : QWidget(parent)
    , m_out(new PlainButton(QStringLiteral("minus"), this))
    , m_fit(new PlainButton(QString(), this))
    , m_in(new PlainButton(QStringLiteral("plus"), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    m_fit->setFont(TivaneCanvasFont::mono(10.5));
    m_fit->setToolTip(QStringLiteral("Fit the whole graph"));
    m_out->setAccessibleName(QStringLiteral("Zoom out"));
    m_in->setAccessibleName(QStringLiteral("Zoom in"));
    row->addWidget(m_out);
    row->addWidget(m_fit);
    row->addWidget(m_in);
    connect(m_out, &QAbstractButton::clicked, this, &TivaneCanvasZoomControls::zoomOut);
    connect(m_fit, &QAbstractButton::clicked, this, &TivaneCanvasZoomControls::fit);
    connect(m_in, &QAbstractButton::clicked, this, &TivaneCanvasZoomControls::zoomIn);
    // Runs last because it measures the text in the mono font and resizes the panel from the
    // finished row.
    setZoom(0.9);
}

void TivaneCanvasZoomControls::setZoom(double zoom)
{
    const QString text = TivaneCanvasBoardGeometry::zoomPercent(zoom);
    // Small zoom steps can give the same text; leaving here avoids a needless relayout.
    if (text == m_fit->text())
        return;
    m_fit->setText(text);
    // The button's hint follows its text, so the row's cached size is dropped before adjustSize
    // resizes the panel from it.
    m_fit->updateGeometry();
    adjustSize();
}

QString TivaneCanvasZoomControls::percentText() const
{
    return m_fit->text();
}

void TivaneCanvasZoomControls::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Tivane::panel);
    painter.setPen(QPen(Tivane::line, 1));
    // The half-point inset keeps the 1-point outline wholly inside the widget instead of being cut
    // at its edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace olbrix
