/*
 * Shows the mix as a graph and turns clicks, keys and the sidebar's selection into calls on the
 * mix and capture models or changes of the shared state. Changes meet in scheduleRender, which
 * folds a burst of them into one pass. That pass, renderNow, finds the capture controller,
 * rebuilds the graph from the models, draws the board and then emits `rendered`, on which the
 * header, rail, inspector and strip read the new values. A hidden canvas only notes that it is out
 * of date and renders when it is next shown.
 */
#include "ui/canvas/TivaneCanvasView.h"

#include "app/chain/MasterChainModel.h"
#include "app/chain/MixDestination.h"
#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/PickerCatalog.h"
#include "app/view/ViewModel.h"
#include "core/OutputSelection.h"
#include "ui/canvas/TivaneCanvasSelection.h"
#include "ui/canvas/blocks/TivaneCanvasHairline.h"
#include "ui/canvas/board/TivaneCanvasBoard.h"
#include "ui/canvas/graph/TivaneCanvasSnapshotReader.h"
#include "ui/canvas/header/TivaneCanvasHeader.h"
#include "ui/canvas/inspector/TivaneCanvasInspector.h"
#include "ui/canvas/rail/TivaneCanvasToolRail.h"
#include "ui/canvas/strip/TivaneCanvasStatusStrip.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/FocusSafety.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/PluginPickerSheet.h"
#include "ui/widgets/PluginSheetHost.h"
#include "ui/widgets/ReadingOrder.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace olbrix {

