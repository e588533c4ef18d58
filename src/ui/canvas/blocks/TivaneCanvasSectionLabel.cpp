/*
 * Lays out a title on the left and an optional read-out on the right, each a plain-text label. The
 * constructor sets up fonts and layout and leaves the values to `set`. Whether there is a read-out
 * is kept only as the trailing label's hidden state, which `trailing` reads back.
 */
#include "ui/canvas/blocks/TivaneCanvasSectionLabel.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/palettes/Tivane.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/OwnPalette.h"

#include <QHBoxLayout>
#include <QLabel>

namespace olbrix {

namespace {

void setColour(QLabel* label, const QColor& colour)
{
    OwnPalette::setColour(*label, QPalette::WindowText, colour);
}

} // namespace

TivaneCanvasSectionLabel::TivaneCanvasSectionLabel(
    const QString& text, std::optional<QString> trailing, const QColor& trailingTint, QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_trailing(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(TivaneCanvasFont::tracked(TivaneCanvasFont::mono(9.5), 1.1));
    // The design's #63636F, lightened as far as it needs to read on the inspector and the rail.
    setColour(m_text, Contrast::readableInk(QColor(0x63, 0x63, 0x6F), Tivane::raised));
    m_trailing->setTextFormat(Qt::PlainText);
    m_trailing->setFont(TivaneCanvasFont::mono(9.5));
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    // Keeps at least 8 pixels between the labels when the stretch has shrunk to nothing.
    row->addSpacing(8);
    row->addStretch(1);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    set(text, std::move(trailing), trailingTint);
}

void TivaneCanvasSectionLabel::set(
    const QString& text, std::optional<QString> trailing, const QColor& trailingTint)
{
    if (m_text->text() != text)
        m_text->setText(text);
    m_trailing->setVisible(trailing.has_value());
    // A hidden read-out keeps its old text and tint; the next value given is compared with those.
    if (!trailing)
        return;
    if (m_trailing->text() != *trailing)
        m_trailing->setText(*trailing);
    // The stored tint starts invalid, so a default `QColor()` leaves the label its inherited
    // colour.
    if (m_trailingTint != trailingTint) {
        m_trailingTint = trailingTint;
        setColour(m_trailing, trailingTint);
    }
}

QString TivaneCanvasSectionLabel::text() const
{
    return m_text->text();
}

std::optional<QString> TivaneCanvasSectionLabel::trailing() const
{
    // `isHidden` tells whether the label itself was hidden. `isVisible` would also be false while
    // a parent is not shown, losing a read-out that is set.
    if (m_trailing->isHidden())
        return std::nullopt;
    return m_trailing->text();
}

} // namespace olbrix
