/*
 * Builds the journal window from a header, an empty page and a content page, and keeps them in
 * step with what was last read. Reads are requested from the follower, whose callback hands each
 * outcome to take(). That swaps the shared index, passes it to the list model and the time line,
 * and ends in refresh(), which works out labels and page from the stored state. The build
 * functions set the widget pointers refresh() uses, so they must have run before its first call.
 * Showing the window or pressing Refresh reads the whole journal, while the Follow timer asks only
 * for what was appended.
 */
#include "ui/tools/PianoRollView.h"

#include "app/midi/MidiControlService.h"
#include "ui/palettes/Tivane.h"
#include "ui/tools/PianoRollEventList.h"
#include "ui/tools/PianoRollEventModel.h"
#include "ui/tools/PianoRollFollower.h"
#include "ui/tools/PianoRollGeometry.h"
#include "ui/tools/PianoRollText.h"
#include "ui/tools/PianoRollTimeline.h"
#include "ui/tools/ToolWidgets.h"
#include "ui/widgets/OwnPalette.h"
#include "ui/widgets/SharedPaletteStyle.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace olbrix {

using ToolWidgets::plainLabel;

namespace {

// The family comes from the desktop, either its fixed font or the application's default, while
// size and weight are overridden here.
QFont systemFont(int points, bool monospaced, QFont::Weight weight = QFont::Normal)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    // Sizes are the design's points, one pixel each at the standard resolution.
    font.setPixelSize(static_cast<int>(points));
    font.setWeight(weight);
    return font;
}

// A bare QWidget draws nothing itself, so the line is simply its auto-filled background, one pixel
// high. It has no parent until a layout adopts it.
QWidget* rollDivider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    OwnPalette::setColour(*line, QPalette::Window, Tivane::line);
    return line;
}

// Sets both roles because plain widgets fill with Window, while item views and other scroll areas
// use Base.
void fill(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    OwnPalette::setColour(*widget, QPalette::Window, colour);
    OwnPalette::setColour(*widget, QPalette::Base, colour);
}

// Always the dark appearance, whatever the desktop's.
QPalette darkPalette()
{
    // Setting a colour without naming a group writes it to the active, inactive and disabled
    // groups alike, so the window keeps these colours when it loses focus.
    QPalette p;
    for (const QPalette::ColorRole role : { QPalette::Window, QPalette::Base, QPalette::AlternateBase })
        p.setColor(role, Tivane::bg);
    p.setColor(QPalette::Button, Tivane::raised);
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(role, Tivane::text);
    p.setColor(QPalette::Highlight, Tivane::accent);
    return p;
}

} // namespace

PianoRollView::PianoRollView(QWidget* parent)
    : PianoRollView(MidiControlService::journalURL(), parent)
{
}

// The index starts as one of no records rather than as null, so refresh() and records() can
// dereference it before anything was read.
PianoRollView::PianoRollView(QString journalPath, QWidget* parent)
    : QWidget(parent)
    , m_index(PianoRollIndex::of({}))
    , m_followTimer(new QTimer(this))
    , m_follower(std::make_unique<PianoRollFollower>(
          std::move(journalPath), [this](PianoRollFollower::Update update) { take(std::move(update)); }))
{
    OwnPalette::replace(*this, darkPalette());
    fill(this, Tivane::bg);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(rollDivider());

    m_body = new QStackedWidget;
    // The order matters: refresh() and showsEmptyState() take page 0 as the empty state and page 1
    // as the content.
    m_body->addWidget(buildEmptyState());
    m_body->addWidget(buildContent());
    column->addWidget(m_body, 1);

    // Only the interval is set here; the timer runs between setFollow(true) and setFollow(false).
    m_followTimer->setInterval(1000);
    connect(m_followTimer, &QTimer::timeout, this, [this] {
        // A read still under way (a long journal, a slow disk) is not queued behind again.
        if (!m_follower->isReading())
            m_follower->readAppended();
    });
    // Brings the labels in line with the empty index. The first read waits for showEvent().
    refresh();
}

// Members are destroyed in reverse order of declaration, so the follower, declared last, goes
// first, while the state and widgets its callback uses still exist.
PianoRollView::~PianoRollView() = default;

