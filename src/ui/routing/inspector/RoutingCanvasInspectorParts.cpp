/*
 * Provides the widgets that inspector pages are put together from: a header with a badge and a
 * close button, an add row, a remove button, a scrolling page frame and a notice for a missing
 * thing. Pages hand in their content through `addSection` and fill the header through its `set`.
 * Clicks travel outwards as signals, from the close button through the header to the page, and the
 * inspector acts on them.
 */
#include "ui/routing/inspector/RoutingCanvasInspectorParts.h"

#include "ui/palettes/Native.h"
#include "ui/routing/blocks/RoutingCanvasBadge.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/ScrollFit.h"
#include "ui/widgets/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace olbrix {

namespace {

// The fields are plain and don't trigger a repaint: whoever changes the symbol or the tint must
// call `update` afterwards, as the header's `set` does.
class Badge final : public QWidget {
public:
    explicit Badge(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(38, 38);
    }
    QString symbol;
    QColor tint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        RoutingCanvasBadge::paint(painter, QPointF(0, 0), 38, symbol, tint);
    }
};

// The Ignored width policy makes the layout disregard the text's length, so a long device name
// can't widen the inspector. Plain text shows a name with tags in it as it was typed.
QLabel* oneLine(const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

RoutingCanvasInspectorHeader::RoutingCanvasInspectorHeader(QWidget* parent)
    : QWidget(parent)
    , m_badge(new Badge(this))
    , m_title(oneLine(DesignPaint::font(16, QFont::DemiBold), this))
    , m_subtitle(oneLine(WidgetStyle::caption(), this))
    , m_close(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(12);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    PaletteFollow::textColour(*m_subtitle, WidgetStyle::secondary);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_close->setAutoRaise(true);
    // An icon keeps the colour it was drawn in, so it is made inside the callback from the active
    // palette and not just once here.
    PaletteFollow::follow(*m_close, [close = m_close] {
        close->setIcon(
            Symbols::icon(QStringLiteral("xmark"), WidgetStyle::primary(PaletteFollow::active(*close)), 10));
    });
    m_close->setToolTip(DesignPaint::plainToolTip(QStringLiteral("Close the inspector")));
    m_close->setAccessibleName(QStringLiteral("Close the inspector"));
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    connect(m_close, &QToolButton::clicked, this, &RoutingCanvasInspectorHeader::closeClicked);
}

void RoutingCanvasInspectorHeader::set(
    const QString& title, const QString& subtitle, const QString& symbol, const QColor& tint)
{
    if (m_title->text() != title)
        m_title->setText(title);
    if (m_subtitle->text() != subtitle)
        m_subtitle->setText(subtitle);
    // Symbol and tint are remembered so that syncing an unchanged header doesn't repaint the
    // badge.
    if (m_symbol != symbol || m_tint != tint) {
        m_symbol = symbol;
        m_tint = tint;
        // The constructor puts a Badge in `m_badge`, so the cast holds; qobject_cast would need
        // Q_OBJECT, which Badge doesn't declare.
        auto* badge = static_cast<Badge*>(m_badge);
        badge->symbol = symbol;
        badge->tint = tint;
        badge->update();
    }
}

void RoutingCanvasInspectorHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), WidgetStyle::barMaterial(palette()));
}

RoutingCanvasAddRow::RoutingCanvasAddRow(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RoutingCanvasAddRow::sizeHint() const
{
    const QFontMetrics metrics(DesignPaint::font(13));
    // Matches `paintEvent`: a margin of 13, 11 for the plus, a gap of 8, the text and 13 again,
    // with 11 above and below. A text 100 wide and 16 high gives 145 by 38. Change the two
    // together.
    return { 13 + 11 + 8 + metrics.horizontalAdvance(text()) + 13, metrics.height() + 22 };
}

void RoutingCanvasAddRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor deep = WidgetStyle::readableOn(Native::accentDeep, palette());
    const QColor ink = isEnabled() ? deep : DesignPaint::withOpacity(deep, 0.4);
    const QRectF area = QRectF(rect()).adjusted(13, 11, -13, -11);
    Symbols::paint(
        painter, QRectF(area.left(), area.center().y() - 5.5, 11, 11), QStringLiteral("plus"), ink);
    painter.setFont(DesignPaint::font(13));
    painter.setPen(ink);
    // 19 is the plus's 11 and the gap of 8, so the text starts 32 from the row's left edge.
    DesignPaint::drawElided(painter, area.adjusted(19, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus())
        DesignPaint::strokeInside(painter, QRectF(rect()), 6, Native::accent, 1.5);
}

QPushButton* routingCanvasRemoveButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(30);
    // Read against the button's lighter top as the style draws it, too.
    PaletteFollow::textColour(*button, [](const QPalette& palette) {
        const QColor face = palette.color(QPalette::Button);
        // The inner call fits the colour to the plain face; the outer one then adjusts that result
        // for a face 30% brighter.
        return Contrast::readableInk(Contrast::readableInk(Native::bad, face), face.lighter(130));
    });
    return button;
}

RoutingCanvasInspectorPage::RoutingCanvasInspectorPage(QWidget* parent)
    : QWidget(parent)
    , m_header(new RoutingCanvasInspectorHeader(this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_header);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scrollsControls(*scroll);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(18, 16, 18, 16);
    m_column->setSpacing(18);
    // This stretch stays last, so sections gather at the top when they don't fill the height.
    m_column->addStretch(1);
    // `content` already has its layout by now, as QScrollArea::setWidget requires, and the scroll
    // area takes ownership of it.
    scroll->setWidget(content);
    keepScrollContentFitted(*scroll);
    stack->addWidget(scroll, 1);
    connect(m_header, &RoutingCanvasInspectorHeader::closeClicked, this,
        &RoutingCanvasInspectorPage::closeInspector);
}

void RoutingCanvasInspectorPage::addSection(QWidget* section)
{
    // Goes in before the closing stretch: with two sections the column holds 3 items, so the next
    // one is inserted at index 2.
    m_column->insertWidget(m_column->count() - 1, section);
}

RoutingCanvasMissingPage::RoutingCanvasMissingPage(const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_message(new QLabel(message, this))
    , m_showMain(new QPushButton(QStringLiteral("Show Main"), this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(10);
    // This stretch and the one at the end share the spare height equally, which centres the notice
    // vertically.
    stack->addStretch(1);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(Symbols::pixmap(
        QStringLiteral("xmark.circle"), 26, WidgetStyle::tertiary(palette()), devicePixelRatioF()));
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    m_message->setFont(WidgetStyle::callout());
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    PaletteFollow::textColour(*m_message, WidgetStyle::secondary);
    stack->addWidget(m_message);
    m_showMain->setDefault(true);
    stack->addWidget(m_showMain, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    connect(m_showMain, &QPushButton::clicked, this, &RoutingCanvasMissingPage::showMain);
}

QString RoutingCanvasMissingPage::message() const
{
    return m_message->text();
}

} // namespace olbrix
