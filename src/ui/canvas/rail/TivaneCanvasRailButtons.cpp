/*
 * Sizes and paints the rail's three kinds of row. Each set stores what the row shows and returns
 * early when nothing differs; otherwise it asks for a repaint, and for a new layout where the size
 * hint may have changed. The size hints and paint methods spell out the same paddings and gaps
 * separately, so a change to one needs the same change in the other. Group and tool rows shrink to
 * their swatch or mark when the rail is closed, while choice rows have no such form.
 */
#include "ui/canvas/rail/TivaneCanvasRailButtons.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasFrame.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/FocusRing.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace olbrix {

namespace {

constexpr double kChevron = 8;
const QColor kGroupTitle { 0x9A, 0x9A, 0xA8 };
const QColor kToolLabel { 0xD3, 0xD3, 0xDC };
const QColor kToolBorder { 0x22, 0x22, 0x2A };
const QColor kDotOff { 0x3A, 0x3A, 0x44 };

QFont groupFont()
{
    return TivaneCanvasFont::tracked(TivaneCanvasFont::mono(11), 1.1);
}

QFont markFont()
{
    return TivaneCanvasFont::mono(9, QFont::DemiBold);
}

QFont toolFont()
{
    return TivaneCanvasFont::system(12);
}

QFont choiceFont()
{
    return TivaneCanvasFont::system(11);
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// right is the symbol's right edge and middle its centre line: 194 and 14 fill x 186 to 194 and y
// 10 to 18.
void chevron(QPainter& painter, double right, double middle, const QString& symbol)
{
    Symbols::paint(
        painter, QRectF(right - kChevron, middle - kChevron / 2, kChevron, kChevron), symbol, Tivane::dim);
}

// Expanding across and fixed in height: a row takes the width the rail gives it and stays as tall
// as its size hint.
void setUp(QAbstractButton& button)
{
    button.setFocusPolicy(Qt::TabFocus);
    button.setCursor(Qt::PointingHandCursor);
    button.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace

// Group header: padded 6 left and right, 7 above and below; swatch, 9, title … chevron.

TivaneCanvasGroupButton::TivaneCanvasGroupButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setUp(*this);
}

void TivaneCanvasGroupButton::set(const QString& title, const QColor& tint, bool groupOpen, bool railOpen)
{
    if (title == text() && tint == m_tint && groupOpen == m_groupOpen && railOpen == m_railOpen)
        return;
    setText(title);
    m_tint = tint;
    m_groupOpen = groupOpen;
    m_railOpen = railOpen;
    // The title and the rail state both feed sizeHint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize TivaneCanvasGroupButton::sizeHint() const
{
    const QFontMetrics metrics(groupFont());
    // On an open rail a title 50 wide asks for 12 + 8 + 9 + 50 + 9 + 8 = 96; on a closed one the
    // padding and swatch make 20.
    const int width
        = m_railOpen ? 12 + 8 + 9 + TivaneCanvasFont::width(groupFont(), text()) + 9 + int(kChevron) : 12 + 8;
    // The title's font counts on a closed rail too, so a header keeps its height when the rail
    // folds.
    return QSize(width, std::max(8, metrics.height()) + 14);
}

QSize TivaneCanvasGroupButton::minimumSizeHint() const
{
    // Leaves the title out, so a long one cannot force the rail wider.
    return QSize(12 + 8, sizeHint().height());
}

void TivaneCanvasGroupButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    TivaneCanvasFrame::paint(painter, QRectF(6, middle - 4, 8, 8), 2, m_tint, Qt::transparent);
    if (m_railOpen) {
        painter.setFont(groupFont());
        painter.setPen(kGroupTitle);
        painter.drawText(
            QRect(6 + 8 + 9, 0, width() - 6 - 8 - 9 - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        chevron(painter, width() - 6, middle,
            m_groupOpen ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    }
    FocusRing::paintIfFocused(painter, *this, 7);
}

// Tool row: padded 8 left and right, 7 above and below; mark box, 9, label … chevron.

TivaneCanvasToolButton::TivaneCanvasToolButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setUp(*this);
}

void TivaneCanvasToolButton::set(
    const TivaneCanvasTool& tool, const QColor& tint, bool expanded, bool railOpen)
{
    const bool hasChoices = !tool.choices.empty();
    // The choices themselves are not compared or stored, because the row shows no more of them
    // than whether there are any.
    if (tool.label == text() && tool.mark == m_mark && tint == m_tint && expanded == m_expanded
        && railOpen == m_railOpen && hasChoices == m_hasChoices)
        return;
    setText(tool.label);
    setToolTip(tool.label);
    m_mark = tool.mark;
    m_tint = tint;
    m_expanded = expanded;
    m_railOpen = railOpen;
    m_hasChoices = hasChoices;
    updateGeometry();
    update();
}

QSize TivaneCanvasToolButton::sizeHint() const
{
    const int box = 16 + 22;
    if (!m_railOpen)
        return QSize(box, 22 + 14);
    // The chevron's room is included even for a tool without choices, so the hint stays the same
    // when the first choice arrives or the last one goes.
    return QSize(box + 9 + TivaneCanvasFont::width(toolFont(), text()) + 9 + int(kChevron), 22 + 14);
}

QSize TivaneCanvasToolButton::minimumSizeHint() const
{
    return QSize(16 + 22, 22 + 14);
}

void TivaneCanvasToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keyboard focus is shown by the border here, and it wins over the expanded tint; the other
    // two rows draw a FocusRing instead.
    TivaneCanvasFrame::paint(painter, QRectF(rect()), 7,
        m_expanded ? TivaneCanvasPalette::tileOn : TivaneCanvasPalette::tile,
        hasFocus() ? Tivane::accent : (m_expanded ? withAlpha(m_tint, 0.33) : kToolBorder));
    const double middle = height() / 2.0;
    const QRectF box(8, middle - 11, 22, 22);
    TivaneCanvasFrame::paint(painter, box, 6, Tivane::raised, withAlpha(m_tint, 0.27));
    painter.setFont(markFont());
    painter.setPen(m_tint);
    painter.drawText(box, Qt::AlignCenter, m_mark);
    if (!m_railOpen)
        return;
    const int left = 8 + 22 + 9;
    // In a row 200 wide the label starts at 39. With a chevron it ends at 200 - 8 - 17 = 175,
    // which leaves 136; without one it ends at 192, which leaves 153.
    const int right = width() - 8 - (showsChevron() ? int(kChevron) + 9 : 0);
    const QFontMetrics metrics(toolFont());
    painter.setFont(toolFont());
    painter.setPen(kToolLabel);
    painter.drawText(QRect(left, 0, std::max(0, right - left), height()), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(text(), Qt::ElideRight, std::max(0, right - left)));
    if (showsChevron())
        chevron(painter, width() - 8, middle,
            m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
}

// Choice: padded 7 left and right, 5 above and below; dot, 7, name.

TivaneCanvasChoiceButton::TivaneCanvasChoiceButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setUp(*this);
    setAttribute(Qt::WA_Hover); // lit under the pointer
}

void TivaneCanvasChoiceButton::set(const TivaneCanvasChoice& choice, const QColor& tint)
{
    if (choice == m_choice && tint == m_tint)
        return;
    // Taken before m_choice is overwritten. The name is the one part of a choice that sizeHint
    // depends on, so a change of dot, detail or tint needs no new layout.
    const bool renamed = choice.name != m_choice.name;
    m_choice = choice;
    m_tint = tint;
    setText(choice.name);
    if (toolTip() != choice.detail)
        setToolTip(choice.detail);
    if (renamed)
        updateGeometry();
    update();
}

QColor TivaneCanvasChoiceButton::dotColour() const
{
    return m_choice.isOn ? m_tint : kDotOff;
}

QColor TivaneCanvasChoiceButton::textColour() const
{
    return m_choice.isOn ? TivaneCanvasPalette::label : Tivane::dim;
}

QSize TivaneCanvasChoiceButton::sizeHint() const
{
    const QFontMetrics metrics(choiceFont());
    // Padding, dot and gap make 26, so a name 74 wide asks for 100. paintEvent gives it back: 100
    // - 19 - 7 = 74, and the name fits without an ellipsis.
    return QSize(14 + 5 + 7 + TivaneCanvasFont::width(choiceFont(), text()), metrics.height() + 10);
}

QSize TivaneCanvasChoiceButton::minimumSizeHint() const
{
    return QSize(14 + 5 + 7, sizeHint().height());
}

void TivaneCanvasChoiceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // isDown adds the case of a press from the keyboard, when the pointer may be elsewhere.
    if (underMouse() || isDown())
        TivaneCanvasFrame::paint(painter, QRectF(rect()), 5, TivaneCanvasPalette::tile, Qt::transparent);
    const double middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColour());
    painter.drawEllipse(QRectF(7, middle - 2.5, 5, 5));
    const int left = 7 + 5 + 7;
    // Clamped, since a row narrower than 26 would otherwise give the text a negative width.
    const int room = std::max(0, width() - left - 7);
    painter.setFont(choiceFont());
    painter.setPen(textColour());
    painter.drawText(QRect(left, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(choiceFont()).elidedText(text(), Qt::ElideRight, room));
    FocusRing::paintIfFocused(painter, *this, 7);
}

} // namespace olbrix