QWidget* PianoRollView::buildHeader()
{
    auto* header = new QWidget;
    fill(header, Tivane::panel);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(plainLabel(QStringLiteral("PIANO ROLL"), systemFont(12, true, QFont::Bold), Tivane::text));
    m_count = plainLabel(PianoRollText::count(0), systemFont(11, true), Tivane::dim);
    row->addWidget(m_count);
    // This label and the two after it are hidden by refresh() while they have nothing to say, so
    // they take no room in the row.
    m_error = plainLabel(QString(), systemFont(11, false), Tivane::bad);
    row->addWidget(m_error);
    m_skipped = plainLabel(QString(), systemFont(11, false), Tivane::warn);
    row->addWidget(m_skipped);
    m_reach = plainLabel(QString(), systemFont(11, false), Tivane::dim);
    row->addWidget(m_reach);
    row->addStretch(1);

    m_follow = new QCheckBox(QStringLiteral("Follow"));
    m_follow->setFont(systemFont(11, false));
    // A light box with a dark mark: the desktop style edges the box a shade darker than the
    // window, which on this dark header shows nothing, so the box itself must stand out.
    OwnPalette::setColour(*m_follow, QPalette::Base, Tivane::dim);
    OwnPalette::setColour(*m_follow, QPalette::Text, Tivane::bg);
    // toggled also fires when code checks the box, so setFollow() runs however the state changes.
    connect(m_follow, &QCheckBox::toggled, this, &PianoRollView::setFollow);
    row->addWidget(m_follow);

    m_zoom = new QSlider(Qt::Horizontal);
    m_zoom->setFixedWidth(120);
    // A slider holds whole numbers only, so the zoom limits are scaled up here and zoomMoved()
    // scales back down.
    m_zoom->setRange(static_cast<int>(PianoRollGeometry::minimumZoom * zoomSliderScale),
        static_cast<int>(PianoRollGeometry::maximumZoom * zoomSliderScale));
    m_zoom->setValue(static_cast<int>(PianoRollGeometry::initialZoom * zoomSliderScale));
    m_zoom->setToolTip(QStringLiteral("Zoom (pixels per second)"));
    OwnPalette::setColour(*m_zoom, QPalette::Highlight, Tivane::accent);
    // Its handle in the dimmed grey, which shows on the dark header (the window's button colour,
    // 2:1 there, did not).
    OwnPalette::setColour(*m_zoom, QPalette::Button, Tivane::dim);
    // Drawn in this window's own colours, which each opening makes anew.
    m_zoom->setStyle(SharedPaletteStyle::shared());
    // Connected only after the range and value are set: zoomMoved() uses m_timeline, which is
    // still null until buildContent() runs.
    connect(m_zoom, &QSlider::valueChanged, this, &PianoRollView::zoomMoved);
    row->addWidget(m_zoom);

    m_refresh = new QPushButton(QStringLiteral("Refresh"));
    m_refresh->setFont(systemFont(11, false));
    // A widget does not take ownership of a style set on it, so the slider and this button can use
    // the same one.
    m_refresh->setStyle(SharedPaletteStyle::shared());
    connect(m_refresh, &QPushButton::clicked, this, &PianoRollView::reload);
    row->addWidget(m_refresh);
    return header;
}

QWidget* PianoRollView::buildEmptyState()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->addStretch(1);
    auto* title
        = plainLabel(PianoRollText::emptyTitle(false), systemFont(13, false, QFont::DemiBold), Tivane::text);
    title->setAlignment(Qt::AlignHCenter);
    // Kept because refresh() changes the title when a whole read starts or ends.
    m_emptyTitle = title;
    auto* hint
        = plainLabel(QStringLiteral("Turn on MIDI Control in the menu bar and send something at \"OLBRIX "
                                    "Control\" — every event lands here, timestamped."),
            systemFont(11, false), Tivane::dim);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    hint->setMaximumWidth(380);
    m_emptyHint = hint;
    outer->addWidget(title, 0, Qt::AlignHCenter);
    outer->addSpacing(6);
    // Centred by stretches, not by the layout's alignment, which would give it the width of a
    // guess and the height of one line.
    auto* centred = new QHBoxLayout;
    centred->addStretch(0);
    // Only the hint has a stretch factor, so it grows to its 380-pixel maximum first and the two
    // spacers share the rest: in a row 800 wide, about 210 on each side.
    centred->addWidget(hint, 1);
    centred->addStretch(0);
    outer->addLayout(centred);
    outer->addStretch(1);
    return page;
}

