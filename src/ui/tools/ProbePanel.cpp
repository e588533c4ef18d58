/*
 * Lays out the bench panel and mirrors the probe controller in its widgets. Buttons and pickers
 * call the controller and keep no state of their own; its change signals then run the sync
 * methods, which read the current values again and write them into the existing widgets. The one
 * thing cached here is m_targets, the name and id pairs last put in the source picker, which
 * refreshSources compares to avoid needless rebuilds. The constructor builds the widgets first,
 * then connects the signals, then runs the syncs once for the starting values.
 */
#include "ui/tools/ProbePanel.h"

#include "app/view/ViewModel.h"
#include "ui/tools/DiagnosticsPane.h"
#include "ui/tools/ProbeReadout.h"
#include "ui/tools/ToolWidgets.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/MeterBar.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

namespace olbrix {

using ToolWidgets::divider;
using ToolWidgets::plainLabel;

namespace {

// Goes in as entry 0 without item data, so a search by process id cannot land on it.
const QString kNoTarget = QStringLiteral("— pick an app —");

} // namespace

ProbePanel::ProbePanel(ProbeController& probe, ViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_probe(probe)
    , m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(plainLabel(
        QStringLiteral("V1 Erede"), WidgetStyle::weighted(WidgetStyle::title2(), QFont::DemiBold)));
    auto* criteria = plainLabel(
        QStringLiteral(
            "GO criteria: mute silences the app's direct path · artifact-free on transients · added "
            "latency < 15 ms · A/B flip glitch-free."),
        WidgetStyle::caption());
    criteria->setWordWrap(true);
    PaletteFollow::textColour(*criteria, WidgetStyle::secondary);
    column->addWidget(criteria);
    column->addWidget(divider());
    column->addWidget(buildTargetRow());
    column->addWidget(buildButtonRow());
    column->addWidget(divider());
    column->addWidget(buildABRow());
    column->addWidget(buildReadouts());
    m_diagnostics = new DiagnosticsPane;
    column->addWidget(m_diagnostics);
    column->addStretch(1);
    m_status = plainLabel(QString(), WidgetStyle::caption());
    m_status->setObjectName(QStringLiteral("probeStatus"));
    m_status->setWordWrap(true);
    PaletteFollow::textColour(*m_status, WidgetStyle::secondary);
    column->addWidget(m_status);

    // The signals are grouped by what they affect: run, tap, A/B and flip changes redo the
    // controls, while the figures, which have their own signals, touch only the read-outs.
    connect(&m_probe, &ProbeController::selectedProcessIDChanged, this, &ProbePanel::syncTarget);
    connect(&m_probe, &ProbeController::isRunningChanged, this, &ProbePanel::syncState);
    connect(&m_probe, &ProbeController::tapArmedChanged, this, &ProbePanel::syncState);
    connect(&m_probe, &ProbeController::engagedChanged, this, &ProbePanel::syncState);
    connect(&m_probe, &ProbeController::lastFlipMethodChanged, this, &ProbePanel::syncState);
    connect(&m_probe, &ProbeController::latencyMsChanged, this, &ProbePanel::syncReadouts);
    connect(&m_probe, &ProbeController::peakChanged, this, &ProbePanel::syncReadouts);
    connect(&m_probe, &ProbeController::underrunsChanged, this, &ProbePanel::syncReadouts);
    connect(&m_probe, &ProbeController::traceLinesChanged, this, &ProbePanel::syncDiagnostics);
    connect(&m_probe, &ProbeController::statsLinesChanged, this, &ProbePanel::syncDiagnostics);
    connect(&m_probe, &ProbeController::statusLineChanged, this,
        [this] { m_status->setText(m_probe.statusLine()); });

    // Signals report changes only, so the starting values are pulled here. refreshSources ends in
    // syncTarget, so the picker's selection needs no call of its own.
    refreshSources();
    syncState();
    syncReadouts();
    syncDiagnostics();
    m_status->setText(m_probe.statusLine());
}

QWidget* ProbePanel::buildTargetRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(
        plainLabel(QStringLiteral("Source"), WidgetStyle::weighted(WidgetStyle::callout(), QFont::Medium)));
    m_target = new QComboBox;
    m_target->setObjectName(QStringLiteral("probeTarget"));
    m_target->setAccessibleName(QStringLiteral("Target app"));
    m_target->setMaximumWidth(220);
    // Emitted for a user's choice only, so filling the picker or moving its index from code does
    // not select a process.
    connect(m_target, &QComboBox::activated, this, &ProbePanel::targetChosen);
    layout->addWidget(m_target);
    layout->addStretch(1);
    return row;
}