namespace {

QVBoxLayout* slotIn(QWidget* holder)
{
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void paint(QWidget* widget, const QColor& background)
{
    OwnPalette::setColour(*widget, QPalette::Window, background);
    OwnPalette::setColour(*widget, QPalette::WindowText, Tivane::text);
    OwnPalette::setColour(*widget, QPalette::Text, Tivane::text);
    // A child widget shows its parent's background unless it fills its own, so without this the
    // Window colour set above would not appear.
    widget->setAutoFillBackground(true);
}

} // namespace

// The panels get the capture controller through a function rather than as a pointer, because
// m_capture is set anew by each render and is null until a controller exists.
TivaneCanvasView::TivaneCanvasView(ViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_mix(model.chain().shown())
    , m_selection(model.selection())
    , m_panelContext {
        .model = model,
        .mix = m_mix,
        .selection = m_selection,
        .graph = m_graph,
        .capture = [this] { return m_capture; },
        .select = [this](const std::optional<QString>& nodeID) { setSelectedID(nodeID); },
        .requestPlugin = [this](const QString& destinationID) { requestPlugin(destinationID); },
        .toggleRecord = [this] { toggleRecord(); },
        .lookChanged = [this] { bumpLookEpoch(); },
    }
    , m_renderTimer(new QTimer(this))
    , m_plugins(new PluginSheetHost(model, this))
{
    setObjectName(QStringLiteral("canvasView"));
    paint(this, Tivane::bg);
    // The board draws nothing of the sheet: its opening and closing render nothing.
    connect(m_plugins, &PluginSheetHost::changed, this, [this] {
        // The target is kept while a sheet exists and forgotten once the host reports that there
        // is none.
        if (!m_plugins->sheet())
            m_state.pluginTarget.reset();
    });

    m_renderTimer->setSingleShot(true);
    // An interval of zero fires once control returns to the event loop, so ten model signals sent
    // from one call lead to one render.
    m_renderTimer->setInterval(0);
    connect(m_renderTimer, &QTimer::timeout, this, &TivaneCanvasView::renderWhenShown);

    TivaneCanvasBoard::Actions actions;
    actions.patch = [this](const TivaneCanvasPatching::Action& action) {
        if (const auto* route = std::get_if<TivaneCanvasPatching::ToggleRoute>(&action)) {
            m_mix.sources.toggleRoute(route->channelID, route->destID);
        } else if (const auto* output = std::get_if<TivaneCanvasPatching::ToggleOutput>(&action)) {
            // An unknown destination is read as one without outputs, so the toggle starts from an
            // empty list.
            const auto destination = m_mix.outputs.destination(output->destID);
            m_mix.outputs.setOutputs(TivaneCanvasPatching::toggledOutput(
                                         destination ? destination->outputUIDs : QStringList(), output->uid),
                output->destID);
        }
    };
    actions.disconnect = [this](const TivaneCanvasGraph::Link::Disconnect& cut) {
        if (const auto* route = std::get_if<TivaneCanvasGraph::Link::Route>(&cut)) {
            // toggleRoute flips the route, so a cut of a route that is already gone would connect
            // it again without this check.
            if (m_mix.sources.isRouted(route->channelID, route->destID))
                m_mix.sources.toggleRoute(route->channelID, route->destID);
        } else if (const auto* output = std::get_if<TivaneCanvasGraph::Link::Output>(&cut)) {
            // A destination that has gone since the board was drawn is left alone here, while the
            // patch action above carries on with an empty list.
            if (const auto destination = m_mix.outputs.destination(output->destID))
                m_mix.outputs.setOutputs(
                    toggledOutputs(destination->outputUIDs, output->uid, false), output->destID);
        }
    };
    actions.requestPlugin = [this](const QString& id) { requestPlugin(id); };
    actions.addSystemMix
        = [this] { m_mix.sources.addChannel(SystemMixSource {}, QStringLiteral("System Mix")); };
    // The board passes just the process ID. If that process has left the list by the time of the
    // click, no channel is added.
    actions.addApp = [this](std::uint32_t id) {
        // The name as the application model gives it at the moment of the click.
        for (const auto& process : m_model.railProcesses())
            if (process.id == id) {
                m_mix.sources.addChannel(AppSource { id }, m_model.displayName(process));
                return;
            }
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    // The holders are placed first and their parts put in further down, so the layout's order does
    // not depend on the order in which the parts are built.
    m_headerSlot = slotIn(header);
    column->addWidget(header);
    column->addWidget(new TivaneCanvasHairline(false, this));

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    auto* rail = new QWidget(this);
    m_railSlot = slotIn(rail);
    middle->addWidget(rail);
    middle->addWidget(new TivaneCanvasHairline(true, this));
    m_board = new TivaneCanvasBoard(m_state, std::move(actions), this);
    // The stretch of 1 gives the board the width that the rail and the fixed-width inspector leave
    // over.
    middle->addWidget(m_board, 1);
    middle->addWidget(new TivaneCanvasHairline(true, this));
    m_inspectorColumn = new QWidget(this);
    m_inspectorColumn->setObjectName(QStringLiteral("canvasInspector"));
    m_inspectorColumn->setFixedWidth(kInspectorWidth);
    paint(m_inspectorColumn, TivaneCanvasPalette::rail);
    m_inspectorSlot = slotIn(m_inspectorColumn);
    middle->addWidget(m_inspectorColumn);
    column->addLayout(middle, 1);

    column->addWidget(new TivaneCanvasHairline(false, this));
    auto* status = new QWidget(this);
    m_statusSlot = slotIn(status);
    column->addWidget(status);

    // The parts read each render through `rendered`; they exist before the first.
    m_header = new TivaneCanvasHeader(*this, m_mix.run, m_mix.outputs, m_mix.figures, header);
    m_headerSlot->addWidget(m_header);
    m_rail = new TivaneCanvasToolRail(*this, m_mix.sources, m_mix.outputs, rail);
    m_railSlot->addWidget(m_rail);
    m_inspector = new TivaneCanvasInspector(*this, m_inspectorColumn);
    m_inspectorSlot->addWidget(m_inspector);
    m_strip = new TivaneCanvasStatusStrip(*this, m_mix.run, m_mix.outputs, m_mix.figures, status);
    m_statusSlot->addWidget(m_strip);

    ReadingOrder::readInRegions(this, { header, rail, m_board, m_inspectorColumn, status });

    connect(m_board, &TivaneCanvasBoard::selectionChanged, this, &TivaneCanvasView::scheduleRender);
    connect(m_board, &TivaneCanvasBoard::movedChanged, this, &TivaneCanvasView::scheduleRender);

    // The whole screen takes the keyboard focus, without a focus ring: the board holds it for
    // the screen, and the keys are the board's.
    m_board->setFocusPolicy(Qt::StrongFocus);
    // Focus given to this view lands on the board, where the shortcuts below need it to be.
    setFocusProxy(m_board);
    FocusSafety::setFocusHome(m_board);
    addShortcut(QKeySequence(Qt::Key_Space), &TivaneCanvasView::toggleEngage);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), &TivaneCanvasView::toggleRecord);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), &TivaneCanvasView::tidy);
    addShortcut(QKeySequence(Qt::Key_Delete), &TivaneCanvasView::deleteSelection);
    // The other desktop's Delete key is this keyboard's Backspace.
    addShortcut(QKeySequence(Qt::Key_Backspace), &TivaneCanvasView::deleteSelection);

    connect(&m_model, &ViewModel::devicesChanged, this, &TivaneCanvasView::scheduleRender);
    connect(&m_model, &ViewModel::processesChanged, this, &TivaneCanvasView::scheduleRender);
    connect(&m_model, &ViewModel::captureCreated, this, &TivaneCanvasView::scheduleRender);
    // Goes through followSelection rather than straight to a render, because the selected node has
    // to be worked out again first.
    connect(&m_model, &ViewModel::selectionChanged, this, &TivaneCanvasView::followSelection);

    // Called directly and not through the timer, since selectFromSidebar looks nodes up in the
    // graph this builds. If a node is then selected, a second render is scheduled to show it.
    renderNow();
    selectFromSidebar();
}