QWidget* PianoRollView::buildContent()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_timeline = new PianoRollTimeline;
    column->addWidget(m_timeline);
    column->addWidget(rollDivider());

    // The model is a child of this view, not of the page; the widgets here get their parents from
    // the layouts they are added to.
    m_model = new PianoRollEventModel(this);
    m_list = new PianoRollEventList(m_model);
    // The viewport is a widget of its own on top of the list, so each needs the colour.
    fill(m_list->viewport(), Tivane::panel);
    fill(m_list, Tivane::panel);
    // The rows' 12-point inset left and right.
    auto* listHolder = new QWidget;
    fill(listHolder, Tivane::panel);
    auto* inset = new QVBoxLayout(listHolder);
    inset->setContentsMargins(12, 0, 12, 0);
    inset->addWidget(m_list);
    column->addWidget(listHolder, 1);
    return page;
}

void PianoRollView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // only a show from within the program reads the journal again.
    if (!event->spontaneous())
        reload();
}

void PianoRollView::reload()
{
    m_follower->readWhole();
    // The outcome arrives later through take(). This call covers the time until then, letting an
    // empty page say that it is reading.
    refresh();
}

bool PianoRollView::isReading() const
{
    return m_follower->isReading();
}

// Takes in the outcome of one read. The update is passed by value so that its index and error
// texts can be moved out.
void PianoRollView::take(PianoRollFollower::Update update)
{
    if (update.error) {
        // The earlier list stays on screen.
        m_loadError = std::move(update.error);
        refresh();
        return;
    }
    // A read that succeeds clears the error of an earlier one that failed.
    m_loadError.reset();
    m_olderError = std::move(update.olderError);
    m_skippedLines = update.skippedLines;
    m_rotated = update.rotated;
    // Compares pointers, not contents: the same index means the list and the time line have
    // nothing to change, though the counts and errors above may have.
    if (update.index != m_index) {
        // previous keeps the old index alive until the model and the time line have both been
        // given the new one.
        std::shared_ptr<const PianoRollIndex> previous = std::exchange(m_index, std::move(update.index));
        // Points at the records but shares ownership of the whole index, so nothing is copied and
        // the vector lives as long as the model holds this pointer.
        const std::shared_ptr<const std::vector<BusEventRecord>> records(m_index, &m_index->records);
        // A whole read may differ anywhere, so the model gets a fresh list; after an appended read
        // it also learns how many records are new.
        if (update.whole)
            m_model->setRecords(records);
        else
            m_model->addNewest(records, update.added);
        m_timeline->setIndex(m_index);
        // Freed where it was made: a long list's teardown is no work for the main thread.
        m_follower->release(std::move(previous));
    }
    refresh();
}

// Derives everything shown from the stored state and changes none of that state, so it can be
// called after any change.
void PianoRollView::refresh()
{
    m_count->setText(PianoRollText::count(static_cast<qsizetype>(m_index->records.size())));
    // A failed load takes precedence; the older file's error stays stored but is not shown
    // meanwhile.
    const std::optional<QString>& error = m_loadError ? m_loadError : m_olderError;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_skipped->setText(PianoRollText::skipped(m_skippedLines));
    m_skipped->setVisible(m_skippedLines > 0);
    // front() is the earliest record in file order and must not be called on an empty list, hence
    // the check.
    const QString reach
        = m_index->records.empty() ? QString() : PianoRollText::reach(m_index->records.front().at, m_rotated);
    m_reach->setText(reach);
    m_reach->setVisible(!reach.isEmpty());
    m_body->setCurrentIndex(m_index->records.empty() ? 0 : 1);
    // Only a whole read counts. If appended reads did too, an empty window could switch its title
    // and hint back and forth every second while following.
    const bool reading = m_follower->isReadingWhole();
    m_emptyTitle->setText(PianoRollText::emptyTitle(reading));
    // What to do for events to land here is no help while they may be there already.
    m_emptyHint->setVisible(!reading);
}

bool PianoRollView::showsEmptyState() const
{
    return m_body->currentIndex() == 0;
}

double PianoRollView::pixelsPerSecond() const
{
    return m_timeline->pixelsPerSecond();
}

bool PianoRollView::follow() const
{
    return m_follow->isChecked();
}

void PianoRollView::setFollow(bool on)
{
    if (on) {
        // The first reload comes a second later, not at once.
        m_followTimer->start();
        return;
    }
    m_followTimer->stop();
    // One last read picks up what was appended since the timer last fired.
    m_follower->readAppended();
}

void PianoRollView::zoomMoved(int position)
{
    // The cast comes before the division so that tenths survive: position 125 gives 12.5 pixels
    // per second, not 12.
    m_timeline->setPixelsPerSecond(static_cast<double>(position) / zoomSliderScale);
}

} // namespace olbrix
