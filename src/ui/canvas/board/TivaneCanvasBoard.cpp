#include "ui/canvas/board/TivaneCanvasBoard.h"

#include "ui/canvas/TivaneCanvasState.h"
#include "ui/canvas/board/TivaneCanvasDamage.h"
#include "ui/canvas/board/TivaneCanvasNodeGeometry.h"
#include "ui/canvas/board/TivaneCanvasZoomControls.h"
#include "ui/canvas/looks/TivaneCanvasCustomize.h"
#include "ui/canvas/looks/TivaneCanvasPhotoCache.h"
#include "ui/palettes/Tivane.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>
#include <utility>

namespace olbrix {

namespace {

namespace Geometry = TivaneCanvasBoardGeometry;
namespace NodeGeometry = TivaneCanvasNodeGeometry;
namespace Painter = TivaneCanvasBoardPainter;

// The least a board is given, and the most it asks for its tiles to read (fitted to a smaller
// board, a larger graph zooms out instead).
constexpr QSize kLeastSize(80, 80);
constexpr QSizeF kMostAsked(720, 520);

const QString kPortHelp = QStringLiteral("Drag to another node to patch \u2014 drop again to unpatch");
const QString kInsertHelp = QStringLiteral("Insert a plug-in on this chain");
const QString kDisconnectHelp = QStringLiteral("Disconnect this wire");

// The tile and the two text lines under it take presses; the gap beside the tile does not.
bool onTile(QPointF position, QPointF world)
{
    return NodeGeometry::tileRect(position).contains(world);
}

bool onTitles(QPointF position, QPointF world)
{
    const QRectF titles(
        position.x(), position.y() + TivaneCanvasGraph::kTileSize + 9, TivaneCanvasGraph::kColumnWidth, 34);
    return titles.contains(world);
}

bool onPort(QPointF position, QPointF world)
{
    for (const auto port : NodeGeometry::allPorts) {
        const QPointF centre = NodeGeometry::portCentre(position, port);
        const QPointF d = world - centre;
        if (d.x() * d.x() + d.y() * d.y() <= std::pow(NodeGeometry::kPortDiameter / 2, 2))
            return true;
    }
    return false;
}

double length(QPointF p)
{
    return std::hypot(p.x(), p.y());
}

} // namespace

TivaneCanvasBoard::TivaneCanvasBoard(TivaneCanvasState& state, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_actions(std::move(actions))
    , m_zoomControls(new TivaneCanvasZoomControls(this))
    , m_emptyState(new TivaneCanvasEmptyState(this))
{
    setObjectName(QStringLiteral("canvasBoard"));
    setMouseTracking(false);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    // No minimum size of its own: a set one would stand in for the room it asks for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_emptyState->hide();
    connect(
        m_zoomControls, &TivaneCanvasZoomControls::zoomOut, this, [this] { stepZoom(-Geometry::kZoomStep); });
    connect(
        m_zoomControls, &TivaneCanvasZoomControls::zoomIn, this, [this] { stepZoom(Geometry::kZoomStep); });
    connect(m_zoomControls, &TivaneCanvasZoomControls::fit, this, &TivaneCanvasBoard::fit);
    connect(m_emptyState, &TivaneCanvasEmptyState::addSystemMix, this, [this] {
        if (m_actions.addSystemMix)
            m_actions.addSystemMix();
    });
    connect(m_emptyState, &TivaneCanvasEmptyState::addApp, this, [this](std::uint32_t id) {
        if (m_actions.addApp)
            m_actions.addApp(id);
    });
    m_zoomControls->setZoom(m_state.zoom);
}

TivaneCanvasBoard::~TivaneCanvasBoard() = default;

void TivaneCanvasBoard::render(
    TivaneCanvasGraph graph, bool engaged, bool isEmpty, const std::vector<TivaneCanvasEmptyState::App>& apps)
{
    // Only tiles whose nodes changed repaint while the rest of the picture stays as drawn.
    std::optional<QStringList> damage;
    if (engaged == m_engaged && m_state.selectedID == m_renderedSelection && !isEmpty
        && m_emptyState->isHidden())
        damage = TivaneCanvasDamage::changedNodes(m_graph, graph);
    const QHash<QString, TivaneCanvasTileLook> looksBefore = std::exchange(m_looks, {});
    m_renderedSelection = m_state.selectedID;
    m_graph = std::move(graph);
    m_links = m_graph.links();
    m_engaged = engaged;
    readLooks();
    if (isEmpty) {
        m_emptyState->setApps(apps);
        m_emptyState->adjustSize();
    }
    m_emptyState->setVisible(isEmpty);
    // The panel grew or shrank (an application came or went): it and the graph make room again.
    const bool panelMoved = isEmpty && m_emptyState->size() != m_panel.size();
    placeOverlays();

    const QString key = Geometry::fitKey(m_graph);
    // Flow and hub share a direction and keep the view, unless the new layout would leave a
    // node off the board (hub spreads wider than flow).
    const bool layoutLeavesNodesOut = m_fitLayout && *m_fitLayout != m_state.layout
        && !Geometry::showsEveryNode(m_graph, view(), QSizeF(size()));
    m_fitLayout = m_state.layout;
    if (key != m_fitKey || m_fitToken != m_state.fitToken || panelMoved || layoutLeavesNodesOut) {
        m_fitKey = key;
        m_fitToken = m_state.fitToken;
        fit();
        damage.reset();
    }
    if (!damage) {
        redraw();
        return;
    }
    for (const auto& node : m_graph.nodes)
        if (damage->contains(node.id) || !(looksBefore.value(node.id) == m_looks.value(node.id)))
            redraw(boardRect(TivaneCanvasDamage::paintedRect(m_graph.positions.value(node.id))));
}

QRect TivaneCanvasBoard::boardRect(const QRectF& world) const
{
    return QRectF(toBoard(world.topLeft()), toBoard(world.bottomRight()))
        .normalized()
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}

void TivaneCanvasBoard::readLooks()
{
    // The looks live in the stored settings; a render reads them again, so a changed look or a
    // photo deleted on disk shows at once. Photos decode once per file version.
    m_looks.clear();
    auto& photos = TivaneCanvasPhotoCache::shared();
    for (const auto& node : m_graph.nodes) {
        TivaneCanvasTileLook look;
        if (const auto url = TivaneCanvasCustomize::photoURL(node.id))
            look.photo = photos.crop(url->toLocalFile());
        look.symbol = TivaneCanvasCustomize::symbol(node.id).value_or(node.glyph);
        m_looks.insert(node.id, look);
    }
}

Geometry::View TivaneCanvasBoard::view() const
{
    return Geometry::View { m_state.zoom, m_state.pan };
}

QPointF TivaneCanvasBoard::toBoard(QPointF world) const
{
    return Geometry::toBoard(view(), world);
}

QPointF TivaneCanvasBoard::toWorld(QPointF board) const
{
    return Geometry::toWorld(view(), board);
}

std::optional<std::pair<QString, QPointF>> TivaneCanvasBoard::link() const
{
    return m_link;
}

void TivaneCanvasBoard::setView(const Geometry::View& next)
{
    if (next == view())
        return;
    m_state.zoom = next.zoom;
    m_state.pan = next.pan;
    m_zoomControls->setZoom(next.zoom);
    placeOverlays();
    redraw();
    emit viewChanged();
}

void TivaneCanvasBoard::fit()
{
    if (m_emptyState->isHidden()) {
        // Room for the graph to read whole, up to a size any window gives: a larger mix zooms out.
        ask(Geometry::readableRoom(m_graph.bounds()).boundedTo(kMostAsked));
        if (const auto fitted = Geometry::fit(m_graph.bounds(), QSizeF(size())))
            setView(*fitted);
        return;
    }
    // The empty mix's panel takes a part of the board of its own, so no tile lies under it, in
    // two columns where one would leave the graph too little room; the board asks for the least
    // room that holds both, so the window scrolls where the screen is smaller.
    const QSizeF board(size());
    const auto panelIn = [this](int columns) {
        m_emptyState->setColumns(columns);
        m_emptyState->adjustSize();
        return QSizeF(m_emptyState->size());
    };
    const Geometry::PanelSizes panels { panelIn(1), panelIn(2) };
    ask(Geometry::roomBesideEitherPanel(m_graph.bounds(), panels, board));
    const QSizeF panel = panelIn(Geometry::panelColumns(m_graph.bounds(), panels, board));
    const auto arranged = Geometry::fitBesidePanel(m_graph.bounds(), board, panel);
    if (!arranged)
        return;
    m_panel = QRect(arranged->panel.toPoint(), m_emptyState->size());
    placeOverlays();
    setView(arranged->view);
}

QSize TivaneCanvasBoard::minimumSizeHint() const
{
    return m_asked.isValid() ? m_asked : kLeastSize;
}

// A hint, not a minimum: the layouts give the board this room (the window scrolls where it
// cannot), while a board given less still draws what fits.
void TivaneCanvasBoard::ask(const QSizeF& room)
{
    const QSize asked
        = QSize(int(std::ceil(room.width())), int(std::ceil(room.height()))).expandedTo(kLeastSize);
    if (asked == m_asked)
        return;
    m_asked = asked;
    updateGeometry();
}

void TivaneCanvasBoard::stepZoom(double step)
{
    setView(Geometry::stepZoom(view(), step, QSizeF(size())));
}

void TivaneCanvasBoard::placeOverlays()
{
    m_zoomControls->adjustSize();
    m_zoomControls->move(14, height() - 14 - m_zoomControls->height());
    m_zoomControls->raise();
    // The panel stays where the last fit put it while the user pans and zooms.
    if (!m_emptyState->isHidden())
        m_emptyState->move(m_panel.topLeft());
}

QImage TivaneCanvasBoard::image()
{
    return grab().toImage();
}

void TivaneCanvasBoard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    fit();
}

void TivaneCanvasBoard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeOverlays();
    if (!m_shown) {
        m_shown = true;
        fit();
    }
}

