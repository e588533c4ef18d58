/*
 * Lays out two fixed pieces of a form: a header with symbol, title and subtitle, and a note with
 * an information symbol beside a constant text. Each puts one row inside an untitled form section.
 * The header's labels start empty and are filled through set(), which later changes use as well,
 * while its symbol is drawn once in the constructor.
 */
#include "ui/list/SourceHeader.h"

#include "ui/widgets/FormSection.h"
#include "ui/widgets/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace olbrix {

// The adjacent literals join into one string, so the space at a break has to stay inside the
// quotes, as in "send " before "it anywhere".
const QString RoutingHintNote::kText
    = QStringLiteral("Add it to the mix, then open Mix to fade it, insert plugins per destination, and send "
                     "it anywhere — including "
                     "a loopback device into another application.");

SourceHeader::SourceHeader(
    const QString& title, const QString& subtitle, const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , m_symbolName(symbol)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(QString(), this);
    outer->addWidget(section);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->setContentsMargins(0, 4, 0, 4);
    auto* icon = secondaryLabel(QString(), this);
    // The column is fixed at 34, a little wider than the symbol's 28, so the title starts at the
    // same place whatever the symbol's shape.
    showSymbol(icon, symbol, 28);
    icon->setFixedWidth(34);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    // Scaled from the label's own font, so a 10 point font gives a 15 point title.
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_subtitle = secondaryLabel(QString(), this);
    m_subtitle->setObjectName(QStringLiteral("headerSubtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    section->rows()->addLayout(row);
    set(title, subtitle);
}

// Leaves the symbol alone: a selection with another symbol needs a new header.
void SourceHeader::set(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

// Read back from the label, which holds the only copy of the text.
QString SourceHeader::title() const
{
    return m_title->text();
}

QString SourceHeader::subtitle() const
{
    return m_subtitle->text();
}

RoutingHintNote::RoutingHintNote(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(QString(), this);
    outer->addWidget(section);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* info = secondaryLabel(QString(), this);
    showSymbol(info, QStringLiteral("info.circle"), 14);
    // Top alignment keeps the symbol beside the first line when the text takes several.
    row->addWidget(info, 0, Qt::AlignTop);
    auto* label = secondaryLabel(kText, this);
    label->setObjectName(QStringLiteral("routingHint"));
    row->addWidget(label, 1);
    section->rows()->addLayout(row);
}

} // namespace olbrix
