/*
 * Builds the tool column and turns its clicks into changes to the canvas or the mix. Each render
 * of the canvas runs sync, which rebuilds the catalogue from the models and hands one group to
 * each view. The views send clicks back as ids, which are looked up in the catalogue last stored,
 * and the action found there goes to perform. Clicks that only open or close something go to the
 * canvas through setRailState; the rail holds no copy of that state, so its look follows at the
 * next sync.
 */
#include "ui/canvas/rail/TivaneCanvasToolRail.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "core/Overloaded.h"
#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/blocks/TivaneCanvasHairline.h"
#include "ui/canvas/blocks/TivaneCanvasScroll.h"
#include "ui/canvas/blocks/TivaneCanvasSymbolButton.h"
#include "ui/canvas/board/TivaneCanvasPatching.h"
#include "ui/canvas/rail/TivaneCanvasToolCatalog.h"
#include "ui/canvas/rail/TivaneCanvasToolGroupView.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/OwnPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace olbrix {

namespace {

namespace Act = TivaneCanvasToolAction;

void colour(QWidget* widget, QPalette::ColorRole role, const QColor& value)
{
    OwnPalette::setColour(*widget, role, value);
}

} // namespace

// Builds only the frame. The groups come with the first rendered signal, as nothing here calls
// sync.
TivaneCanvasToolRail::TivaneCanvasToolRail(
    TivaneCanvasView& view, MixSourcesModel& sources, MixOutputsModel& outputs, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_sources(sources)
    , m_outputs(outputs)
    , m_title(new QLabel(QStringLiteral("TOOLS"), this))
    , m_collapse(new TivaneCanvasSymbolButton(QStringLiteral("chevron.left"), 11, Tivane::dim, this))
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
    , m_keysLine(new TivaneCanvasHairline(false, this))
    , m_keys(new QLabel(
          QStringLiteral(
              "Space Engage \u00B7 Ctrl+R Record \u00B7 Ctrl+T Tidy \u00B7 Del remove \u00B7 wire \u00D7 cut "
              "\u00B7 + splice plug-in"),
          this))
{
    setObjectName(QStringLiteral("canvasToolRail"));
    colour(this, QPalette::Window, TivaneCanvasPalette::rail);
    setAutoFillBackground(true);
    // Open width until the first sync takes the width from the canvas's state.
    setFixedWidth(kOpenWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = new QWidget(this);
    heading->setFixedHeight(40);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(12, 0, 12, 0);
    headingRow->setSpacing(0);
    m_title->setFont(TivaneCanvasFont::tracked(TivaneCanvasFont::mono(10), 1.2));
    colour(m_title, QPalette::WindowText, Tivane::dim);
    headingRow->addWidget(m_title, 1);
    headingRow->addWidget(m_collapse);
    m_collapse->setObjectName(QStringLiteral("canvasRailCollapse"));
    m_collapse->setToolTip(QStringLiteral("Collapse the tools"));
    column->addWidget(heading);
    column->addWidget(new TivaneCanvasHairline(false, this));

    auto* groups = new QVBoxLayout(m_content);
    groups->setContentsMargins(8, 8, 8, 8);
    groups->setSpacing(6);
    // The stretch goes in first and stays last: sync inserts each new group ahead of it, so spare
    // height gathers below the groups instead of spreading them apart.
    groups->addStretch(1);
    TivaneCanvasScroll::setUp(*m_scroll, m_content);
    column->addWidget(m_scroll, 1);

    column->addWidget(m_keysLine);
    m_keys->setFont(TivaneCanvasFont::system(10.5));
    m_keys->setWordWrap(true);
    m_keys->setContentsMargins(12, 12, 12, 12);
    colour(m_keys, QPalette::WindowText, Tivane::dim);
    column->addWidget(m_keys);

    connect(m_collapse, &QAbstractButton::clicked, this, [this] {
        // setRailState takes all three values together, so the two that stay the same are passed
        // back as they are.
        const TivaneCanvasState& state = m_view.state();
        m_view.setRailState(!state.paletteOpen, state.openGroups, state.openTool);
    });
    connect(&m_view, &TivaneCanvasView::rendered, this, &TivaneCanvasToolRail::sync);
}

void TivaneCanvasToolRail::sync()
{
    const TivaneCanvasState& state = m_view.state();
    const bool open = state.paletteOpen;
    // This replaces the whole vector, so pointers got from tool() and references into the old
    // catalogue end here.
    m_groups = tivaneCanvasToolCatalog(
        TivaneCanvasCatalogInput::read(m_view.model(), m_sources, m_outputs, m_view.focusDestID()));

    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    // A view is made once per group id and inserted at the group's index; later passes update it
    // but never move or remove it. This relies on the catalogue keeping the same groups in the
    // same order.
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        const TivaneCanvasToolGroup& group = m_groups[i];
        TivaneCanvasToolGroupView* view = m_groupViews.value(group.id);
        if (!view) {
            view = new TivaneCanvasToolGroupView(m_content);
            m_groupViews.insert(group.id, view);
            column->insertWidget(int(i), view);
            connect(
                view, &TivaneCanvasToolGroupView::headerClicked, this, &TivaneCanvasToolRail::toggleGroup);
            connect(view, &TivaneCanvasToolGroupView::toolClicked, this, &TivaneCanvasToolRail::clickTool);
            connect(
                view, &TivaneCanvasToolGroupView::choiceClicked, this, &TivaneCanvasToolRail::clickChoice);
        }
        // Known views are set again too: the rail or a tool's list may have opened or closed while
        // the group itself stayed equal.
        view->set(group, state.openGroups.contains(group.id), open, state.openTool);
    }

    setFixedWidth(open ? kOpenWidth : kCollapsedWidth);
    m_title->setVisible(open);
    m_collapse->setSymbol(open ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"));
    m_collapse->setToolTip(open ? QStringLiteral("Collapse the tools") : QStringLiteral("Show the tools"));
    // The button was created as a child of the rail, but adding it to the heading's row made the
    // heading its parent, so this finds that row. Collapsed, the 12-point margins leave 34 of the
    // 58 points, and the button is centred in them; open, it sits at the right, after the title.
    if (auto* row = static_cast<QHBoxLayout*>(m_collapse->parentWidget()->layout()))
        row->setAlignment(m_collapse, open ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
    m_keysLine->setVisible(open);
    m_keys->setVisible(open);
}

// Searches the catalogue as sync last stored it and returns null for an id no longer in it. The
// pointer leads into m_groups and must not be kept past the next sync.
const TivaneCanvasTool* TivaneCanvasToolRail::tool(const QString& toolID) const
{
    for (const auto& group : m_groups)
        for (const auto& candidate : group.tools)
            if (candidate.id == toolID)
                return &candidate;
    return nullptr;
}

void TivaneCanvasToolRail::toggleGroup(const QString& groupID)
{
    const TivaneCanvasState& state = m_view.state();
    // A copy, since the state belongs to the canvas. remove returns false when the id was not in
    // the set, which is the case for adding it: from {A, B}, toggling A gives {B}, and toggling it
    // again brings A back.
    QSet<QString> groups = state.openGroups;
    if (!groups.remove(groupID))
        groups.insert(groupID);
    m_view.setRailState(state.paletteOpen, std::move(groups), state.openTool);
}

void TivaneCanvasToolRail::clickTool(const QString& toolID)
{
    const TivaneCanvasTool* clicked = tool(toolID);
    if (!clicked)
        return;
    // A tool with an action acts at once and leaves the open list as it is.
    if (clicked->action) {
        perform(*clicked->action);
        return;
    }
    const TivaneCanvasState& state = m_view.state();
    // Collapsed, nothing counts as expanded: a click picks the list to show once it opens.
    const bool expanded = state.paletteOpen && state.openTool == toolID;
    // One openTool means one list at a time: with A's list showing, a click on A closes it, while
    // a click on B shows B's list in its place.
    m_view.setRailState(
        state.paletteOpen, state.openGroups, expanded ? std::nullopt : std::optional<QString>(toolID));
}

// A choice id is unique only within its tool, so the tool is found first. Either id may have left
// the catalogue, and then the click does nothing.
void TivaneCanvasToolRail::clickChoice(const QString& toolID, const QString& choiceID)
{
    const TivaneCanvasTool* owner = tool(toolID);
    if (!owner)
        return;
    for (const auto& choice : owner->choices)
        if (choice.id == choiceID) {
            perform(choice.action);
            // Leaves the loop at once: if the action led to a sync, the choices being walked have
            // been replaced.
            return;
        }
}

// Visits the action with one handler for each alternative of the variant; a new alternative
// without a handler does not compile.
void TivaneCanvasToolRail::perform(const TivaneCanvasAction& action)
{
    ViewModel& model = m_view.model();
    std::visit(Overloaded {
                   [&](const Act::AddChannel& add) { m_sources.addChannel(add.kind, add.name); },
                   [&](const Act::AddApp& add) {
                       // The name as the application model gives it now; gone, nothing to add.
                       for (const auto& process : model.railProcesses())
                           if (process.id == add.processObjectID) {
                               m_sources.addChannel(AppSource { process.id }, model.displayName(process));
                               return;
                           }
                   },
                   [&](const Act::RemoveChannel& remove) { m_sources.removeChannel(remove.channelID); },
                   [&](const Act::AddSend&) { m_outputs.addSend(); },
                   [&](const Act::RequestPlugin& request) { m_view.requestPlugin(request.destID); },
                   [&](const Act::ToggleOutput& toggle) {
                       // The outputs are read now, not taken from the catalogue, so a change made
                       // since the last render is kept. A destination that is not found counts as
                       // having no outputs.
                       const auto destination = m_outputs.destination(toggle.destID);
                       m_outputs.setOutputs(
                           TivaneCanvasPatching::toggledOutput(
                               destination ? destination->outputUIDs : QStringList(), toggle.uid),
                           toggle.destID);
                   },
               },
        action);
}

} // namespace olbrix