void TivaneCanvasBoard::redraw()
{
    m_picture.staleAll();
    update();
}

void TivaneCanvasBoard::redraw(const QRect& rect)
{
    m_picture.stale(rect);
    update(rect);
}

void TivaneCanvasBoard::paintEvent(QPaintEvent* event)
{
    m_picture.paint(*this, event->region(), [this](QPainter& painter) { paintBoard(painter); });
}

void TivaneCanvasBoard::paintBoard(QPainter& painter) const
{
    painter.fillRect(rect(), Tivane::bg);
    Painter::paintGrid(painter, QSizeF(size()), m_state.zoom, m_state.pan);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(m_state.pan);
    painter.scale(m_state.zoom, m_state.zoom);
    for (const auto& link : m_links)
        Painter::paintWire(painter, link, m_engaged);
    if (m_link && m_graph.positions.contains(m_link->first))
        Painter::paintRubberBand(painter,
            NodeGeometry::portCentre(m_graph.positions.value(m_link->first), NodeGeometry::Port::right),
            m_link->second);
    for (std::size_t i = 0; i < m_links.size(); ++i)
        if (const auto chip = chipFor(i))
            Painter::paintChip(painter, m_links[i], *chip);

    const TivaneCanvasNode* selected = m_graph.node(m_state.selectedID);
    const auto paintNode = [&](const TivaneCanvasNode& node) {
        Painter::paintTile(painter, node, m_graph.positions.value(node.id), &node == selected, !node.isTool,
            m_looks.value(node.id));
    };
    for (const auto& node : m_graph.nodes)
        if (&node != selected)
            paintNode(node);
    if (selected)
        paintNode(*selected);
}

