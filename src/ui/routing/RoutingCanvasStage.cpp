/*
 * Draws the routing board as a graphics scene and keeps it in step with the mix, the output
 * devices and the root view. Data runs one way: rebuild() derives the used devices, then the
 * geometry, then the set of cards, and ends in place(), which positions the cards and refreshes
 * selection, highlight, cables and captions. Smaller changes enter further down the same path, at
 * one card or at place() alone. User moves are offsets from the layout rectangles, held in m_moved
 * by card key, so they outlive a rebuild and go on a mode change or Tidy.
 */
#include "ui/routing/RoutingCanvasStage.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixShownParts.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "ui/routing/RoutingCanvasBoardItems.h"
#include "ui/routing/RoutingCanvasCard.h"
#include "ui/routing/RoutingCanvasDeviceCard.h"
#include "ui/routing/RoutingCanvasEmptySourceCard.h"
#include "ui/routing/RoutingCanvasHintRule.h"
#include "ui/routing/RoutingCanvasMixCard.h"
#include "ui/routing/RoutingCanvasPhoneSpeakerHint.h"
#include "ui/routing/RoutingCanvasSourceCard.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/routing/blocks/RoutingCanvasHandle.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace olbrix {

namespace {

constexpr int kOverlayInset = 14;
constexpr int kBandPadding = 6;
const QString kPlaceholderKey = QStringLiteral("ph");

// The rounded plate the floating controls sit on.
class FloatPlate final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The fill comes first so that the thin outline lies over its edge; both use radius 8, so the
    // corners coincide.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DesignPaint::fillRounded(painter, QRectF(rect()), 8, WidgetStyle::barMaterial(palette()));
        DesignPaint::strokeInside(painter, QRectF(rect()), 8, WidgetStyle::quaternary(palette()), 0.5);
    }
};

