#include "ui/list/SourceHeader.h"

#include "ui/widgets/FormSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace olbrix {

namespace {

// Stand-ins for the system symbols these views name; the name itself is kept as a property.
QString glyphFor(const QString& symbol)
{
    if (symbol == QLatin1String("slider.vertical.3"))
        return QStringLiteral("\u2630");
    if (symbol == QLatin1String("app"))
        return QStringLiteral("\u25A2");
    if (symbol == QLatin1String("mic"))
        return QStringLiteral("\u25C9");
    if (symbol == QLatin1String("hifispeaker"))
        return QStringLiteral("\u25C8");
    return QStringLiteral("\u25CF");
}

} // namespace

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
    auto* icon = secondaryLabel(glyphFor(symbol), this);
    icon->setProperty("symbol", symbol);
    QFont iconFont = icon->font();
    iconFont.setPointSizeF(22);
    icon->setFont(iconFont);
    icon->setFixedWidth(34);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("headerTitle"));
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

void SourceHeader::set(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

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
    auto* label = secondaryLabel(QStringLiteral("\u24D8 ") + kText, this);
    label->setObjectName(QStringLiteral("routingHint"));
    label->setProperty("symbol", QStringLiteral("info.circle"));
    section->rows()->addWidget(label);
}

} // namespace olbrix
