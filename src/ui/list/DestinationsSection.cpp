/*
 * Shows one section per destination of the mix, with the button that adds a send below them.
 * DestinationsSection::sync() matches the model's destinations to existing sections by id, so a
 * section keeps its widgets, and any focus in them, while its destination exists. The buttons only
 * call the outputs model; the widgets change when the owner next calls sync(), as ChannelView does
 * when the destinations change. Each DestinationSection passes its sync on to its output picker
 * and inserts block.
 */
#include "ui/list/DestinationsSection.h"

#include "app/chain/MixOutputsModel.h"
#include "ui/list/InsertsBlock.h"
#include "ui/list/ListDestinationParts.h"
#include "ui/list/OutputPicker.h"
#include "ui/widgets/FocusSafety.h"
#include "ui/widgets/FormSection.h"
#include "ui/widgets/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace olbrix {

// Whether this is Main is settled here for good: it picks the symbol and decides if there is a
// remove button. The name label stays empty until the first sync().
DestinationSection::DestinationSection(const ListDestinationParts& parts, const QString& destinationID,
    bool isMain, const std::function<void(const QString&)>& requestPlugin, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("destination:") + destinationID);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(QString(), this);
    outer->addWidget(section);

    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    const QString symbolName
        = isMain ? QStringLiteral("speaker.wave.2") : QStringLiteral("arrow.up.right.square");
    m_symbol = new QLabel(header);
    showSymbol(m_symbol, symbolName); // decorative: a speaker for Main, not a fold-out triangle
    m_name = new QLabel(header);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    line->addWidget(m_symbol);
    line->addWidget(m_name);
    line->addStretch(1);
    // Main cannot be removed, so m_remove stays null for it and removeButton() returns null.
    if (!isMain) {
        m_remove = new QToolButton(header);
        showSymbol(m_remove, QStringLiteral("trash"));
        m_remove->setAccessibleName(QStringLiteral("Remove"));
        m_remove->setToolTip(QStringLiteral("Remove this send"));
        m_remove->setAutoRaise(true);
        FocusSafety::guardDestructive(m_remove);
        line->addWidget(m_remove);
        // The id is captured by value because the constructor's argument is gone by the time of a
        // click; the outputs are captured by reference and must still exist then.
        connect(m_remove, &QToolButton::clicked, this,
            [&outputs = parts.outputs, destinationID] { outputs.removeSend(destinationID); });
    }
    section->setHeaderWidget(header);

    m_outputs = new OutputPicker(parts.devices, parts.outputs, destinationID, this);
    m_inserts
        = new InsertsBlock(parts.outputs, parts.inserts, parts.figures, destinationID, requestPlugin, this);
    section->rows()->addWidget(m_outputs);
    section->rows()->addWidget(m_inserts);
}

// Only the name is handed in; the inserts block looks its destination up again by id.
void DestinationSection::sync(const QString& name)
{
    m_name->setText(name);
    m_outputs->sync();
    m_inserts->sync();
}

DestinationsSection::DestinationsSection(
    const ListDestinationParts& parts, std::function<void(const QString&)> requestPlugin, QWidget* parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_requestPlugin(std::move(requestPlugin))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The sections have a layout of their own, apart from the "Add Send" section, so that an index
    // in m_sections equals a destination's position. sync() relies on this.
    auto* holder = new QWidget(this);
    m_sections = new QVBoxLayout(holder);
    m_sections->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(holder);

    auto* last = new FormSection(QString(), this);
    m_addSend = new QPushButton(QStringLiteral("+ Add Send"), last);
    m_addSend->setObjectName(QStringLiteral("addSend"));
    m_addSend->setProperty("symbol", QStringLiteral("plus"));
    connect(m_addSend, &QPushButton::clicked, this, [this] { m_parts.outputs.addSend(); });
    last->rows()->addWidget(m_addSend, 0, Qt::AlignLeft);
    last->rows()->addWidget(captionLabel(
        QStringLiteral(
            "A send is another output with its own plugins — point one at a loopback device and it feeds "
            "your recording application, no driver. Route any source to it from the branch menu."),
        last));
    outer->addWidget(last);
    sync();
}

// Moves each section still wanted from m_byID to `kept`, so what remains in m_byID afterwards has
// no destination. For example, when A, B, C becomes A, C, section A stays at 0, C is found at 2
// and moved to 1, and B is left over and dropped.
void DestinationsSection::sync()
{
    std::map<QString, DestinationSection*> kept;
    int position = 0;
    for (const auto& destination : m_parts.outputs.destinations()) {
        DestinationSection* section = nullptr;
        if (auto it = m_byID.find(destination.id); it != m_byID.end()) {
            section = it->second;
            m_byID.erase(it);
        } else {
            section
                = new DestinationSection(m_parts, destination.id, destination.isMain, m_requestPlugin, this);
        }
        // A new section has index -1 and is therefore inserted as well. One already in place is
        // not touched.
        if (m_sections->indexOf(section) != position) {
            m_sections->removeWidget(section);
            m_sections->insertWidget(position, section);
            section->show();
        }
        section->sync(destination.name);
        kept.emplace(destination.id, section);
        ++position;
    }
    // Hidden and taken out of the layout now, as the deferred deletion comes later.
    for (auto& [id, gone] : m_byID) {
        m_sections->removeWidget(gone);
        gone->hide();
        gone->deleteLater(); // its own trash button may be what removed it
    }
    // The map is ordered by id; the order on screen is held by the layout alone.
    m_byID = std::move(kept);
}

// Returns null for an id without a section, which ChannelView::syncDestination() answers with a
// full render.
DestinationSection* DestinationsSection::section(const QString& destinationID) const
{
    auto it = m_byID.find(destinationID);
    return it == m_byID.end() ? nullptr : it->second;
}

} // namespace olbrix
