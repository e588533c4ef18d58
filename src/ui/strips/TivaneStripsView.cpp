/*
 * Builds the strips console and keeps it in step with the mix, capture and view models. Model
 * signals that can change the set of strips lead to refresh, which makes or updates one strip per
 * source and destination, lays them out, then syncs the banner, inspector and footer; the header
 * has connections of its own. m_focus and m_layout are the view state those steps read. syncStrips
 * has to run before arrange, because arrange looks strips up by id and uses them unchecked. The
 * empty note floats over the scroll area and is placed again when the rows or the viewport move.
 */
#include "ui/strips/TivaneStripsView.h"

#include "app/capture/CaptureController.h"
#include "app/chain/MasterChainModel.h"
#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixPresetsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/PickerCatalog.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsAddTile.h"
#include "ui/strips/TivaneStripsCard.h"
#include "ui/strips/TivaneStripsDestinationStrip.h"
#include "ui/strips/TivaneStripsFocus.h"
#include "ui/strips/TivaneStripsFocusBanner.h"
#include "ui/strips/TivaneStripsFooter.h"
#include "ui/strips/TivaneStripsHeader.h"
#include "ui/strips/TivaneStripsInspector.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsRule.h"
#include "ui/strips/TivaneStripsSourceStrip.h"
#include "ui/strips/TivaneStripsText.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/PluginPickerSheet.h"
#include "ui/widgets/ReadingOrder.h"
#include "ui/widgets/ScrollFit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace olbrix {

namespace {

void paintBackground(QWidget* widget, const QColor& colour)
{
    // A plain child widget does not fill its own background, so the palette colour would have no
    // effect without this flag.
    widget->setAutoFillBackground(true);
    OwnPalette::setColour(*widget, QPalette::Window, colour);
}

QLabel* makeTierLabel(const QString& title, const QColor& tint, QWidget* parent)
{
    // The tint is faded to 0.7 before the contrast helper sees it, so the helper works on the
    // faded colour and the background it lies on.
    return tivaneStripsLabel(title, TivaneStripsPaint::font(9.5, QFont::Normal, true, 1.4),
        Contrast::readableOver(TivaneStripsLook::withOpacity(tint, 0.7), Tivane::bg), parent);
}

QHBoxLayout* stripRow(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return layout;
}

void empty(QHBoxLayout* layout)
{
    // takeAt hands over ownership of the layout item, so each one is deleted here. Stretches go
    // the same way, which lets arrange add fresh ones without piling them up.
    while (QLayoutItem* item = layout->takeAt(0))
        delete item; // the widgets stay; only their places go
}

// Removes the strips whose id is not in `kept`. The iterator advances by hand only past a kept
// strip, since erase already returns the next position.
template <class Strip> void dropGone(QHash<QString, Strip*>& strips, const QSet<QString>& kept)
{
    for (auto it = strips.begin(); it != strips.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        // Its own button ("×") may be what removed it.
        it.value()->hide();
        // Deletion waits for the event loop, so a handler of the strip that is still running
        // returns to a live object. The strip leaves the map at once, and arrange then takes it
        // out of the row.
        it.value()->deleteLater();
        it = strips.erase(it);
    }
}

TivaneStripsMix stripsMixOf(MasterChainModel& chain)
{
    return { chain.sources(), chain.outputs(), chain.inserts(), chain.run(), chain.figures(),
        chain.presets() };
}

} // namespace