// Makes a flat button owned by its parent. A button given empty text shows only the icon that the
// palette callback in the constructor sets, so its tooltip is the only place its action is put
// into words.
QToolButton* floatButton(const QString& text, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setFont(WidgetStyle::caption());
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Members initialise in the header's declaration order, and the controls rely on it: the band
// exists before the plates made inside it, and each plate before its buttons. The catcher, cables
// and captions start without an owner; the scene takes them over in addItem().
RoutingCanvasStage::RoutingCanvasStage(RoutingCanvasView& root, const MixShownParts& mix, QWidget* parent)
    : QWidget(parent)
    , m_root(root)
    , m_mix(mix)
    , m_scene(new QGraphicsScene(this))
    , m_board(new QGraphicsView(m_scene, this))
    , m_catcher(new RoutingCanvasTapCatcher)
    , m_cables(new RoutingCanvasCableLayer)
    , m_captions(new RoutingCanvasCaptions)
    , m_controlBand(new QWidget(this))
    , m_zoomControls(new FloatPlate(m_controlBand))
    , m_zoomOut(floatButton(QString(), QStringLiteral("Zoom out"), m_zoomControls))
    , m_zoomReset(floatButton(QStringLiteral("100%"), QStringLiteral("Back to 100%"), m_zoomControls))
    , m_zoomIn(floatButton(QString(), QStringLiteral("Zoom in"), m_zoomControls))
    , m_tidyControl(new FloatPlate(m_controlBand))
    , m_tidy(floatButton(
          QStringLiteral("Tidy"), QStringLiteral("Snap cartouches back to the tier layout"), m_tidyControl))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the board all the spare height, so the control band keeps its own.
    layout->addWidget(m_board, 1);
    // The zoom and tidy controls sit in a band under the board, at its corners: over the board
    // they covered the cards of a short window.
    auto* band = new QHBoxLayout(m_controlBand);
    band->setContentsMargins(kOverlayInset, kBandPadding, kOverlayInset, kBandPadding);
    band->addWidget(m_zoomControls);
    band->addStretch(1);
    band->addWidget(m_tidyControl);
    layout->addWidget(m_controlBand);
    m_board->setFrameShape(QFrame::NoFrame);
    // A scene smaller than the view is centred by default. Pinned to the top left, the free space
    // lies only to the right and below, which is where sizeCatcher() extends the catcher.
    m_board->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_board->setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    m_board->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_board->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_board->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    m_board->installEventFilter(this);
    m_board->viewport()->installEventFilter(this);

    m_scene->addItem(m_catcher);
    m_scene->addItem(m_cables);
    m_scene->addItem(m_captions);
    // Negative depths keep these three behind anything left at the default 0. The catcher is
    // lowest, so that it doesn't cover the items whose taps it must not take.
    m_catcher->setZValue(-30);
    m_cables->setZValue(-20);
    m_captions->setZValue(-10);
    connect(m_catcher, &RoutingCanvasTapCatcher::tapped, this, [this] { m_root.setFocusTo(std::nullopt); });

    QFont digits = WidgetStyle::captionMono();
    m_zoomReset->setFont(digits);
    auto* zoomRow = new QHBoxLayout(m_zoomControls);
    zoomRow->setContentsMargins(4, 4, 4, 4);
    zoomRow->setSpacing(1);
    for (QToolButton* button : { m_zoomOut, m_zoomReset, m_zoomIn })
        zoomRow->addWidget(button);
    // The buttons only ask the root for a new zoom. The transform and the percentage label change
    // in applyZoom(), when the root reports zoomChanged, so a zoom set from elsewhere shows the
    // same way.
    connect(m_zoomOut, &QToolButton::clicked, this,
        [this] { m_root.setZoom(RoutingCanvasBoard::zoomedOut(m_root.zoom())); });
    connect(m_zoomIn, &QToolButton::clicked, this,
        [this] { m_root.setZoom(RoutingCanvasBoard::zoomedIn(m_root.zoom())); });
    connect(m_zoomReset, &QToolButton::clicked, this, [this] { m_root.setZoom(1.0); });

    m_tidy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* tidyRow = new QHBoxLayout(m_tidyControl);
    tidyRow->setContentsMargins(6, 2, 6, 2);
    tidyRow->addWidget(m_tidy);
    // The plate owns this effect. place() casts it back from graphicsEffect() to dim the plate, so
    // it has to be installed before the first rebuild() below.
    m_tidyControl->setGraphicsEffect(new QGraphicsOpacityEffect(m_tidyControl));
    connect(m_tidy, &QToolButton::clicked, this, &RoutingCanvasStage::tidy);
    // The board and the symbols take the window's colours again when the desktop's change.
    PaletteFollow::follow(*this, [this] {
        const QPalette colours = PaletteFollow::active(*this);
        m_board->setBackgroundBrush(colours.color(QPalette::Window));
        const QColor glyph = WidgetStyle::primary(colours);
        m_zoomOut->setIcon(Symbols::icon(QStringLiteral("minus"), glyph, 12));
        m_zoomIn->setIcon(Symbols::icon(QStringLiteral("plus"), glyph, 12));
        m_tidy->setIcon(Symbols::icon(QStringLiteral("arrow.triangle.2.circlepath"), glyph, 12));
    });

    // Changes to which channels, destinations or devices there are go through rebuild(), since
    // they can alter the layout. Changes inside one channel or destination go to its own card.
    connect(&m_mix.sources, &MixSourcesModel::channelsChanged, this, &RoutingCanvasStage::rebuild);
    connect(&m_mix.sources, &MixSourcesModel::sourceChanged, this, &RoutingCanvasStage::syncSource);
    connect(&m_mix.outputs, &MixOutputsModel::destinationsChanged, this, &RoutingCanvasStage::rebuild);
    connect(&m_mix.outputs, &MixOutputsModel::destinationChanged, this, &RoutingCanvasStage::syncDestination);
    connect(&m_mix.sources, &MixSourcesModel::presenceChanged, this, &RoutingCanvasStage::rebuild);
    connect(&m_root.model(), &ViewModel::devicesChanged, this, &RoutingCanvasStage::rebuild);
    // Offsets are relative to the layout rectangles of one mode and mean nothing in another. They
    // are cleared before rebuild(), because rebuild() ends by placing the cards with them.
    connect(&m_root, &RoutingCanvasView::modeChanged, this, [this] {
        m_moved.clear();
        m_dragBase.clear();
        rebuild();
    });
    connect(&m_root, &RoutingCanvasView::focusChanged, this, &RoutingCanvasStage::place);
    connect(&m_root, &RoutingCanvasView::zoomChanged, this, &RoutingCanvasStage::applyZoom);

    // The connections above only report later changes, so the current zoom and mix are taken over
    // once by hand.
    applyZoom();
    rebuild();
}