std::optional<TivaneCanvasWireGeometry::Chip> TivaneCanvasBoard::chipFor(std::size_t index) const
{
    const auto& link = m_links[index];
    const bool showsLatency = link.latency && *link.latency > 0;
    if (!link.insertDestID && !showsLatency && !link.disconnect)
        return std::nullopt;
    std::optional<QSizeF> label;
    if (showsLatency)
        label = Painter::latencyLabelSize(Painter::latencyText(*link.latency));
    return TivaneCanvasWireGeometry::chip(
        link.mid, link.insertDestID.has_value(), label, link.disconnect.has_value());
}

std::optional<TivaneCanvasBoard::Hit> TivaneCanvasBoard::hitNode(
    const TivaneCanvasNode& node, QPointF world, bool titles) const
{
    const QPointF position = m_graph.positions.value(node.id);
    if (titles)
        return onTitles(position, world) ? std::optional(Hit { Target::tile, node.id, 0 }) : std::nullopt;
    if (!node.isTool && onPort(position, world))
        return Hit { Target::port, node.id, 0 };
    if (onTile(position, world))
        return Hit { Target::tile, node.id, 0 };
    return std::nullopt;
}

std::optional<TivaneCanvasBoard::Hit> TivaneCanvasBoard::hitNodes(QPointF world, bool titles) const
{
    const TivaneCanvasNode* selected = m_graph.node(m_state.selectedID);
    if (selected)
        if (auto hit = hitNode(*selected, world, titles))
            return hit;
    // Topmost first: the later a node, the higher it is drawn.
    for (std::size_t i = m_graph.nodes.size(); i-- > 0;)
        if (&m_graph.nodes[i] != selected)
            if (auto hit = hitNode(m_graph.nodes[i], world, titles))
                return hit;
    return std::nullopt;
}

