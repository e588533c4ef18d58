#include "ui/canvas/panels/TivaneCanvasPanelParts.h"

#include "ui/canvas/TivaneCanvasFont.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace olbrix::TivaneCanvasPanelParts {

namespace {

// A wrapped text that holds every line at its width: a layout asked for room before the width
// is known would otherwise cut it when the column runs longer than the inspector.
class WrappedText final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Measured as the text is drawn (a word-wrapped draw), which may wrap sooner than the
        // label's own estimate at fractional font sizes.
        const QRect drawn = fontMetrics().boundingRect(QRect(0, 0, contentsRect().width(), QWIDGETSIZE_MAX),
            static_cast<int>(Qt::TextWordWrap | alignment()), text());
        const int needed
            = std::max(heightForWidth(width()), drawn.height() + (height() - contentsRect().height()));
        if (needed > 0 && needed != minimumHeight())
            setMinimumHeight(needed);
    }
};

} // namespace

QLabel* text(double points, const QColor& colour, QWidget* parent)
{
    auto* label = new WrappedText(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(TivaneCanvasFont::system(points));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    setColour(*label, colour);
    return label;
}

void setColour(QLabel& label, const QColor& colour)
{
    QPalette palette = label.palette();
    if (palette.color(QPalette::WindowText) == colour)
        return;
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

QVBoxLayout* section(QVBoxLayout& into, int spacing)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    into.addLayout(column);
    return column;
}

} // namespace olbrix::TivaneCanvasPanelParts