// The order matters: the geometry is computed from m_devices, syncCards() takes the card sizes
// from the geometry, and place() positions the cards that syncCards() left.
void RoutingCanvasStage::rebuild()
{
    m_devices = RoutingCanvasBoard::usedDevices(m_mix.outputs.destinations(), m_root.model().outputDevices());
    QStringList sources;
    for (const auto& channel : m_mix.sources.channels())
        sources.append(channel.id);
    QStringList mixes;
    for (const auto& destination : m_mix.outputs.destinations())
        mixes.append(destination.id);
    QStringList devices;
    for (const auto& device : m_devices)
        devices.append(device.uid);
    m_geometry = RoutingCanvasLayout::compute(
        sources, mixes, devices, m_mix.sources.channels().empty(), m_root.mode());
    syncCards();
    place();
}

// The key alone picks the class, and syncCards(), syncSource() and syncDestination() cast cards
// back on the strength of it, so a new key prefix needs a branch here and a matching cast there.
// The placeholder's key has no prefix of its own kind and would otherwise fall through to the
// device card.
RoutingCanvasCard* RoutingCanvasStage::makeCard(const QString& key, const QSizeF& size)
{
    if (key == kPlaceholderKey)
        return new RoutingCanvasEmptySourceCard(m_root, m_mix.sources, key, size);
    if (key.startsWith(u's'))
        return new RoutingCanvasSourceCard(m_root, m_mix.sources, m_mix.outputs, key, size);
    if (key.startsWith(u'm'))
        return new RoutingCanvasMixCard(m_root, *this, m_mix, key, size);
    return new RoutingCanvasDeviceCard(m_root, *this, m_mix.outputs, key, size);
}

// Connects a new card once, when it is made; a second call for the same card would deliver each
// move twice. Cards without a handle take part in moves and taps only.
void RoutingCanvasStage::follow(RoutingCanvasCard* card)
{
    connect(card, &RoutingCanvasCard::moveStarted, this, &RoutingCanvasStage::onMoveStarted);
    connect(card, &RoutingCanvasCard::moveChanged, this, &RoutingCanvasStage::onMoveChanged);
    connect(card, &RoutingCanvasCard::moveEnded, this, &RoutingCanvasStage::onMoveEnded);
    connect(card, &RoutingCanvasCard::tapped, this, &RoutingCanvasStage::onTapped);
    if (RoutingCanvasHandle* handle = card->handle()) {
        const QString& key = card->key();
        // The key is captured as a copy, so the lambda doesn't depend on the card's own string.
        connect(handle, &RoutingCanvasHandle::dragStarted, this, [this, key] { m_dragging = key; });
        connect(handle, &RoutingCanvasHandle::dragFinished, this, [this] {
            // The drag is marked as over and the list emptied before the cards go. They are
            // deleted with deleteLater() because this signal still comes from a handle that may
            // belong to one of them.
            m_dragging.reset();
            // Back in the event loop the drag was started from: nothing of it is on the stack.
            for (RoutingCanvasCard* retired : std::exchange(m_retired, {}))
                retired->deleteLater();
        });
    }
}

// Returns the card under the key and makes it only when there is none, so a card keeps its
// identity across rebuilds. Size and focus are written each time, since the layout may have
// changed for a card that stays.
RoutingCanvasCard* RoutingCanvasStage::ensureCard(
    const QString& key, const QSizeF& size, const std::optional<RoutingCanvasFocus>& focus)
{
    RoutingCanvasCard* card = m_cards.value(key);
    if (!card) {
        card = makeCard(key, size);
        m_scene->addItem(card);
        m_cards.insert(key, card);
        follow(card);
    }
    card->setSize(size);
    m_cardFocus.insert(key, focus);
    return card;
}

