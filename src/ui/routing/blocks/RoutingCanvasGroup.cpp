/*
 * Lays out a header line, a rounded box around the caller's content and a footnote, from top to
 * bottom. The constructor builds the labels once and finishes through set(), which later changes
 * of the texts use too. An optional text that is absent hides its label, so the layout gives it no
 * space.
 */
#include "ui/routing/blocks/RoutingCanvasGroup.h"

#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace olbrix {

namespace {

// The rounded box the rows sit in.
class Box final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colours come from the palette at each paint, so none is stored that could go stale. The
    // outline follows the fill, which would otherwise cover it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DesignPaint::fillRounded(painter, QRectF(rect()), 10, palette().color(QPalette::Window));
        DesignPaint::strokeInside(painter, QRectF(rect()), 10, WidgetStyle::quaternary(palette()), 0.5);
    }
};

QLabel* secondaryText(const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    PaletteFollow::textColour(*label, WidgetStyle::secondary);
    return label;
}

// Absent and empty differ: nullopt hides the label, while an empty string leaves it visible
// without text.
void setOptional(QLabel* label, const std::optional<QString>& text)
{
    if (label->text() != text.value_or(QString()))
        label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace

RoutingCanvasGroup::RoutingCanvasGroup(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_title(secondaryText(WidgetStyle::weighted(WidgetStyle::caption(), QFont::DemiBold), this))
    , m_trailing(secondaryText(WidgetStyle::captionMono(), this))
    , m_box(new Box(this))
    , m_content(content)
    , m_footnote(secondaryText(WidgetStyle::caption(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 2, 0);
    header->addWidget(m_title, 0, Qt::AlignBaseline);
    header->addSpacing(8);
    header->addStretch(1);
    header->addWidget(m_trailing, 0, Qt::AlignBaseline);
    column->addLayout(header);
    auto* inBox = new QVBoxLayout(m_box);
    inBox->setContentsMargins(0, 0, 0, 0);
    inBox->setSpacing(0);
    // The box becomes the content's parent and so deletes it along with itself.
    m_content->setParent(m_box);
    inBox->addWidget(m_content);
    column->addWidget(m_box);
    m_footnote->setWordWrap(true);
    m_footnote->setContentsMargins(2, 0, 2, 0);
    column->addWidget(m_footnote);
    set(title);
}

// Sets all three parts: leaving out `trailing` or `footnote` hides that label, so a caller that
// changes just the title must pass the others again.
void RoutingCanvasGroup::set(
    const QString& title, const std::optional<QString>& trailing, const std::optional<QString>& footnote)
{
    if (m_title->text() != title)
        m_title->setText(title);
    setOptional(m_trailing, trailing);
    setOptional(m_footnote, footnote);
}

} // namespace olbrix
