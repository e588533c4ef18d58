/*
 * Builds the editable list of mix sources and keeps it in step with the source and output models.
 * The models hold the state: a slider, route, remove or add action calls MixSourcesModel, and the
 * widgets take their values back when sync() or syncSource() is called. MixSection::sync() matches
 * rows to channels by id, reorders them and drops the leftovers, while each SourceRow reads its
 * own channel. Menus are rebuilt from the current lists but left alone while open, so entries
 * don't change under the pointer.
 */
#include "ui/list/MixSection.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/FigureText.h"
#include "app/view/PresenceText.h"
#include "app/view/ViewModel.h"
#include "ui/widgets/FocusSafety.h"
#include "ui/widgets/FormSection.h"
#include "ui/widgets/InMixAction.h"
#include "ui/widgets/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace olbrix {

namespace {

// Linear search by id. The result points into the controller's own list, so use it before anything
// adds or removes a channel; null means the id is no longer in the mix.
const MixChannel* findChannel(const MixSourcesModel& sources, const QString& id)
{
    for (const auto& channel : sources.channels())
        if (channel.id == id)
            return &channel;
    return nullptr;
}

} // namespace

SourceRow::SourceRow(
    MixSourcesModel& sources, const MixOutputsModel& outputs, const QString& sourceID, QWidget* parent)
    : QWidget(parent)
    , m_sources(sources)
    , m_outputs(outputs)
    , m_id(sourceID)
{
    setObjectName(QStringLiteral("source:") + sourceID);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* texts = new QWidget(this);
    // The same width in each row lines the sliders up, however long a source's name is.
    texts->setFixedWidth(130);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    m_name = new QLabel(texts);
    m_gain = captionLabel(QString(), texts);
    m_gain->setWordWrap(false);
    column->addWidget(m_name);
    column->addWidget(m_gain);
    row->addWidget(texts);

    m_slider = new QSlider(Qt::Horizontal, this);
    // QSlider holds whole numbers, so gain is stored in thousandths: 0 is silence, 1000 is unity
    // and 2000 is a gain of 2.
    m_slider->setRange(0, 2 * kSliderScale);
    // Without these an arrow key moved a thousandth of unity gain: a keyboard could barely move it.
    m_slider->setSingleStep(kSliderScale / 100);
    // A page step is 100 positions, or 0.1 of linear gain; an arrow key moves 10, or 0.01.
    m_slider->setPageStep(kSliderScale / 10);
    row->addWidget(m_slider, 1);
    // Fires for drags, keys and clicks alike. The cast to float comes before the division, so
    // position 1500 gives 1.5 and not the integer quotient 1. sync() blocks this signal when it
    // moves the knob itself.
    connect(m_slider, &QSlider::valueChanged, this,
        [this](int value) { m_sources.setGain(m_id, static_cast<float>(value) / kSliderScale); });

    m_route = new QToolButton(this);
    showSymbol(m_route, QStringLiteral("arrow.triangle.branch"));
    m_route->setToolTip(QStringLiteral("Where this source goes"));
    m_route->setAutoRaise(true);
    m_route->setPopupMode(QToolButton::InstantPopup);
    m_routeMenu = new QMenu(m_route);
    m_route->setMenu(m_routeMenu);
    row->addWidget(m_route);

    m_remove = new QToolButton(this);
    showSymbol(m_remove, QStringLiteral("minus.circle"));
    m_remove->setToolTip(QStringLiteral("Remove from mix"));
    FocusSafety::guardDestructive(m_remove);
    m_remove->setAutoRaise(true);
    row->addWidget(m_remove);
    connect(m_remove, &QToolButton::clicked, this, [this] { m_sources.removeChannel(m_id); });
}

// Looks the channel up afresh on each call, since a stored pointer could dangle once the list
// changes. If the channel is gone the row keeps its last values; removing the row is up to
// MixSection::sync().
void SourceRow::sync()
{
    const MixChannel* channel = findChannel(m_sources, m_id);
    if (!channel)
        return;
    m_name->setText(channel->name);
    // An empty string means there is no absence to report, and the label then shows the gain
    // alone.
    const QString absence = PresenceText::absence(m_sources, *channel);
    m_gain->setText(absence.isEmpty()
            ? FigureText::gain(channel->gain)
            : FigureText::gain(channel->gain) + QStringLiteral(" \u00B7 ") + absence);
    // Never move the knob under the user's hand; what they set is what the controller holds.
    if (!m_slider->isSliderDown()) {
        // Unblocked, setValue() would send the rounded position back as a new gain: 0.7071 lands
        // on 707 and would overwrite the channel with 0.707.
        const QSignalBlocker blocker(m_slider);
        // lround() has no defined result for NaN, so such a gain puts the knob at 0. A gain above
        // 2 is held at the slider's upper end by QSlider, and the label still gets the real value.
        const double position = std::isnan(channel->gain) ? 0.0 : channel->gain * kSliderScale;
        m_slider->setValue(static_cast<int>(std::lround(position)));
    }
    // With fewer than two destinations there is no choice to offer, so the button hides.
    m_route->setVisible(m_outputs.destinations().size() >= 2);
    if (!m_routeMenu->isVisible())
        fillRouteMenu();
}