TivaneCanvasView::~TivaneCanvasView()
{
    delete m_plugins; // the sheet goes while the view is whole
    // pluginSheet() tests for null, so a part that asks for the sheet while it is being deleted
    // below gets none.
    m_plugins = nullptr;
    m_renderTimer->stop();
    // The parts go first: they hold the model and the state.
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Left to the QWidget destructor, the children would be deleted after this class's members,
    // and so after the state they work on. The loop runs over a separate list, which a child
    // leaving its parent does not disturb.
    qDeleteAll(children);
}

// The keys act only while the board has the focus: a text field, a control reached with Tab or
// the plug-in picker keeps its own Space and Delete.
void TivaneCanvasView::addShortcut(const QKeySequence& key, void (TivaneCanvasView::*action)())
{
    auto* shortcut = new QShortcut(key, m_board);
    // With this context the shortcut answers while its parent, the board, has the focus itself;
    // focus in one of the board's child widgets does not count.
    shortcut->setContext(Qt::WidgetShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action] { (this->*action)(); });
}

void TivaneCanvasView::scheduleRender()
{
    // Starting a running timer would begin its wait afresh, so a render that is already due keeps
    // its place and later requests join it.
    if (!m_renderTimer->isActive())
        m_renderTimer->start();
}

// A canvas off screen (another style took its place) does not render: nothing would show it,
// and the application may be tearing down what it reads.
void TivaneCanvasView::renderWhenShown()
{
    if (!isVisible()) {
        // Remembered for showEvent, which makes up for the skipped render.
        m_stale = true;
        return;
    }
    renderNow();
}

void TivaneCanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown at launch, by a style switch or a pair flip: the keys work at once. (A window coming
    // back from the desktop's minimise keeps the focus it had.)
    if (!event->spontaneous())
        m_board->setFocus(Qt::OtherFocusReason);
    // Renders at once rather than through the timer, so the board has the current graph before it
    // is painted.
    if (m_stale)
        renderNow();
}

// Reads the models as they are now, but takes m_capture from the last render. The result is
// returned and not stored: renderNow and followSelection put it in m_graph, while deleteSelection
// just looks at it.
TivaneCanvasGraph TivaneCanvasView::buildGraph()
{
    const auto snapshot
        = readTivaneCanvasSnapshot(m_mix, m_model.devices(), m_model.defaultOutputID(), m_capture);
    return TivaneCanvasGraph::build(snapshot, m_state.layout, m_state.moved);
}