TivaneStripsView::TivaneStripsView(ViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_mix(stripsMixOf(model.chain()))
{
    setObjectName(QStringLiteral("stripsView"));
    m_plugins = new PluginSheetHost(model, this);
    // The target lasts only as long as the sheet: when the host reports a change and has no sheet
    // left, it is dropped, however the sheet was closed.
    connect(m_plugins, &PluginSheetHost::changed, this, [this] {
        if (!m_plugins->sheet())
            m_pluginTarget.reset();
    });
    paintBackground(this, Tivane::bg);
    auto* screen = new QVBoxLayout(this);
    screen->setContentsMargins(0, 0, 0, 0);
    screen->setSpacing(0);

    m_header = new TivaneStripsHeader(m_mix.run, m_mix.outputs, m_mix.figures, this);
    connect(m_header, &TivaneStripsHeader::layoutChosen, this, &TivaneStripsView::setStripsLayout);
    screen->addWidget(m_header);
    screen->addWidget(new TivaneStripsRule(Qt::Horizontal, this));
    // The banner and the inspector get the same callback, so a focus change from either goes
    // through setStripFocus.
    const auto focusOn = [this](const TivaneStripsID& focus) { setStripFocus(focus); };
    m_banner = new TivaneStripsFocusBanner(m_model, m_mix.sources, m_mix.outputs, focusOn, this);
    screen->addWidget(m_banner);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    // The content stretches to the viewport but not below its own minimum size, and past that
    // point the scroll bars appear. placeEmptyNote depends on this when it raises the content's
    // minimum height.
    m_area->setWidgetResizable(true);
    scrollsControls(*m_area);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    paintBackground(m_area->viewport(), Tivane::bg);
    m_content = new TivaneStripsCardRow;
    paintBackground(m_content, Tivane::bg);
    auto* tiers = new QVBoxLayout(m_content);
    tiers->setContentsMargins(18, 18, 18, 18);
    tiers->setSpacing(20);
    m_sourcesLabel = makeTierLabel(QStringLiteral("SOURCES"), Tivane::accent, m_content);
    m_destinationsLabel = makeTierLabel(QStringLiteral("DESTINATIONS"), Tivane::warn, m_content);
    m_firstRow = new QWidget(m_content);
    m_secondRow = new QWidget(m_content);
    m_firstRowLayout = stripRow(m_firstRow);
    m_secondRowLayout = stripRow(m_secondRow);
    tiers->addWidget(m_sourcesLabel);
    tiers->addWidget(m_firstRow);
    tiers->addWidget(m_destinationsLabel);
    tiers->addWidget(m_secondRow);
    tiers->addStretch(1);
    m_trunk = new TivaneStripsTrunk(m_mix.outputs, m_firstRow);
    m_addTile = new TivaneStripsAddTile(m_model, m_mix.sources, m_mix.outputs, m_firstRow);
    // The content was made without a parent; the scroll area takes ownership here, after the
    // content has its layout.
    m_area->setWidget(m_content);
    m_emptyNote = new TivaneStripsEmptyNote(m_area->viewport());
    // The filters go in only once the note and both rows exist, because eventFilter leads to
    // placeEmptyNote, which uses them all.
    m_area->viewport()->installEventFilter(this);
    for (QWidget* watched : { static_cast<QWidget*>(m_content), m_firstRow, m_secondRow })
        watched->installEventFilter(this); // the note goes under the rows as they move
    body->addWidget(m_area, 1);
    body->addWidget(new TivaneStripsRule(Qt::Vertical, this));
    m_inspector = new TivaneStripsInspector(
        m_model, m_mix, { m_presetName, focusOn, [this](const QString& id) { requestPlugin(id); } }, this);
    // The inspector keeps its width, and the strip area, with stretch 1, takes up what remains.
    m_inspector->setFixedWidth(296);
    body->addWidget(m_inspector);
    screen->addLayout(body, 1);

    screen->addWidget(new TivaneStripsRule(Qt::Horizontal, this));
    m_footer = new TivaneStripsFooter(m_model, m_mix.sources, m_mix.outputs, m_mix.run, m_mix.figures, this);
    screen->addWidget(m_footer);
    // Strips come and go while shown, so Qt's focus chain would jump about them.
    ReadingOrder::readInRegions(this, { m_header, m_banner, m_area, m_inspector, m_footer });

    CaptureController& capture = m_model.capture();
    // A change to one source goes to syncSource, which touches just that strip and perhaps the
    // inspector. The signals that may add, remove or relabel strips run the whole refresh instead.
    connect(&m_mix.sources, &MixSourcesModel::channelsChanged, this, &TivaneStripsView::refresh);
    connect(&m_mix.sources, &MixSourcesModel::sourceChanged, this, &TivaneStripsView::syncSource);
    connect(&m_mix.outputs, &MixOutputsModel::destinationsChanged, this, &TivaneStripsView::refresh);
    connect(&m_mix.outputs, &MixOutputsModel::destinationChanged, this, &TivaneStripsView::refresh);
    connect(&m_mix.sources, &MixSourcesModel::presenceChanged, this, &TivaneStripsView::refresh);
    connect(&m_mix.inserts, &MixInsertsModel::isBusyChanged, this, &TivaneStripsView::refresh);
    connect(&m_mix.presets, &MixPresetsModel::presetNamesChanged, this, &TivaneStripsView::refresh);
    connect(&m_mix.presets, &MixPresetsModel::unreadablePresetsChanged, this, &TivaneStripsView::refresh);
    connect(&m_mix.run, &MixRunModel::statusLineChanged, m_footer, &TivaneStripsFooter::sync);
    connect(&m_mix.figures, &MixFiguresModel::underrunsChanged, m_footer, &TivaneStripsFooter::sync);
    // The PDC chip is read when the header redraws for what it observes, never on a timer.
    connect(&m_mix.outputs, &MixOutputsModel::destinationsChanged, m_header, &TivaneStripsHeader::sync);
    connect(&m_mix.outputs, &MixOutputsModel::destinationChanged, m_header, &TivaneStripsHeader::sync);
    connect(&m_mix.run, &MixRunModel::isEngagedChanged, m_header, &TivaneStripsHeader::sync);
    // The engage label says when the mix plays nowhere.
    connect(&m_mix.outputs, &MixOutputsModel::presenceChanged, m_header, &TivaneStripsHeader::sync);
    connect(&m_mix.sources, &MixSourcesModel::channelsChanged, m_header, &TivaneStripsHeader::sync);
    connect(&capture, &CaptureController::isRecordingChanged, this, &TivaneStripsView::refresh);
    connect(&capture, &CaptureController::sourceChanged, this, &TivaneStripsView::refresh);
    // Elapsed time, status and last recording go straight to the inspector, so a running capture
    // does not rebuild the whole view as its clock moves.
    connect(&capture, &CaptureController::elapsedChanged, m_inspector, &TivaneStripsInspector::syncCapture);
    connect(
        &capture, &CaptureController::statusLineChanged, m_inspector, &TivaneStripsInspector::syncCapture);
    connect(
        &capture, &CaptureController::lastRecordingChanged, m_inspector, &TivaneStripsInspector::syncCapture);
    // Presence follows the lists as they publish: OUT's offline count, IN, the sub-labels.
    connect(&m_model, &ViewModel::devicesChanged, this, &TivaneStripsView::refresh);
    connect(&m_model, &ViewModel::processesChanged, this, &TivaneStripsView::refresh);
    connect(&m_model, &ViewModel::selectionChanged, this, &TivaneStripsView::followSelection);

    // The focus is matched to the current selection before the first refresh, so the strips are
    // first synced with the right one marked.
    m_focus = syncFocus(m_model.selection(), m_mix.sources.channels(), m_mix.outputs.destinations(),
        m_model.devices(), m_focus);
    refresh();
}

TivaneStripsView::~TivaneStripsView()
{
    // The sheet is closed while m_pluginTarget and m_plugins still exist. Qt deletes child objects
    // in the base class destructor, after this class's members are gone, and a late `changed`
    // would then reach a destroyed target.
    closeSheet();
}

void TivaneStripsView::setStripFocus(const TivaneStripsID& focus)
{
    // Choosing the focused strip again does nothing. A real change refreshes everything, because
    // the strip losing the focus, the one gaining it and the inspector all have to follow.
    if (focus == m_focus)
        return;
    m_focus = focus;
    refresh();
}

void TivaneStripsView::setStripsLayout(TivaneStripsLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    // The header is told as well, since the layout can be set by a caller other than the header's
    // own layoutChosen signal.
    m_header->showLayout(layout);
    refresh();
}

void TivaneStripsView::followSelection()
{
    m_focus = syncFocus(m_model.selection(), m_mix.sources.channels(), m_mix.outputs.destinations(),
        m_model.devices(), m_focus);
    refresh(); // the banner shows the selection, whether or not the focus moved
}

void TivaneStripsView::refresh()
{
    // The order matters: strips must exist before they are arranged, and the note's visibility
    // must be set before placeEmptyNote, which reads it to decide how far the content reaches.
    syncStrips();
    arrange();
    m_banner->sync();
    m_inspector->sync(m_focus);
    m_footer->sync();
    m_emptyNote->setVisible(m_layout == TivaneStripsLayout::rack && m_mix.sources.channels().empty());
    placeEmptyNote();
    m_emptyNote->raise();
}

void TivaneStripsView::syncSource(const QString& sourceID)
{
    // Updates a source in place without arrange, as the ids and their order are taken to be
    // unchanged. An id that is not among the channels does nothing, and a channel that has no
    // strip yet is skipped until refresh makes one.
    const TivaneStripsID focus = TivaneStripsID::source(sourceID);
    for (const auto& channel : m_mix.sources.channels()) {
        if (channel.id != sourceID)
            continue;
        if (TivaneStripsSourceStrip* strip = m_sources.value(sourceID))
            strip->sync(channel, m_focus == focus);
        if (m_focus == focus)
            m_inspector->sync(m_focus);
        return;
    }
}

void TivaneStripsView::syncStrips()
{
    // Collects the ids seen in this pass; whatever the map holds beyond them is dropped
    // afterwards.
    QSet<QString> kept;
    for (const auto& channel : m_mix.sources.channels()) {
        TivaneStripsSourceStrip* strip = m_sources.value(channel.id);
        if (!strip) {
            strip = new TivaneStripsSourceStrip(m_model, m_mix.sources, m_mix.outputs, m_firstRow);
            // The id is copied for the lambda, because `channel` refers to a list element that may
            // be gone by the time the strip is clicked.
            const QString id = channel.id;
            connect(strip, &TivaneStripsCard::selectRequested, this,
                [this, id] { setStripFocus(TivaneStripsID::source(id)); });
            m_sources.insert(channel.id, strip);
        }
        strip->sync(channel, m_focus == TivaneStripsID::source(channel.id));
        kept.insert(channel.id);
    }
    dropGone(m_sources, kept);

    // Sources and destinations live in separate maps, so the set is emptied: a source's id must
    // not keep a destination of the same id alive.
    kept.clear();
    for (const auto& destination : m_mix.outputs.destinations()) {
        TivaneStripsDestinationStrip* strip = m_destinations.value(destination.id);
        if (!strip) {
            strip = new TivaneStripsDestinationStrip(
                m_model, m_mix.sources, m_mix.outputs, m_mix.inserts, m_mix.figures,
                [this](const QString& id) { requestPlugin(id); }, m_firstRow);
            const QString id = destination.id;
            connect(strip, &TivaneStripsCard::selectRequested, this,
                [this, id] { setStripFocus(TivaneStripsID::destination(id)); });
            m_destinations.insert(destination.id, strip);
        }
        strip->sync(destination, m_focus == TivaneStripsID::destination(destination.id));
        kept.insert(destination.id);
    }
    dropGone(m_destinations, kept);
}

void TivaneStripsView::arrange()
{
    const bool rack = m_layout == TivaneStripsLayout::rack;
    // A fingerprint of the arrangement: the layout, then the ids in order, such as "s:a", "d:main"
    // after the layout's name. The prefixes keep a source "x" with no destinations distinct from a
    // destination "x" with no sources. Adding or removing an id alters the list, so a new strip
    // always gets placed.
    QStringList order { TivaneStripsLayouts::rawValue(m_layout) };
    for (const auto& channel : m_mix.sources.channels())
        order.append(QStringLiteral("s:") + channel.id);
    for (const auto& destination : m_mix.outputs.destinations())
        order.append(QStringLiteral("d:") + destination.id);
    if (order == m_arranged)
        return;
    m_arranged = order;

    empty(m_firstRowLayout);
    empty(m_secondRowLayout);
    for (const auto& channel : m_mix.sources.channels())
        m_firstRowLayout->addWidget(m_sources.value(channel.id));
    // The trunk stands between sources and destinations, so it is left out of the tiers and of a
    // rack with no sources. It is then hidden too, or it would stay where it was last drawn.
    const bool trunk = rack && !m_mix.sources.channels().empty();
    if (trunk)
        m_firstRowLayout->addWidget(m_trunk);
    m_trunk->setVisible(trunk);
    // The rack puts the destinations in the first row after the trunk; the tiers give them the
    // second row.
    QHBoxLayout* destinations = rack ? m_firstRowLayout : m_secondRowLayout;
    for (const auto& destination : m_mix.outputs.destinations()) {
        TivaneStripsDestinationStrip* strip = m_destinations.value(destination.id);
        // Strips are created in the first row, so switching to tiers moves them and switching back
        // returns them. setParent hides a widget, which is why show follows.
        if (strip->parentWidget() != destinations->parentWidget())
            strip->setParent(destinations->parentWidget());
        destinations->addWidget(strip);
        strip->show();
    }
    m_firstRowLayout->addWidget(m_addTile);
    m_firstRowLayout->addStretch(1);
    m_secondRowLayout->addStretch(1);
    m_sourcesLabel->setVisible(!rack);
    m_destinationsLabel->setVisible(!rack);
    m_secondRow->setVisible(!rack);
    for (TivaneStripsSourceStrip* strip : std::as_const(m_sources))
        strip->show();
    m_content->update();
}

// Stretches have no widget and are skipped. A rack with one source and one destination gives four
// items for tier 0: source strip, trunk, destination strip, add tile. Tier 1 is empty then, as the
// second row holds only its stretch.
std::vector<QWidget*> TivaneStripsView::rowItems(int tier) const
{
    std::vector<QWidget*> items;
    QHBoxLayout* layout = tier == 0 ? m_firstRowLayout : m_secondRowLayout;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* widget = layout->itemAt(i)->widget())
            items.push_back(widget);
    return items;
}