// Disposes of a card in one of three ways, depending on whose code may still be running inside it.
// The caller takes the entry out of m_cards; here only the object is dealt with.
void RoutingCanvasStage::retire(RoutingCanvasCard* card)
{
    // The drag's own event loop runs inside the handle's event handler: the card it started from
    // goes only once the drag has ended.
    if (m_dragging == card->key()) {
        card->hide();
        card->setEnabled(false);
        m_retired.append(card);
        return;
    }
    // The placeholder goes from inside its own menu's action: later, once the menu is done.
    if (card->key() == kPlaceholderKey) {
        card->hide();
        card->deleteLater();
        return;
    }
    // Deleting a graphics item also takes it out of its scene.
    delete card;
}

// The hint is moved and connected like a card but is kept outside m_cards. The sweep in
// syncCards() therefore never retires it, and this method alone creates and deletes it. It has no
// entry in m_cardFocus, so a tap on it focuses nothing.
void RoutingCanvasStage::syncHint()
{
    RoutingCanvasView& root = m_root;
    const bool shows = RoutingCanvasHintRule::showsHint(
        m_mix.sources.channels(), root.model().devices(), root.model().outputDevices());
    if (!shows) {
        delete m_hint;
        m_hint = nullptr;
        return;
    }
    if (!m_hint) {
        m_hint = new RoutingCanvasPhoneSpeakerHint(RoutingCanvasBoard::kHintKey);
        m_hint->setZValue(10);
        m_scene->addItem(m_hint);
        follow(m_hint);
    }
}

// Updates the cards to match the mix and the geometry: each item with a rectangle gets its card
// made or refreshed and its key kept, and the cards whose keys were not kept are retired. An item
// the geometry leaves out therefore loses its card, even while it is still in the mix. Offsets in
// m_moved are not pruned, so a card that comes back under the same key returns to where the user
// had put it.
void RoutingCanvasStage::syncCards()
{
    QSet<QString> keep;
    for (const auto& channel : m_mix.sources.channels()) {
        const auto rect = m_geometry.sources.constFind(channel.id);
        if (rect == m_geometry.sources.cend())
            continue;
        const QString key = RoutingCanvasBoard::sourceKey(channel.id);
        static_cast<RoutingCanvasSourceCard*>(
            ensureCard(key, rect->size(), RoutingCanvasFocus::source(channel.id)))
            ->set(channel);
        keep.insert(key);
    }
    if (m_geometry.placeholder) {
        ensureCard(kPlaceholderKey, m_geometry.placeholder->size(), std::nullopt);
        keep.insert(kPlaceholderKey);
    }
    for (const auto& destination : m_mix.outputs.destinations()) {
        const auto rect = m_geometry.mixes.constFind(destination.id);
        if (rect == m_geometry.mixes.cend())
            continue;
        const QString key = RoutingCanvasBoard::mixKey(destination.id);
        static_cast<RoutingCanvasMixCard*>(
            ensureCard(key, rect->size(), RoutingCanvasFocus::mix(destination.id)))
            ->set(destination);
        keep.insert(key);
    }
    for (const auto& device : m_devices) {
        const auto rect = m_geometry.devices.constFind(device.uid);
        if (rect == m_geometry.devices.cend())
            continue;
        const QString key = RoutingCanvasBoard::deviceKey(device.uid);
        static_cast<RoutingCanvasDeviceCard*>(
            ensureCard(key, rect->size(), RoutingCanvasFocus::device(device.uid)))
            ->set(device);
        keep.insert(key);
    }
    // The iterator moves on through erase(), which returns the next entry; the key is used for
    // m_cardFocus before that, while the entry still exists.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        m_cardFocus.remove(it.key());
        retire(it.value());
        it = m_cards.erase(it);
    }
    syncHint();
}