QWidget* ProbePanel::buildButtonRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_tone = new QPushButton(QStringLiteral("Start Test Tone"));
    m_tone->setToolTip(QStringLiteral("No capture permission: tone → ring → engine → output"));
    connect(m_tone, &QPushButton::clicked, this, [this] { m_probe.startSynthetic(); });
    m_tap = new QPushButton;
    m_tap->setToolTip(QStringLiteral("Taps the target app: app → ring → engine → output"));
    // One button does both jobs, decided by the controller's state at the moment of the click.
    // syncState takes the caption from the same flag, so caption and action agree.
    connect(m_tap, &QPushButton::clicked, this, [this] {
        if (m_probe.tapArmed())
            m_probe.disarmTap();
        else
            m_probe.armTap();
    });
    m_stop = new QPushButton(QStringLiteral("Stop All"));
    connect(m_stop, &QPushButton::clicked, this, [this] { m_probe.stopAll(); });
    layout->addWidget(m_tone);
    layout->addWidget(m_tap);
    layout->addWidget(m_stop);
    layout->addStretch(1);
    return row;
}

QWidget* ProbePanel::buildABRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(
        plainLabel(QStringLiteral("A/B"), WidgetStyle::weighted(WidgetStyle::callout(), QFont::Medium)));
    auto* segments = new QWidget;
    // No wider than its words ask, at any desktop font (a fixed 320 cut them at 13 points).
    segments->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_ab = new QButtonGroup(this);
    m_ab->setExclusive(true);
    m_engagedSegment = new QPushButton(QStringLiteral("ENGAGED — re-emit"));
    m_bypassSegment = new QPushButton(QStringLiteral("BYPASS — direct"));
    for (QPushButton* segment : { m_engagedSegment, m_bypassSegment }) {
        segment->setCheckable(true);
        segmentRow->addWidget(segment);
    }
    // The ids carry the meaning: 1 is engaged and 0 is bypass, as the click handler's `id == 1`
    // expects.
    m_ab->addButton(m_engagedSegment, 1);
    m_ab->addButton(m_bypassSegment, 0);
    // The picker never writes `engaged` itself: the controller does, then the panel follows.
    connect(m_ab, &QButtonGroup::idClicked, this, [this](int id) {
        m_probe.setEngaged(id == 1);
        // The click has already checked its segment. If the controller did not take the value, no
        // change signal may follow, so this call puts the segments back to what `engaged` really
        // says.
        syncState();
    });
    layout->addWidget(segments);
    m_flipMethod = plainLabel(QString(), WidgetStyle::caption());
    PaletteFollow::textColour(*m_flipMethod, WidgetStyle::secondary);
    layout->addWidget(m_flipMethod);
    layout->addStretch(1);
    return row;
}