bool TivaneStripsView::eventFilter(QObject* watched, QEvent* event)
{
    const bool placed = watched == m_area->viewport() || watched == m_content || watched == m_firstRow
        || watched == m_secondRow;
    if (placed && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeEmptyNote();
    // The event is passed on after the note is placed, so the watched widgets still handle their
    // own resize or move.
    return QWidget::eventFilter(watched, event);
}

void TivaneStripsView::placeEmptyNote()
{
    // Under the strips, not over them: a short window leaves no room beside them.
    QWidget* viewport = m_area->viewport();
    // Finds the lowest bottom edge of the rows in viewport coordinates. isHidden tests the row's
    // own flag, so the result is right even before the window is shown.
    int top = 0;
    for (QWidget* row : { m_firstRow, m_secondRow })
        if (!row->isHidden() && row->height() > 0)
            top = std::max(top, row->mapTo(viewport, QPoint(0, row->height())).y());
    const int least = m_emptyNote->minimumSizeHint().height();
    // The note fills the space left below the rows but keeps its minimum. With a viewport 400
    // high, rows ending at 300 and a minimum of 120, it gets 120 rather than 100. The content must
    // then reach 300 + 120 = 420, which gives 20 to scroll. Scrolled by those 20, the rows end at
    // 280 and the content starts at -20, so the reach is still 420.
    const int height = std::max(viewport->height() - top, least);
    m_emptyNote->setGeometry(0, top, viewport->width(), height);
    // The note lies over the viewport, not in the content: the content reaches under it, so that a
    // short window scrolls to the note's end instead of cutting it.
    const int reach
        = m_emptyNote->isHidden() ? 0 : top - m_content->mapTo(viewport, QPoint(0, 0)).y() + least;
    // A new minimum can resize the content, which comes back here through eventFilter; the second
    // pass finds the same reach and stops.
    if (m_content->minimumHeight() != reach)
        m_content->setMinimumHeight(reach);
}

void TivaneStripsView::requestPlugin(const QString& destinationID)
{
    // While a sheet is open, further requests are ignored, so the target keeps naming the
    // destination that sheet was opened for.
    if (m_plugins->sheet())
        return;
    // Set before opening, so that whatever reacts to the sheet already finds its target.
    m_pluginTarget = TivaneStripsPluginTarget { destinationID };
    m_plugins->open(destinationID);
}

void TivaneStripsView::closeSheet()
{
    m_pluginTarget.reset();
    m_plugins->close();
}

} // namespace olbrix