void TivaneCanvasView::renderNow()
{
    // This pass covers whatever the timer was waiting to draw, so a pending render is dropped. The
    // flag is cleared for the same reason.
    m_renderTimer->stop();
    m_stale = false;
    watchChain();
    // Once armed, capture() creates the controller if need be; before that, loadedCapture() finds
    // an existing one, so looking at the canvas creates none. This has to come before buildGraph,
    // which puts the controller's state into the snapshot.
    m_capture = m_state.captureArmed ? &m_model.capture() : m_model.loadedCapture();
    if (m_capture)
        watchCapture(*m_capture);
    m_graph = buildGraph();

    std::vector<TivaneCanvasEmptyState::App> apps;
    // The running applications are offered as a starting point while the mix has no channels. With
    // a channel present the process list is not read and `apps` stays empty.
    const bool isEmpty = m_mix.sources.channels().empty();
    if (isEmpty)
        for (const auto& process : m_model.railProcesses()) {
            // Stops before the display name is asked for, so no names are fetched beyond those the
            // board is given.
            if (apps.size() == TivaneCanvasEmptyState::kMaxApps)
                break;
            apps.push_back({ process.id, m_model.displayName(process) });
        }
    m_board->render(m_graph, m_mix.run.isEngaged(), isEmpty, apps);
    // Comes last because the listeners read the graph and the capture controller, which must both
    // belong to this render.
    emit rendered();
}

// Called by each render, but connects once. The flag is needed because Qt cannot recognise a
// repeated connection to a lambda: without it, each render would add another set. With `this` as
// the context, the connections end with the view.
void TivaneCanvasView::watchChain()
{
    if (m_watchingChain)
        return;
    m_watchingChain = true;
    const auto later = [this] { scheduleRender(); };
    connect(&m_mix.sources, &MixSourcesModel::channelsChanged, this, later);
    connect(&m_mix.sources, &MixSourcesModel::sourceChanged, this, later);
    connect(&m_mix.outputs, &MixOutputsModel::destinationsChanged, this, later);
    // A render draws again only the tiles whose nodes changed.
    connect(&m_mix.outputs, &MixOutputsModel::destinationChanged, this, later);
    connect(&m_mix.sources, &MixSourcesModel::presenceChanged, this, later);
    connect(&m_mix.run, &MixRunModel::isEngagedChanged, this, later);
    connect(&m_mix.run, &MixRunModel::statusLineChanged, this, later);
    connect(&m_mix.figures, &MixFiguresModel::latencyMsChanged, this, later);
    connect(&m_mix.figures, &MixFiguresModel::underrunsChanged, this, later);
    connect(&m_mix.inserts, &MixInsertsModel::isBusyChanged, this, later);
    connect(&m_mix.figures, &MixFiguresModel::sourcePeaksChanged, this, later);
}

// Also called by each render that has a controller. Comparing the pointer keeps the same
// controller from being connected again.
void TivaneCanvasView::watchCapture(CaptureController& capture)
{
    if (m_watchedCapture == &capture)
        return;
    m_watchedCapture = &capture;
    const auto later = [this] { scheduleRender(); };
    connect(&capture, &CaptureController::isRecordingChanged, this, later);
    connect(&capture, &CaptureController::elapsedChanged, this, later);
    connect(&capture, &CaptureController::peakChanged, this, later);
    connect(&capture, &CaptureController::statusLineChanged, this, later);
    connect(&capture, &CaptureController::sourceChanged, this, later);
    connect(&capture, &CaptureController::lastRecordingChanged, this, later);
}

SourceKind TivaneCanvasView::recordSource() const
{
    return TivaneCanvasSelection::recordSource(m_selection);
}

QString TivaneCanvasView::focusDestID() const
{
    return TivaneCanvasSelection::focusDestID(m_graph, m_state.selectedID);
}

// A selection without a node in the graph clears the canvas's selection instead of leaving the old
// node selected.
void TivaneCanvasView::selectFromSidebar()
{
    setSelectedID(
        TivaneCanvasSelection::nodeID(m_selection, m_graph, m_mix.sources.channels(), m_model.devices()));
}

void TivaneCanvasView::followSelection(const ChannelSelection& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    // Rebuilt now because the drawn graph may lag behind the mix while a render is pending, and
    // the lookup in the next step would miss a node added since.
    m_graph = buildGraph();
    selectFromSidebar();
    // Asked for even if the node stays the same. Going from one application outside the mix to
    // another leaves no node selected both times, yet recordSource() changes and the parts have to
    // show it.
    scheduleRender();
}

// An unchanged ID schedules nothing, so callers may pass the same node repeatedly at no cost.
void TivaneCanvasView::setSelectedID(const std::optional<QString>& id)
{
    if (m_state.selectedID == id)
        return;
    m_state.selectedID = id;
    scheduleRender();
}

