/*
 * Shows either a note that a source is in the mix or a button that adds it. The button only calls
 * the sources model, and the section does not listen to that model, so its owner has to call sync
 * after the mix changes for the two to swap.
 */
#include "ui/list/AddToMixSection.h"

#include "app/chain/MixSourcesModel.h"
#include "ui/widgets/FormSection.h"
#include "ui/widgets/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace olbrix {

AddToMixSection::AddToMixSection(MixSourcesModel& sources, SourceKind kind, QString name, QWidget* parent)
    : QWidget(parent)
    , m_sources(sources)
    , m_kind(kind)
    , m_name(std::move(name))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(QStringLiteral("Mix"), this);
    outer->addWidget(section);
    m_inMixRow = new QWidget(this);
    auto* inMix = new QHBoxLayout(m_inMixRow);
    inMix->setContentsMargins(0, 0, 0, 0);
    auto* check = secondaryLabel(QString(), m_inMixRow);
    showSymbol(check, QStringLiteral("checkmark.circle"), 14);
    inMix->addWidget(check);
    m_inMix = secondaryLabel(QStringLiteral("In the mix"), m_inMixRow);
    m_inMix->setProperty("symbol", QStringLiteral("checkmark.circle"));
    inMix->addWidget(m_inMix, 1);
    m_add = new QPushButton(QStringLiteral("+ Add to Mix"), this);
    m_add->setObjectName(QStringLiteral("addToMix"));
    m_add->setProperty("symbol", QStringLiteral("plus"));
    section->rows()->addWidget(m_inMixRow);
    // Aligned left, the button keeps its own width instead of filling the row.
    section->rows()->addWidget(m_add, 0, Qt::AlignLeft);
    connect(m_add, &QPushButton::clicked, this, [this] { m_sources.addChannel(m_kind, m_name); });
    // Neither row has been hidden so far; this leaves just the fitting one.
    sync();
}

void AddToMixSection::sync()
{
    const bool inMix = m_sources.hasSource(m_kind);
    // The whole row is hidden, so the tick goes along with its label.
    m_inMixRow->setVisible(inMix);
    m_add->setVisible(!inMix);
}

} // namespace olbrix