QWidget* ProbePanel::buildReadouts()
{
    // Column 0 holds the captions, 1 the values and 2 the small notes; a row number passed to the
    // helpers below must match the one used for the value.
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(24);
    layout->setVerticalSpacing(6);
    const auto label = [&](const QString& text, int row) {
        QLabel* l = plainLabel(text, WidgetStyle::callout(), WidgetStyle::secondary);
        layout->addWidget(l, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    };
    const auto note = [&](QLabel* l, int row) {
        PaletteFollow::textColour(*l, WidgetStyle::tertiary);
        layout->addWidget(l, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
    };

    label(QStringLiteral("Added latency"), 0);
    // Keeps the size and weight of the title font but takes the family of bodyMono.
    QFont latencyFont = WidgetStyle::weighted(WidgetStyle::title3(), QFont::Medium);
    latencyFont.setFamily(WidgetStyle::bodyMono().family());
    m_latency = plainLabel(QString(), latencyFont);
    layout->addWidget(m_latency, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    note(plainLabel(QStringLiteral("GO < 15 ms"), WidgetStyle::caption()), 0);

    label(QStringLiteral("Peak"), 1);
    m_meter = new MeterBar;
    m_meter->setFixedSize(180, 10);
    layout->addWidget(m_meter, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    m_peak = plainLabel(QString(), WidgetStyle::captionMono());
    note(m_peak, 1);

    label(QStringLiteral("Underruns"), 2);
    m_underruns = plainLabel(QString(), WidgetStyle::bodyMono());
    layout->addWidget(m_underruns, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    note(plainLabel(QStringLiteral("expect 0 while running"), WidgetStyle::caption()), 2);
    // The empty fourth column takes all spare width, so the other three stay together at the left.
    layout->setColumnStretch(3, 1);
    return grid;
}

void ProbePanel::refreshSources()
{
    QList<std::pair<QString, hal::ObjectID>> targets;
    // The pairs hold the name as well as the id, so a renamed application or a new order also
    // counts as a change.
    for (const AudioProcessInfo& process : m_model.railProcesses())
        targets.append({ m_model.displayName(process), process.id });
    // An open menu is left alone; it is refreshed on the next change.
    if (targets != m_targets && !m_target->view()->isVisible()) {
        // Stored only together with a rebuild. If an open menu holds the rebuild back, the old
        // list stays here and the next call still finds a difference.
        m_targets = targets;
        const QSignalBlocker blocker(m_target);
        m_target->clear();
        m_target->addItem(kNoTarget);
        // The id is wrapped as quint32 here, in syncTarget's search and in targetChosen; the three
        // must stay the same type for the lookup to match.
        for (const auto& [name, id] : m_targets)
            m_target->addItem(name, QVariant::fromValue<quint32>(id));
    }
    // Needed after a rebuild, which leaves entry 0 current. With ids 41 and 57 at entries 1 and 2
    // and 57 chosen, losing 41 moves 57 to entry 1, and this call selects it there.
    syncTarget();
}

void ProbePanel::targetChosen(int index)
{
    // Entry 0 is the "pick an app" line and -1 is no entry; both clear the controller's choice.
    if (index <= 0)
        m_probe.setSelectedProcessID(std::nullopt);
    else
        m_probe.setSelectedProcessID(m_target->itemData(index).value<quint32>());
}

void ProbePanel::syncTarget()
{
    const QSignalBlocker blocker(m_target);
    const std::optional<hal::ObjectID> chosen = m_probe.selectedProcessID();
    // A chosen process that is no longer listed gives -1 from findData: the picker goes blank,
    // while the controller keeps its id.
    m_target->setCurrentIndex(chosen ? m_target->findData(QVariant::fromValue<quint32>(*chosen)) : 0);
}

void ProbePanel::syncState()
{
    const bool running = m_probe.isRunning();
    const bool armed = m_probe.tapArmed();
    // The source cannot be changed while a tap is armed; it has to be released first. The tone and
    // stop buttons follow `running` instead, so exactly one of the two is enabled.
    m_target->setEnabled(!armed);
    m_tone->setEnabled(!running);
    m_stop->setEnabled(running);
    m_tap->setText(armed ? QStringLiteral("Release Tap") : QStringLiteral("Arm Tap…"));
    // Orange, darkened or lightened as far as it reads on the button.
    PaletteFollow::textColour(
        *m_tap, armed ? PaletteFollow::ColourRule(WidgetStyle::primary) : [](const QPalette& p) {
            return WidgetStyle::readableOnButton(WidgetStyle::orange, p);
        });
    {
        // The group is exclusive, so checking one segment unchecks the other. Its signals are
        // blocked for these two lines only, so that showing the controller's state is not
        // announced as a new choice.
        const QSignalBlocker blocker(m_ab);
        (m_probe.engaged() ? m_engagedSegment : m_bypassSegment)->setChecked(true);
    }
    const std::optional<QString>& method = m_probe.lastFlipMethod();
    // Without a flip method the label is hidden, not just blank, so it takes no room in the row.
    m_flipMethod->setText(method.value_or(QString()));
    m_flipMethod->setVisible(method.has_value());
    // The latency text depends on isRunning, whose signal is connected to syncState alone. Without
    // this call, stopping would leave the last figure standing until some figure changed.
    syncReadouts();
}

void ProbePanel::syncReadouts()
{
    const double latency = m_probe.latencyMs();
    m_latency->setText(ProbeReadout::latencyText(m_probe.isRunning(), latency));
    // The explicit ColourRule gives both branches of the conditional one type, which the lambda
    // and the plain function do not share.
    PaletteFollow::textColour(*m_latency,
        ProbeReadout::latencyIsOrange(latency) ? PaletteFollow::ColourRule(
            [](const QPalette& p) { return WidgetStyle::readableOn(WidgetStyle::orange, p); })
                                               : WidgetStyle::primary);
    m_meter->setLevel(m_probe.peak());
    m_peak->setText(ProbeReadout::peakText(m_probe.peak()));
    m_underruns->setText(ProbeReadout::underrunsText(m_probe.underruns()));
}

void ProbePanel::syncDiagnostics()
{
    // Either signal rebuilds the joined list, trace lines first and statistics after them. The
    // pane is hidden only when both are empty: no trace lines and 3 statistics lines still show
    // it.
    const QStringList lines = m_probe.traceLines() + m_probe.statsLines();
    m_diagnostics->setVisible(!lines.isEmpty());
    m_diagnostics->setLines(lines);
}

} // namespace olbrix