void TivaneCanvasView::setLayout(TivaneCanvasLayout layout)
{
    if (m_state.layout == layout)
        return;
    m_state.layout = layout;
    scheduleRender();
}

void TivaneCanvasView::bumpLookEpoch()
{
    ++m_state.lookEpoch;
    scheduleRender();
}

// Replaces the three rail values together and renders without comparing them with the old ones.
void TivaneCanvasView::setRailState(
    bool paletteOpen, QSet<QString> openGroups, std::optional<QString> openTool)
{
    m_state.paletteOpen = paletteOpen;
    m_state.openGroups = std::move(openGroups);
    m_state.openTool = std::move(openTool);
    scheduleRender();
}

// Asks for no render itself: the run model's isEngagedChanged, connected in watchChain, brings one
// when the state really changes.
void TivaneCanvasView::toggleEngage()
{
    if (m_mix.run.isEngaged())
        m_mix.run.disengage();
    else
        m_mix.run.engage();
}

// Creates nothing by itself. It sets the flag with which the next render calls capture(), and
// nothing in this class clears that flag again.
void TivaneCanvasView::armCapture()
{
    if (m_state.captureArmed)
        return;
    m_state.captureArmed = true;
    scheduleRender();
}

void TivaneCanvasView::toggleRecord()
{
    // A take begun anywhere stops here, whoever made the controller.
    if (m_capture && m_capture->isRecording()) {
        m_capture->stop();
        return;
    }
    armCapture();
    // Taken from the model directly, because m_capture may still be null until the scheduled
    // render has run.
    CaptureController& capture = m_model.capture();
    const CaptureController::Source source = recordSource();
    // The source is settled before recording starts, and set only when it differs. With an output
    // device selected, for example, recordSource() gives the system mix.
    if (capture.source() != source)
        capture.setSource(source);
    capture.record();
}

// Without moved positions the next graph takes its places from the layout alone, and the higher
// token, say 0 to 1, has the board fit that graph into view.
void TivaneCanvasView::tidy()
{
    m_state.moved.clear();
    ++m_state.fitToken;
    scheduleRender();
}

void TivaneCanvasView::deleteSelection()
{
    if (!m_state.selectedID)
        return;
    // The graph as the mix is now, not as it was last drawn.
    const TivaneCanvasGraph graph = buildGraph();
    // The selected node may have left the mix since the last render; then there is nothing to
    // delete.
    const TivaneCanvasNode* node = graph.node(m_state.selectedID);
    if (!node)
        return;
    if (const auto* source = std::get_if<TivaneCanvasKind::Source>(&node->kind.value)) {
        const QString id = source->channelID;
        // Removes the channel from the mix as a whole, not just one of its routes, and then drops
        // the selection, whose node is gone.
        m_mix.sources.removeChannel(id);
        setSelectedID(std::nullopt);
        return;
    }
    const bool bus = std::holds_alternative<TivaneCanvasKind::Bus>(node->kind.value);
    const bool rack = std::holds_alternative<TivaneCanvasKind::Rack>(node->kind.value);
    // A bus and its rack stand for the same destination, so deleting either removes that send.
    // Nodes of other kinds, such as outputs, are left as they are.
    if (!bus && !rack)
        return;
    // The optional is read without a test, which relies on the kinds let through above, bus and
    // rack, having a destination.
    const QString destination = *node->kind.destinationID();
    if (destination == MixDestination::mainID)
        return; // Main stays
    m_mix.outputs.removeSend(destination);
    setSelectedID(std::nullopt);
}

PluginPickerSheet* TivaneCanvasView::pluginSheet() const
{
    return m_plugins ? m_plugins->sheet() : nullptr;
}

void TivaneCanvasView::requestPlugin(const QString& destinationID)
{
    // One sheet at a time: a request made while a sheet is open is ignored, and the open sheet
    // keeps its target.
    if (m_plugins->sheet())
        return;
    // Set before the sheet opens, so that whatever the opening sets off already finds the target
    // in the state.
    m_state.pluginTarget = TivaneCanvasPluginTarget { destinationID };
    m_plugins->open(destinationID);
    scheduleRender();
}

} // namespace olbrix