std::optional<TivaneCanvasBoard::Hit> TivaneCanvasBoard::hitChip(QPointF world) const
{
    for (std::size_t i = m_links.size(); i-- > 0;) {
        const auto chip = chipFor(i);
        if (!chip)
            continue;
        if (chip->disconnect && chip->disconnect->contains(world))
            return Hit { Target::disconnect, QString(), i };
        if (chip->insert && chip->insert->contains(world))
            return Hit { Target::insert, QString(), i };
    }
    return std::nullopt;
}

TivaneCanvasBoard::Hit TivaneCanvasBoard::hitTest(QPointF world) const
{
    // Reverse paint order: the selected node, the other nodes from the top, the wire controls;
    // a wire's control lying under a node's text lines still takes its click (the text is a
    // label, the control the only way to that action).
    if (const auto hit = hitNodes(world, false))
        return *hit;
    if (const auto hit = hitChip(world))
        return *hit;
    return hitNodes(world, true).value_or(Hit {});
}

void TivaneCanvasBoard::selectNodeAt(const QString& id, QPointF position)
{
    if (m_state.selectedID != id) {
        m_state.selectedID = id;
        emit selectionChanged();
    }
    if (m_state.moved.value(id, QPointF(qQNaN(), qQNaN())) != position || !m_state.moved.contains(id)) {
        m_state.moved.insert(id, position);
        emit movedChanged();
    }
    redraw();
}

void TivaneCanvasBoard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF board = event->position();
    const QPointF world = toWorld(board);
    Press press { hitTest(world), board, world, QPointF(), false };
    switch (press.hit.target) {
    case Target::tile:
        // A press alone selects the node and pins it where it is.
        press.origin = m_graph.positions.value(press.hit.nodeID);
        press.moving = true;
        selectNodeAt(press.hit.nodeID, press.origin);
        break;
    case Target::port:
        press.origin = m_graph.positions.value(press.hit.nodeID);
        break;
    case Target::board:
        press.origin = m_state.pan;
        break;
    case Target::insert:
    case Target::disconnect:
        break;
    }
    m_press = press;
    event->accept();
}