// Doesn't call place(), so position, size and cables stay as they are; a change that affects those
// has to come through another path. An unknown id, or a channel without a card, is ignored.
void RoutingCanvasStage::syncSource(const QString& sourceID)
{
    auto* card
        = static_cast<RoutingCanvasSourceCard*>(m_cards.value(RoutingCanvasBoard::sourceKey(sourceID)));
    if (!card)
        return;
    for (const auto& channel : m_mix.sources.channels())
        if (channel.id == sourceID) {
            card->set(channel);
            return;
        }
}

void RoutingCanvasStage::syncDestination(const QString& destinationID)
{
    // Worked out into a local first, so that it can be compared with the devices now on the board
    // before m_devices is overwritten.
    const auto used
        = RoutingCanvasBoard::usedDevices(m_mix.outputs.destinations(), m_root.model().outputDevices());
    const auto uids = [](const QList<AudioDeviceInfo>& devices) {
        QStringList list;
        for (const auto& device : devices)
            list.append(device.uid);
        return list;
    };
    auto* card = static_cast<RoutingCanvasMixCard*>(m_cards.value(RoutingCanvasBoard::mixKey(destinationID)));
    const auto destination = m_mix.outputs.destination(destinationID);
    // The UID lists are compared in order, so the same devices in another order also lead to a
    // full rebuild. So does a missing card or destination, where there is nothing to update in
    // place.
    if (!card || !destination || uids(used) != uids(m_devices)) {
        rebuild();
        return;
    }
    // The UIDs match, but other fields of the device records may have changed, so the newer list
    // is kept for the cables.
    m_devices = used;
    card->set(*destination);
    place();
}

// Reads the position last set by place(), so the user's offset is included.
std::optional<QRectF> RoutingCanvasStage::cardRect(const QString& key) const
{
    const RoutingCanvasCard* card = m_cards.value(key);
    if (!card)
        return std::nullopt;
    return QRectF(card->pos(), card->size());
}

QSizeF RoutingCanvasStage::boardSize() const
{
    return RoutingCanvasBoard::boardSize(m_geometry, m_moved);
}

// Outside the diagram mode the list is empty, and place() passes that on too, which clears cables
// left from the diagram.
QList<RoutingCanvasWire> RoutingCanvasStage::wires() const
{
    if (m_root.mode() != RoutingCanvasMode::diagram)
        return {};
    return RoutingCanvasCables::cables(m_mix.sources.channels(), m_mix.outputs.destinations(), m_devices,
        m_geometry, m_root.focus(), m_moved);
}

double RoutingCanvasStage::captionOpacity() const
{
    return m_moved.isEmpty() ? 1.0 : 0.35;
}

// Applies the current state to the scene without creating or deleting cards, so it can run on each
// step of a drag. Anything that changes offsets, focus or drop target has to call it to become
// visible.
void RoutingCanvasStage::place()
{
    const auto& focus = m_root.focus();
    const auto layoutRect = [this](const QString& key) -> std::optional<QRectF> {
        // Cuts off the two-character prefix: "m:abc" gives the id "abc", which is then looked up
        // among the mixes because the key starts with 'm'.
        const QString id = key.mid(2);
        if (key == kPlaceholderKey)
            return m_geometry.placeholder;
        const auto& rects = key.startsWith(u's') ? m_geometry.sources
            : key.startsWith(u'm')               ? m_geometry.mixes
                                                 : m_geometry.devices;
        const auto found = rects.constFind(id);
        return found == rects.cend() ? std::nullopt : std::optional<QRectF>(*found);
    };
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        const auto rect = layoutRect(it.key());
        if (!rect)
            continue;
        it.value()->setPos(RoutingCanvasBoard::placed(*rect, it.key(), m_moved).topLeft());
        const auto& cardFocus = m_cardFocus.value(it.key());
        // Both sides must be set before they are compared. Two empty optionals are equal, so
        // without this the placeholder, which has no focus, would be drawn selected whenever
        // nothing is focused.
        it.value()->setSelected(cardFocus && focus && *cardFocus == *focus);
        // Source cards are left out because a drop target is a mix or a device. The length test
        // leaves out "ph", whose remainder after two characters is an empty string.
        it.value()->setHighlighted(m_dropTarget && it.key().size() > 2 && it.key().mid(2) == *m_dropTarget
            && !it.key().startsWith(u's'));
    }
    if (m_hint)
        m_hint->setPos(RoutingCanvasBoard::placed(
            RoutingCanvasHintRule::hintRect(m_geometry), RoutingCanvasBoard::kHintKey, m_moved)
                           .topLeft());
    const QSizeF board = boardSize();
    // An explicit scene rectangle keeps the scroll range at the board's size, even where the
    // catcher is larger.
    m_scene->setSceneRect(QRectF(QPointF(0, 0), board));
    sizeCatcher();
    m_cables->setWires(wires());
    m_captions->setTiers(m_geometry.tiers);
    m_captions->setOpacity(captionOpacity());
    const bool canTidy = !m_moved.isEmpty();
    m_tidy->setEnabled(canTidy);
    static_cast<QGraphicsOpacityEffect*>(m_tidyControl->graphicsEffect())->setOpacity(canTidy ? 1.0 : 0.45);
}

