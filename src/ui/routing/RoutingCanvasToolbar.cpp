/*
 * Holds the controls above the board: the mode picker, a summary, the add menu, and the record and
 * engage buttons. A click only passes a request to the root view, the sources, the run model or
 * the capture controller; the buttons don't update themselves. What comes of it returns through
 * change signals to sync(), which sets labels, colours and visibility from the current state. The
 * add menu stands apart, as it is filled anew whenever it opens.
 */
#include "ui/routing/RoutingCanvasToolbar.h"

#include "app/capture/CaptureController.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/FigureText.h"
#include "app/view/PresenceText.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Native.h"
#include "ui/routing/RoutingCanvasBarText.h"
#include "ui/routing/RoutingCanvasFocusRule.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/InMixAction.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"
#include "ui/widgets/WindowPaletteWatch.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace olbrix {

namespace {

// Draws a filled circle at twice the resolution, so it stays sharp on dense screens. A size of 8
// gives 16 by 16 pixels, while the circle is still drawn in coordinates from 0 to 8.
QPixmap dot(const QColor& colour, int size)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    // The ratio is set before the painter is opened, which takes its scale from it. The fill is
    // needed because a new pixmap's contents are undefined.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, size, size));
    return pixmap;
}

// One half of the mode picker. It knows nothing of the current mode: the constructor puts it in an
// exclusive group and sync() checks the right one.
QToolButton* segment(RoutingCanvasMode mode, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(RoutingCanvasModes::title(mode));
    button->setCheckable(true);
    button->setToolTip(QStringLiteral("Diagram draws the cables; Mixer lays the same cards out in a row"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// Builds the button's style sheet for one engage state; anything neither heard nor nowhere gets
// the accent colour.
QString engageStyle(PresenceText::EngageState state)
{
    using State = PresenceText::EngageState;
    // Green only while the mix is heard somewhere, as the status bar's dot; the tint darkened
    // only as far as its white label needs.
    const QColor tint = state == State::heard ? Native::good
        : state == State::nowhere             ? Native::bad
                                              : Native::accentDeep;
    const QColor fill = Contrast::readableFill(tint, Qt::white);
    // darker(115) divides the colour's brightness by 1.15, so 230 becomes 200. The pressed fill is
    // darker than the one already fitted to white, so the label stays readable on it.
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                          " padding: 4px 13px; font-weight: 500; }"
                          "QPushButton:pressed { background: %2; }")
        .arg(fill.name(), fill.darker(115).name());
}

} // namespace

RoutingCanvasToolbar::RoutingCanvasToolbar(RoutingCanvasView& root, MixSourcesModel& sources,
    const MixOutputsModel& outputs, MixRunModel& run, QWidget* parent)
    : QWidget(parent)
    , m_root(root)
    , m_sources(sources)
    , m_outputs(outputs)
    , m_run(run)
    , m_diagram(segment(RoutingCanvasMode::diagram, this))
    , m_mixer(segment(RoutingCanvasMode::mixer, this))
    , m_summary(new QLabel(this))
    , m_add(new QToolButton(this))
    , m_record(new QPushButton(this))
    , m_engage(new QPushButton(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(12);

    auto* modes = new QButtonGroup(this);
    // sync() relies on this: it only checks the button of the current mode, and the group unchecks
    // the other.
    modes->setExclusive(true);
    auto* picker = new QHBoxLayout;
    picker->setSpacing(0);
    for (QToolButton* button : { m_diagram, m_mixer }) {
        modes->addButton(button);
        picker->addWidget(button);
    }
    // Uses clicked, which setChecked() doesn't emit. With toggled, sync() checking a button would
    // call setMode() again.
    connect(m_diagram, &QToolButton::clicked, this, [this] { m_root.setMode(RoutingCanvasMode::diagram); });
    connect(m_mixer, &QToolButton::clicked, this, [this] { m_root.setMode(RoutingCanvasMode::mixer); });
    row->addLayout(picker);

    m_summary->setFont(WidgetStyle::caption());
    m_summary->setTextFormat(Qt::PlainText);
    PaletteFollow::textColour(*m_summary, WidgetStyle::secondary);
    row->addWidget(m_summary);
    row->addStretch(1);

    m_add->setText(QStringLiteral("Add Source"));
    PaletteFollow::follow(*m_add, [add = m_add] {
        add->setIcon(
            Symbols::icon(QStringLiteral("plus"), WidgetStyle::primary(PaletteFollow::active(*add)), 12));
    });
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the menu on the first press, so the button needs no click handler of its
    // own.
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_add->setAutoRaise(true);
    // The menu stays empty until aboutToShow fills it; the same QMenu object is used throughout.
    m_add->setMenu(new QMenu(m_add));
    m_add->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // The style sheet fixed the palette the button was first polished with: it takes the window's
    // again as that changes (unpolished first, which puts the fixed one back).
    new WindowPaletteWatch(*m_add, [add = m_add] {
        add->style()->unpolish(add);
        OwnPalette::replace(*add, add->window()->palette());
        add->style()->polish(add);
    });
    connect(m_add->menu(), &QMenu::aboutToShow, this, &RoutingCanvasToolbar::fillAddMenu);
    row->addWidget(m_add);

    // A symbol on the button's face: 3:1 there and on the lighter face the style draws.
    PaletteFollow::follow(*m_record, [record = m_record] {
        const QColor face = PaletteFollow::active(*record).color(QPalette::Button);
        // The first call fits the red to the normal face and the second fits that result to the
        // lighter one. lighter(140) multiplies brightness by 1.4, so a face of 100 is tested at
        // 140 too. The dot's size of 8 matches the icon size below, so it isn't scaled.
        record->setIcon(dot(
            Contrast::readableInk(Contrast::readableInk(Native::bad, face, 3.0), face.lighter(140), 3.0), 8));
    });
    m_record->setIconSize(QSize(8, 8));
    connect(m_record, &QPushButton::clicked, this, &RoutingCanvasToolbar::toggleRecord);
    row->addWidget(m_record);

    m_engage->setCursor(Qt::PointingHandCursor);
    // The state is read at the moment of the click, not taken from the label, and the label
    // changes only once the run model reports it.
    connect(m_engage, &QPushButton::clicked, this, [this] {
        if (m_run.isEngaged())
            m_run.disengage();
        else
            m_run.engage();
    });
    row->addWidget(m_engage);

    connect(&m_sources, &MixSourcesModel::channelsChanged, this, &RoutingCanvasToolbar::sync);
    connect(&m_outputs, &MixOutputsModel::destinationsChanged, this, &RoutingCanvasToolbar::sync);
    // The engage label says when the mix plays nowhere, which a destination's outputs decide.
    connect(&m_outputs, &MixOutputsModel::destinationChanged, this, &RoutingCanvasToolbar::sync);
    connect(&m_run, &MixRunModel::isEngagedChanged, this, &RoutingCanvasToolbar::sync);
    connect(&m_outputs, &MixOutputsModel::presenceChanged, this, &RoutingCanvasToolbar::sync);
    CaptureController& capture = m_root.model().capture();
    connect(&capture, &CaptureController::isRecordingChanged, this, &RoutingCanvasToolbar::sync);
    // While recording, this signal moves the time shown on the record button.
    connect(&capture, &CaptureController::elapsedChanged, this, &RoutingCanvasToolbar::sync);
    connect(&capture, &CaptureController::statusLineChanged, this, &RoutingCanvasToolbar::sync);
    connect(&m_root.model(), &ViewModel::selectionChanged, this, &RoutingCanvasToolbar::sync);
    connect(&m_root, &RoutingCanvasView::modeChanged, this, &RoutingCanvasToolbar::sync);
    // The signals only tell of later changes, so the first state is read here.
    sync();
}

// Reads all state again whichever signal called it. The elapsed time can call it often, so the
// texts are compared before they are set.
void RoutingCanvasToolbar::sync()
{
    (m_root.mode() == RoutingCanvasMode::diagram ? m_diagram : m_mixer)->setChecked(true);
    const QString summary
        = RoutingCanvasBarText::subtitle(m_outputs.destinations().size(), m_sources.channels().size());
    if (m_summary->text() != summary)
        m_summary->setText(summary);

    const CaptureController& capture = m_root.model().capture();
    // The button shows only while the selection yields something to record; toggleRecord() asks
    // the same function again before it starts.
    m_record->setVisible(RoutingCanvasBarText::recordSource(m_root.model().selection()).has_value());
    // The label doubles as the clock: the elapsed time during a recording, otherwise the word for
    // starting one.
    const QString record = capture.isRecording() ? FigureText::seconds(capture.elapsed(), QLocale())
                                                 : QStringLiteral("Record");
    if (m_record->text() != record)
        m_record->setText(record);
    m_record->setToolTip(DesignPaint::plainToolTip(capture.statusLine()));

    const bool engaged = m_run.isEngaged();
    const QString engage = PresenceText::engageLabel(m_run, m_outputs);
    // The label stands for the whole look of the button: icon, style sheet and tooltip are renewed
    // only together with a new text. This spares the button a new style sheet on each step of the
    // recording time.
    if (m_engage->text() != engage) {
        m_engage->setText(engage);
        // An empty icon removes the white dot when the mix stops.
        m_engage->setIcon(engaged ? QIcon(dot(Qt::white, 6)) : QIcon());
        m_engage->setIconSize(QSize(6, 6));
        m_engage->setStyleSheet(engageStyle(PresenceText::engageState(m_run, m_outputs)));
        m_engage->setToolTip(
            engaged ? QStringLiteral("Stop routing audio") : QStringLiteral("Run audio through this mix"));
    }
}

// Runs each time the menu is about to open, so processes, devices and the marks on them are
// current. clear() also deletes the old actions, which the menu owns, so no pointer to one may be
// kept between openings.
void RoutingCanvasToolbar::fillAddMenu()
{
    QMenu* menu = m_add->menu();
    menu->clear();
    ViewModel& model = m_root.model();
    const auto items = RoutingCanvasBarText::addItems(
        model.railProcesses(), [&model](const AudioProcessInfo& p) { return model.displayName(p); },
        model.inputDevices());
    for (const auto& item : items) {
        using Kind = RoutingCanvasBarText::AddItem::Kind;
        if (item.kind == Kind::divider) {
            menu->addSeparator();
        } else if (item.kind == Kind::newSend) {
            menu->addAction(item.title, this, [this] { m_root.newSend(); });
        } else {
            // The item is captured by value because the action fires after this method has
            // returned and its list is gone. Only the menu's label passes through actionText();
            // the channel gets the title unchanged.
            QAction* action = menu->addAction(DesignPaint::actionText(item.title), this, [this, item] {
                // The channel has to be added first, as the focus is then looked up in the updated
                // list of channels.
                m_sources.addChannel(item.source, item.title);
                // Left as it was when opening the source failed and the mix dropped it again.
                if (const auto focus = routingCanvasSourceFocus(item.source, m_sources.channels()))
                    m_root.setFocusTo(*focus);
            });
            markInMix(action, m_sources.hasSource(item.source));
        }
    }
}

// A running recording is stopped before the selection is looked at, so stopping doesn't depend on
// what is selected now.
void RoutingCanvasToolbar::toggleRecord()
{
    CaptureController& capture = m_root.model().capture();
    if (capture.isRecording()) {
        capture.stop();
        return;
    }
    const auto source = RoutingCanvasBarText::recordSource(m_root.model().selection());
    if (!source)
        return;
    // The source is set before recording starts, so the capture uses the present selection and not
    // one from an earlier recording.
    capture.setSource(CaptureController::Source { *source });
    capture.record();
}

// Fills the whole bar behind the controls, with the same material as the status bar.
void RoutingCanvasToolbar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), WidgetStyle::barMaterial(palette()));
}

} // namespace olbrix