void TivaneCanvasBoard::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_press) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    Press& press = *m_press;
    const QPointF board = event->position();
    const QPointF world = toWorld(board);
    switch (press.hit.target) {
    case Target::tile: {
        const QPointF position = press.origin + (world - press.world);
        if (m_state.moved.value(press.hit.nodeID) != position) {
            m_state.moved.insert(press.hit.nodeID, position);
            emit movedChanged();
        }
        break;
    }
    case Target::port:
        if (!press.moving && length(world - press.world) >= NodeGeometry::kLinkThreshold)
            press.moving = true;
        if (press.moving) {
            m_link = std::make_pair(press.hit.nodeID, world);
            redraw();
        }
        break;
    case Target::board:
        if (!press.moving && length(board - press.board) >= Geometry::kPanThreshold)
            press.moving = true;
        if (press.moving)
            setView(Geometry::View { m_state.zoom, press.origin + (board - press.board) });
        break;
    case Target::insert:
    case Target::disconnect:
        break;
    }
    event->accept();
}

void TivaneCanvasBoard::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_press || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Press press = *m_press;
    m_press.reset();
    const QPointF world = toWorld(event->position());
    switch (press.hit.target) {
    case Target::tile:
        break;
    case Target::port:
        if (press.moving)
            finishLink(press.hit.nodeID, world);
        else
            selectNodeAt(press.hit.nodeID, press.origin); // a tap on a port is a tap on its node
        break;
    case Target::board:
        if (!press.moving && m_state.selectedID) {
            m_state.selectedID.reset();
            redraw();
            emit selectionChanged();
        }
        break;
    case Target::insert:
    case Target::disconnect: {
        const Hit hit = hitTest(world);
        if (hit.target != press.hit.target || hit.link != press.hit.link || press.hit.link >= m_links.size())
            break;
        const auto& link = m_links[press.hit.link];
        if (press.hit.target == Target::insert && link.insertDestID && m_actions.requestPlugin)
            m_actions.requestPlugin(*link.insertDestID);
        else if (press.hit.target == Target::disconnect && link.disconnect && m_actions.disconnect)
            m_actions.disconnect(*link.disconnect);
        break;
    }
    }
    event->accept();
}

void TivaneCanvasBoard::finishLink(const QString& fromID, QPointF world)
{
    m_link.reset();
    redraw();
    const TivaneCanvasNode* dragged = m_graph.node(fromID);
    if (!dragged)
        return;
    const TivaneCanvasNode* target = NodeGeometry::dropTarget(m_graph, world, fromID);
    if (!target)
        return;
    const auto action = TivaneCanvasPatching::actionFor(*dragged, *target);
    if (!action)
        return;
    const QString targetID = target->id; // the action may render a new graph
    if (m_actions.patch)
        m_actions.patch(*action);
    if (m_state.selectedID != targetID) {
        m_state.selectedID = targetID;
        redraw();
        emit selectionChanged();
    }
}

bool TivaneCanvasBoard::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        nativeGesture(static_cast<QNativeGestureEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::ToolTip)
        return toolTip(static_cast<QHelpEvent*>(event));
    return QWidget::event(event);
}

void TivaneCanvasBoard::nativeGesture(QNativeGestureEvent* event)
{
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
    case Qt::EndNativeGesture:
        m_magnify.reset();
        break;
    case Qt::ZoomNativeGesture: {
        if (!m_magnify)
            m_magnify = Magnify { view(), event->position(), 1, false };
        // Each event brings the change since the last one.
        m_magnify->magnification *= 1 + event->value();
        if (!m_magnify->recognised && std::abs(m_magnify->magnification - 1) < 0.01)
            break;
        m_magnify->recognised = true;
        setView(Geometry::magnify(m_magnify->base, m_magnify->magnification, m_magnify->anchor));
        break;
    }
    default:
        break;
    }
    event->accept();
}

bool TivaneCanvasBoard::toolTip(QHelpEvent* event)
{
    const Hit hit = hitTest(toWorld(event->pos()));
    QString text;
    if (hit.target == Target::port)
        text = kPortHelp;
    else if (hit.target == Target::insert)
        text = kInsertHelp;
    else if (hit.target == Target::disconnect)
        text = kDisconnectHelp;
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(event->globalPos(), text, this);
    }
    return true;
}

} // namespace olbrix
