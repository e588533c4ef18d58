/*
 * Inspector panel for one insert, found by its slot id in a destination's chain. The constructor
 * lays out the fact rows and buttons once; sync() looks the slot up again, stores its position in
 * m_index and refreshes the rows, the bypass text and the arrows. Editor, bypass and remove act by
 * slot id, but the arrows act by m_index, so a move relies on the last sync() having seen the
 * current order.
 */
#include "ui/canvas/panels/TivaneCanvasPluginPanel.h"

#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasRows.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/canvas/panels/TivaneCanvasPanelParts.h"
#include "ui/canvas/panels/TivaneCanvasPanelText.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace olbrix {

namespace {

} // namespace

TivaneCanvasPluginPanel::TivaneCanvasPluginPanel(
    const TivaneCanvasPanelContext& context, QString destID, QUuid slotID, QWidget* parent)
    : TivaneCanvasPanel(context, parent)
    , m_destID(std::move(destID))
    , m_slotID(slotID)
    , m_facts(new TivaneCanvasRows)
    , m_editor(new TivaneCanvasWideButton(QStringLiteral("Open editor"), TivaneCanvasPalette::label, false))
    , m_bypass(new TivaneCanvasWideButton(QStringLiteral("Bypass"), TivaneCanvasPalette::label, false))
    , m_up(new TivaneCanvasWideButton(QStringLiteral("\u2191"), TivaneCanvasPalette::label, false))
    , m_down(new TivaneCanvasWideButton(QStringLiteral("\u2193"), TivaneCanvasPalette::label, false))
    , m_remove(
          new TivaneCanvasWideButton(QStringLiteral("Remove plug-in"), TivaneCanvasPalette::output, false))
    , m_addAfter(new TivaneCanvasWideButton(QStringLiteral("+ Add after"), TivaneCanvasPalette::insert, true))
{
    setBodySpacing(14);
    body()->addWidget(m_facts);
    body()->addWidget(m_editor);
    body()->addWidget(m_bypass);
    // Built without a parent; addLayout() below puts it into the body and so gives both arrows
    // their parent widget.
    auto* arrows = new QHBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(6);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    body()->addLayout(arrows);
    body()->addWidget(m_remove);
    body()->addWidget(m_addAfter);
    body()->addWidget(
        new TivaneCanvasNote(QStringLiteral("Each insert is its own node. Order is signal order \u2014 "
                                            "drag is free layout only; use \u2191\u2193 for the audio "
                                            "path."),
            TivaneCanvasPalette::insert));

    connect(m_editor, &QAbstractButton::clicked, this, [this] { inserts().openEditor(m_slotID, m_destID); });
    connect(
        m_bypass, &QAbstractButton::clicked, this, [this] { inserts().toggleBypass(m_slotID, m_destID); });
    // The target counts places before the insert is taken out: + 2 is one place down.
    connect(m_up, &QAbstractButton::clicked, this,
        [this] { inserts().moveSlot(m_index, m_index - 1, m_destID); });
    // The second of three inserts has m_index 1 and asks for 3, the place after the last; once it
    // is taken out of the list, that place is index 2.
    connect(m_down, &QAbstractButton::clicked, this,
        [this] { inserts().moveSlot(m_index, m_index + 2, m_destID); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { inserts().removeSlot(m_slotID, m_destID); });
    // The request carries the destination alone, not this slot's place.
    connect(m_addAfter, &QAbstractButton::clicked, this, [this] { canvas().requestPlugin(m_destID); });
}

void TivaneCanvasPluginPanel::sync(const TivaneCanvasPanelChoice&)
{
    const auto destination = outputs().destination(m_destID);
    // A missing destination becomes an empty list and so ends in the same branch as a missing
    // slot. The list is a local object, which keeps `found` valid to the end of the method.
    const std::vector<InsertSlot> slotList
        = destination ? destination->chain.slotList() : std::vector<InsertSlot> {};
    const auto found = std::find_if(
        slotList.begin(), slotList.end(), [&](const InsertSlot& s) { return s.id == m_slotID; });
    if (found == slotList.end()) {
        setGone(QStringLiteral("Plug-in gone."));
        // Leaves m_index and the rows at their last values; the body that holds them is hidden.
        return;
    }
    setGone(QString());
    // The arrow handlers read this at click time, so they follow a reordered chain once it has
    // been synced.
    m_index = static_cast<int>(found - slotList.begin());
    const bool bypassed = found->isBypassed;
    const QString warning = inserts().insertWarning(m_slotID);
    // A warning outranks bypass: a bypassed insert with a warning shows the warning text in the
    // bad colour, not "bypassed".
    m_facts->setRows({
        { QStringLiteral("Slot"), TivaneCanvasPanelText::slot(m_index), kKeyGrey },
        { QStringLiteral("Maker"), found->manufacturer, kKeyGrey },
        { QStringLiteral("State"),
            !warning.isEmpty() ? warning
                : bypassed     ? QStringLiteral("bypassed")
                               : QStringLiteral("active"),
            !warning.isEmpty() ? Tivane::bad
                : bypassed     ? TivaneCanvasPalette::routing
                               : Tivane::accent },
    });
    m_bypass->set(
        bypassed ? QStringLiteral("Un-bypass") : QStringLiteral("Bypass"), TivaneCanvasPalette::label, false);
    // The first insert cannot go up and the last cannot go down; a lone insert, index 0 of 1, has
    // both arrows off.
    m_up->setEnabled(m_index > 0);
    m_down->setEnabled(m_index < static_cast<int>(slotList.size()) - 1);
}

} // namespace olbrix
