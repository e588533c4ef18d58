#include "ui/widgets/WrappedText.h"

#include <QResizeEvent>
#include <algorithm>

namespace olbrix {

WrappedText::WrappedText(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

int WrappedText::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = std::max(1, width - margins.left() - margins.right() - 2 * margin());
    const QRect drawn = fontMetrics().boundingRect(
        QRect(0, 0, inner, QWIDGETSIZE_MAX), static_cast<int>(Qt::TextWordWrap | alignment()), text());
    return std::max(
        QLabel::heightForWidth(width), drawn.height() + margins.top() + margins.bottom() + 2 * margin());
}

// The height of its lines at its present width, not the label's guess at a width of its own
// (two lines for a short text): a layout that does not ask for a height for its width still
// gives it what its lines take.
QSize WrappedText::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return width() > 0 ? QSize(hint.width(), heightForWidth(width())) : hint;
}

// The height of its lines at its present width: a layout that asks before the width settles
// still leaves room for every line.
QSize WrappedText::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return QSize(hint.width(), std::max(hint.height(), width() > 0 ? heightForWidth(width()) : 0));
}

// Its minimum follows its width: the layouts ask again once the width changes, or they keep the
// height of the lines at the width it had when first measured (a column left taller than its
// rows until something else made it measure again).
void WrappedText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
}

} // namespace olbrix