void SourceRow::fillRouteMenu()
{
    clearMenuLater(m_routeMenu);
    for (const auto& destination : m_outputs.destinations()) {
        QAction* item = m_routeMenu->addAction(destination.name);
        item->setCheckable(true);
        item->setChecked(m_sources.isRouted(m_id, destination.id));
        item->setData(destination.id);
        // The lambda keeps its own copy of the id, because the destination may be gone from the
        // model by the time the item is triggered.
        const QString destinationID = destination.id;
        connect(item, &QAction::triggered, this,
            [this, destinationID] { m_sources.toggleRoute(m_id, destinationID); });
    }
}

MixSection::MixSection(
    ViewModel& model, MixSourcesModel& sources, const MixOutputsModel& outputs, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_sources(sources)
    , m_outputs(outputs)
{
    // Child order matters here: the note, the rows and then the button, with the rows in a holder
    // of their own so that layout index equals channel index.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_section = new FormSection(QStringLiteral("Sources in the mix"), this);
    outer->addWidget(m_section);

    m_empty = secondaryLabel(
        QStringLiteral("Nothing in the mix yet. Add System Mix, an app, or an input."), this);
    m_section->rows()->addWidget(m_empty);
    auto* rowsHolder = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(rowsHolder);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    m_section->rows()->addWidget(rowsHolder);

    m_addSource = new QToolButton(this);
    m_addSource->setObjectName(QStringLiteral("addSource"));
    m_addSource->setText(QStringLiteral("+ Add Source"));
    m_addSource->setProperty("symbol", QStringLiteral("plus"));
    m_addSource->setAutoRaise(true);
    m_addSource->setPopupMode(QToolButton::InstantPopup);
    m_addMenu = new QMenu(m_addSource);
    m_addSource->setMenu(m_addMenu);
    // The lists change with the inventories; the menu shows them as they are when opened.
    connect(m_addMenu, &QMenu::aboutToShow, this, &MixSection::fillAddSourceMenu);
    m_section->rows()->addWidget(m_addSource, 0, Qt::AlignLeft);
    // Last, because sync() uses the note, the rows layout and the add menu created above.
    sync();
}

// Reuses the rows of channels that stay, so a slider being dragged or an open route menu survives
// the update. Each match moves from m_rows to `kept`; whatever remains in m_rows afterwards has no
// channel any more.
void MixSection::sync()
{
    const auto& channels = m_sources.channels();
    m_empty->setVisible(channels.empty());

    std::map<QString, SourceRow*> kept;
    int position = 0;
    for (const auto& channel : channels) {
        SourceRow* row = nullptr;
        if (auto it = m_rows.find(channel.id); it != m_rows.end()) {
            row = it->second;
            m_rows.erase(it);
        } else {
            row = new SourceRow(m_sources, m_outputs, channel.id, this);
        }
        // A new row has index -1 and is therefore always inserted. For rows A, B, C and channels
        // C, A: C moves from 2 to 0, giving C, A, B; A is already at 1 and stays; B is left over
        // and removed below.
        if (m_rowsLayout->indexOf(row) != position) {
            m_rowsLayout->removeWidget(row);
            m_rowsLayout->insertWidget(position, row);
            // A child created after its parent is already on screen stays hidden until shown.
            row->show();
        }
        row->sync();
        kept.emplace(channel.id, row);
        ++position;
    }
    for (auto& [id, gone] : m_rows) {
        // Taken out of the layout and hidden at once, since the deletion waits for the event loop.
        m_rowsLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater(); // its own remove button may be what removed it
    }
    // Also forgets the removed rows, so row() can't return one that is waiting for deletion.
    m_rows = std::move(kept);
    if (!m_addMenu->isVisible())
        fillAddSourceMenu();
}

// An id without a row is ignored; the next full sync() creates rows for new channels.
void MixSection::syncSource(const QString& sourceID)
{
    if (SourceRow* shown = row(sourceID))
        shown->sync();
}

SourceRow* MixSection::row(const QString& sourceID) const
{
    auto it = m_rows.find(sourceID);
    return it == m_rows.end() ? nullptr : it->second;
}

// Runs from sync() while the menu is closed and again just before it opens.
void MixSection::fillAddSourceMenu()
{
    clearMenuLater(m_addMenu);
    QAction* systemMix = m_addMenu->addAction(QStringLiteral("System Mix"));
    markInMix(systemMix, m_sources.hasSource(SystemMixSource {}));
    connect(systemMix, &QAction::triggered, this,
        [this] { m_sources.addChannel(SystemMixSource {}, QStringLiteral("System Mix")); });
    m_addMenu->addSeparator();
    for (const auto& process : m_model.railProcesses()) {
        QAction* app = m_addMenu->addAction(m_model.displayName(process));
        markInMix(app, m_sources.hasSource(AppSource { process.id }));
        // Captures the process by value, as the list it came from may not outlast this loop. The
        // display name is asked for again on the click, so the channel gets the name current at
        // that moment.
        connect(app, &QAction::triggered, this, [this, process] {
            m_sources.addChannel(AppSource { process.id }, m_model.displayName(process));
        });
    }
    m_addMenu->addSeparator();
    for (const auto& device : m_model.inputDevices()) {
        QAction* input = m_addMenu->addAction(device.name);
        markInMix(input, m_sources.hasSource(InputDeviceSource { device.id }));
        connect(input, &QAction::triggered, this, [this, id = device.id, name = device.name] {
            m_sources.addChannel(InputDeviceSource { id }, name);
        });
    }
}

} // namespace olbrix
