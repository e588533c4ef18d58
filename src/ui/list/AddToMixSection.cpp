#include "ui/list/AddToMixSection.h"

#include "app/chain/MasterChainController.h"
#include "app/view/ViewModel.h"
#include "ui/widgets/FormSection.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace olbrix {

AddToMixSection::AddToMixSection(ViewModel& model, SourceKind kind, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_kind(kind)
    , m_name(name)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(QStringLiteral("Mix"), this);
    outer->addWidget(section);
    m_inMix = secondaryLabel(QStringLiteral("\u2713 In the mix"), this);
    m_inMix->setProperty("symbol", QStringLiteral("checkmark.circle"));
    m_add = new QPushButton(QStringLiteral("+ Add to Mix"), this);
    m_add->setObjectName(QStringLiteral("addToMix"));
    m_add->setProperty("symbol", QStringLiteral("plus"));
    section->rows()->addWidget(m_inMix);
    section->rows()->addWidget(m_add, 0, Qt::AlignLeft);
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.chain().addChannel(m_kind, m_name); });
    sync();
}

void AddToMixSection::sync()
{
    const auto& channels = m_model.chain().channels();
    const bool inMix = std::any_of(channels.begin(), channels.end(),
        [this](const MixChannel& channel) { return channel.kind == m_kind; });
    m_inMix->setVisible(inMix);
    m_add->setVisible(!inMix);
}

} // namespace olbrix