// Passing no id clears the highlight. A repeated id returns early, so hovering over one card
// doesn't place the whole board again.
void RoutingCanvasStage::setDropTarget(const std::optional<QString>& id)
{
    if (id == m_dropTarget)
        return;
    m_dropTarget = id;
    place();
}

void RoutingCanvasStage::tidy()
{
    m_moved.clear();
    m_dragBase.clear();
    place();
}

void RoutingCanvasStage::applyZoom()
{
    const double zoom = m_root.zoom();
    // The transform is replaced, not multiplied, because the root's zoom is absolute: going from
    // 1.25 to 1.5 must give 1.5, not 1.875.
    m_board->setTransform(QTransform::fromScale(zoom, zoom));
    m_zoomReset->setText(RoutingCanvasBoard::zoomLabel(zoom));
    sizeCatcher();
}

// Divides by the zoom to get the visible area in scene units, so the zoom must not be zero. A
// viewport of 800 by 600 at zoom 0.5 shows 1600 by 1200 units; a board of 1000 by 1400 then gives
// a catcher of 1600 by 1400, the larger value in each direction.
void RoutingCanvasStage::sizeCatcher()
{
    // Where the board is smaller than the view, the space around it is empty board too.
    const QSizeF visible = QSizeF(m_board->viewport()->size()) / m_root.zoom();
    m_catcher->setSize(boardSize().expandedTo(visible));
}

// Remembers the offset the card had when the drag began, zero for a card not moved yet. An
// existing base is left alone, so repeated calls within one drag don't shift it.
void RoutingCanvasStage::onMoveStarted(const QString& key)
{
    if (!m_dragBase.contains(key))
        m_dragBase.insert(key, m_moved.value(key));
}

// The translation counts from the start of the drag, so it is added to the base and not to the
// last offset. With a base of (10, 0), steps of (5, 2) and (8, 3) give (15, 2) and then (18, 3).
void RoutingCanvasStage::onMoveChanged(const QString& key, const QPointF& translation)
{
    // Tidy or a mode change can clear the base in the middle of a drag; this sets it again, from
    // zero, as m_moved was cleared with it.
    onMoveStarted(key);
    m_moved.insert(key, m_dragBase.value(key) + translation);
    place();
}

void RoutingCanvasStage::onMoveEnded(const QString& key)
{
    // Only the base goes. The offset stays in m_moved and becomes the base of the next drag.
    m_dragBase.remove(key);
}

// Cards without a focus, such as the placeholder, leave the present focus as it is.
void RoutingCanvasStage::onTapped(const QString& key)
{
    if (const auto& focus = m_cardFocus.value(key))
        m_root.setFocusTo(*focus);
}

// Watches the viewport as well as the board, because a scroll bar that comes or goes resizes the
// viewport alone. The event is passed on, so both still handle it themselves.
bool RoutingCanvasStage::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_board || watched == m_board->viewport())
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::LayoutRequest)) {
        sizeCatcher();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace olbrix
