/*
 * Builds the capture panel and keeps its widgets in step with CaptureController. User actions only
 * call the controller; its change signals then come back to the sync methods, which read the
 * current state afresh, so the controller's state decides what is shown. The source picker also
 * draws on the view model: refreshSources turns its processes and devices into m_entries and the
 * picker rows, and the two are matched by key. The sync methods use the widgets unchecked, so
 * everything has to be built before the first of them runs.
 */
#include "ui/tools/CapturePanel.h"

#include "app/view/ViewModel.h"
#include "ui/tools/CaptureMeter.h"
#include "ui/tools/CaptureSourceKey.h"
#include "ui/tools/CaptureStatusRule.h"
#include "ui/tools/CaptureTimecode.h"
#include "ui/tools/DiagnosticsPane.h"
#include "ui/tools/ToolWidgets.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/TextFieldFocus.h"
#include "ui/widgets/ToolIcons.h"
#include "ui/widgets/WidgetStyle.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace olbrix {

using ToolWidgets::divider;
using ToolWidgets::plainLabel;

namespace {

// A picker row that names a group and cannot be chosen.
void addSectionHeader(QComboBox* box, const QString& title)
{
    box->addItem(title);
    // The flags can be changed only through a QStandardItemModel, which is what a combo box uses
    // by default. The header is the row just added, hence count minus one. Without the two flags,
    // neither the mouse nor the keyboard can choose it.
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    if (QStandardItem* item = model ? model->item(box->count() - 1) : nullptr) {
        item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
}

template <class T> bool isSource(const CaptureController::Source& source)
{
    // A source is either the test tone or a SourceKind, itself a variant, so two levels are
    // tested. The test tone gives a null `kind` and so false for each T.
    const auto* kind = std::get_if<SourceKind>(&source);
    return kind && std::holds_alternative<T>(*kind);
}

} // namespace

CapturePanel::CapturePanel(CaptureController& capture, ViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_capture(capture)
    , m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    column->addWidget(
        plainLabel(QStringLiteral("Capture"), WidgetStyle::weighted(WidgetStyle::title2(), QFont::DemiBold)));

    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(plainLabel(QStringLiteral("Source"), font()));
    m_source = new QComboBox;
    m_source->setObjectName(QStringLiteral("captureSource"));
    m_source->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // `activated` is sent for the user's choice and not for setCurrentIndex, so syncing the picker
    // does not set the source again.
    connect(m_source, &QComboBox::activated, this, &CapturePanel::sourceChosen);
    sourceRow->addWidget(m_source);
    sourceRow->addStretch(1);
    column->addLayout(sourceRow);

    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(0);
    formatRow->addWidget(plainLabel(QStringLiteral("Format"), font()));
    formatRow->addSpacing(8);
    m_formats = new QButtonGroup(this);
    m_formats->setExclusive(true);
    // Each button's id is its format's index in allCases. The click handler turns the id back into
    // a format, and syncRecording turns the format back into an id, so both rely on the same
    // order.
    int formatIndex = 0;
    for (const CaptureFileFormat format : CaptureFileFormat::allCases()) {
        auto* segment = new QPushButton(format.displayName());
        segment->setCheckable(true);
        m_formats->addButton(segment, formatIndex++);
        formatRow->addWidget(segment);
    }
    connect(m_formats, &QButtonGroup::idClicked, this,
        [this](int id) { m_capture.setFormat(CaptureFileFormat::allCases()[static_cast<size_t>(id)]); });
    formatRow->addStretch(1);
    column->addLayout(formatRow);

    column->addWidget(buildFolderRow());
    column->addWidget(divider());
    column->addWidget(buildRecordRow());
    column->addWidget(buildLastRecordingRow());

    m_diagnostics = new DiagnosticsPane;
    column->addWidget(m_diagnostics);
    column->addStretch(1);

    m_status = plainLabel(QString(), WidgetStyle::caption());
    m_status->setObjectName(QStringLiteral("captureStatus"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    // The shortcut works wherever the focus is in the window. Auto-repeat is off because each
    // press toggles: holding the key would otherwise start and stop takes in turn.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setContext(Qt::WindowShortcut);
    space->setAutoRepeat(false);
    connect(space, &QShortcut::activated, this, &CapturePanel::spacePressed);

    connect(&m_capture, &CaptureController::sourceChanged, this, &CapturePanel::syncSources);
    // Format, recording state, elapsed time and peak share one method that reads them all again,
    // so it does not matter which signal comes first.
    connect(&m_capture, &CaptureController::formatChanged, this, &CapturePanel::syncRecording);
    connect(&m_capture, &CaptureController::isRecordingChanged, this, &CapturePanel::syncRecording);
    connect(&m_capture, &CaptureController::elapsedChanged, this, &CapturePanel::syncRecording);
    connect(&m_capture, &CaptureController::peakChanged, this, &CapturePanel::syncRecording);
    connect(&m_capture, &CaptureController::destinationDirectoryChanged, this, &CapturePanel::syncFolder);
    connect(&m_capture, &CaptureController::lastRecordingChanged, this, &CapturePanel::syncLastRecording);
    connect(&m_capture, &CaptureController::traceLinesChanged, this, &CapturePanel::syncDiagnostics);
    connect(&m_capture, &CaptureController::statsLinesChanged, this, &CapturePanel::syncDiagnostics);
    connect(&m_capture, &CaptureController::statusLineChanged, this, &CapturePanel::syncStatus);

    // The signals report only later changes, so each part is filled once by hand. refreshSources
    // comes with its own syncSources call and needs none here.
    refreshSources();
    syncRecording();
    syncFolder();
    syncLastRecording();
    syncDiagnostics();
    syncStatus();
}

void CapturePanel::syncStatus()
{
    const QString& line = m_capture.statusLine();
    m_status->setText(line);
    // A failure must not read like progress.
    const bool failure = captureStatusIsFailure(line);
    // The colour is given as a rule over the palette rather than a fixed value. The lambda is
    // wrapped in ColourRule because both branches of the conditional need a common type.
    PaletteFollow::textColour(*m_status,
        failure ? PaletteFollow::ColourRule(
            [](const QPalette& p) { return WidgetStyle::readableOn(WidgetStyle::red, p); })
                : WidgetStyle::secondary);
    const QFont font = failure ? WidgetStyle::callout() : WidgetStyle::caption();
    if (m_status->font() != font)
        m_status->setFont(font);
}

QString CapturePanel::timecode(double seconds)
{
    return captureTimecode(seconds);
}

QWidget* CapturePanel::buildFolderRow()
{
    // This row, like those of the other build methods, starts without a parent; adding it to the
    // constructor's column makes the panel its owner.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(QStringLiteral("Folder"), font()));
    m_folder = new ElidedLabel;
    m_folder->setFont(WidgetStyle::calloutMono());
    PaletteFollow::textColour(*m_folder, WidgetStyle::secondary);
    // The path takes all the spare width, which keeps the button at the right edge.
    layout->addWidget(m_folder, 1);
    m_choose = new QPushButton(QStringLiteral("Choose…"));
    // The label is not touched here. It changes when the controller reports a new directory, so a
    // choice that changes nothing leaves it as it was.
    connect(m_choose, &QPushButton::clicked, this, [this] { m_capture.chooseDestination(); });
    layout->addWidget(m_choose);
    return row;
}

QWidget* CapturePanel::buildRecordRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_record = new QPushButton;
    m_record->setObjectName(QStringLiteral("captureRecord"));
    m_record->setMinimumWidth(90);
    // The button can be reached with Tab, but a click does not move the focus to it.
    m_record->setFocusPolicy(Qt::TabFocus);
    connect(m_record, &QPushButton::clicked, this, &CapturePanel::pressRecord);
    // The icon is drawn in a fixed colour, so it has to be made again when the palette changes.
    PaletteFollow::follow(*m_record, [this] { tintRecord(); });
    layout->addWidget(m_record);
    QFont time = WidgetStyle::weighted(WidgetStyle::title2(), QFont::Medium);
    // Only the family comes from bodyMono; the size and weight stay those of the title. Digits of
    // equal width keep the running time from shifting the meter beside it.
    time.setFamily(WidgetStyle::bodyMono().family());
    m_elapsed = plainLabel(timecode(0), time);
    m_elapsed->setObjectName(QStringLiteral("captureElapsed"));
    layout->addWidget(m_elapsed);
    m_meter = new CaptureMeter;
    layout->addWidget(m_meter);
    layout->addStretch(1);
    return row;
}

QWidget* CapturePanel::buildLastRecordingRow()
{
    // The row is kept as a member so that syncLastRecording can hide the icon, name and button
    // together while there is no recording.
    m_lastRow = new QWidget;
    auto* layout = new QHBoxLayout(m_lastRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_lastIcon = new QLabel;
    layout->addWidget(m_lastIcon);
    m_lastName = plainLabel(QString(), WidgetStyle::callout());
    layout->addWidget(m_lastName);
    m_reveal = new QPushButton(QStringLiteral("Reveal"));
    m_reveal->setFlat(true);
    m_reveal->setCursor(Qt::PointingHandCursor);
    // A flat button shows the window behind it, so the link colour is matched against Window and
    // not against Button.
    PaletteFollow::textColour(*m_reveal, [](const QPalette& p) {
        return Contrast::readableInk(p.color(QPalette::Link), p.color(QPalette::Window));
    });
    connect(m_reveal, &QPushButton::clicked, this, [this] { m_capture.revealLastRecording(); });
    layout->addWidget(m_reveal);
    layout->addStretch(1);
    return m_lastRow;
}

void CapturePanel::pressRecord()
{
    // The controller's state decides, not the button's text. The text follows later through
    // syncRecording, so if recording does not start, the button still reads "Record".
    if (m_capture.isRecording())
        m_capture.stop();
    else
        m_capture.record();
}

void CapturePanel::spacePressed()
{
    // In a text field a space is typed text and must not start or stop a take.
    if (textFieldHasFocus(window()))
        return;
    // Going through the button keeps one path for mouse and keyboard, and click does nothing while
    // the button is disabled.
    m_record->click();
}

std::vector<CapturePanel::SourceEntry> CapturePanel::sourceEntries() const
{
    // The order is fixed: test tone, system mix, applications, inputs. refreshSources relies on
    // each kind being in one run, since it puts a separator after the system mix and a heading
    // before each later group.
    std::vector<SourceEntry> entries;
    const auto add = [&](const CaptureController::Source& source, const QString& text) {
        entries.push_back({ captureSourceKey(source), text, source });
    };
    add(CaptureController::TestTone {}, QStringLiteral("Test tone (no capture permission)"));
    add(SystemMixSource {}, QStringLiteral("System mix"));
    for (const AudioProcessInfo& process : m_model.railProcesses())
        add(AppSource { process.id }, m_model.displayName(process));
    for (const AudioDeviceInfo& device : m_model.inputDevices())
        add(InputDeviceSource { device.id }, device.name);
    return entries;
}

void CapturePanel::refreshSources()
{
    std::vector<SourceEntry> entries = sourceEntries();
    // Names count as well as keys, so a renamed application or device rebuilds the list. This form
    // of std::equal also reports a difference when the lengths differ.
    const bool same = std::equal(entries.begin(), entries.end(), m_entries.begin(), m_entries.end(),
        [](const SourceEntry& a, const SourceEntry& b) { return a.key == b.key && a.text == b.text; });
    // An open menu is left alone; it is refreshed on the next change.
    if (same || m_source->view()->isVisible()) {
        // The old m_entries stay along with the old rows, so a choice from the open menu still
        // finds its entry. The selected row is synced all the same, as the source may have
        // changed.
        syncSources();
        return;
    }
    m_entries = std::move(entries);
    const QSignalBlocker blocker(m_source);
    m_source->clear();
    // Headings and the separator take rows but are not entries. With one application and one
    // input, the rows are test tone, system mix, separator, Apps, application, Inputs, input: the
    // application is row 4 but entry 2. That is why each row carries its key.
    for (const SourceEntry& entry : m_entries) {
        if (isSource<AppSource>(entry.source)
            && m_source->findText(QStringLiteral("Apps"), Qt::MatchExactly) < 0)
            addSectionHeader(m_source, QStringLiteral("Apps"));
        if (isSource<InputDeviceSource>(entry.source)
            && m_source->findText(QStringLiteral("Inputs"), Qt::MatchExactly) < 0)
            addSectionHeader(m_source, QStringLiteral("Inputs"));
        m_source->addItem(entry.text, entry.key);
        if (isSource<SystemMixSource>(entry.source))
            m_source->insertSeparator(m_source->count());
    }
    // Filling an empty combo box selects its first row, so the controller's source has to be put
    // back as the current one.
    syncSources();
}

void CapturePanel::syncSources()
{
    // findData gives -1 for a key that has no row, and setting that index leaves the picker with
    // nothing selected.
    const QSignalBlocker blocker(m_source);
    // A source that left the lists (an application that quit) shows no entry, and stays chosen.
    m_source->setCurrentIndex(m_source->findData(captureSourceKey(m_capture.source())));
}

void CapturePanel::sourceChosen(int index)
{
    // The entry is found by the row's key, as row numbers and positions in m_entries differ. A key
    // with no entry changes nothing.
    const QString key = m_source->itemData(index).toString();
    for (const SourceEntry& entry : m_entries) {
        if (entry.key == key) {
            m_capture.setSource(entry.source);
            return;
        }
    }
}

void CapturePanel::syncRecording()
{
    const bool recording = m_capture.isRecording();
    // Source, format and folder are locked during a take, and each sync sets them again from the
    // recording state, so they are released when it ends.
    m_source->setEnabled(!recording);
    for (QAbstractButton* segment : m_formats->buttons())
        segment->setEnabled(!recording);
    m_choose->setEnabled(!recording);
    {
        const QSignalBlocker blocker(m_formats);
        const auto& formats = CaptureFileFormat::allCases();
        const auto at = std::find(formats.begin(), formats.end(), m_capture.format());
        // A format missing from the list would give an index one past the last, for which the
        // group has no button; the null check then leaves the buttons alone.
        if (QAbstractButton* segment = m_formats->button(static_cast<int>(at - formats.begin())))
            segment->setChecked(true);
    }

    const QString title = recording ? QStringLiteral("Stop") : QStringLiteral("Record");
    // The title changes only when recording starts or stops, so the icon and palette are not
    // redone for each elapsed or peak update. A new button has no text, so the first sync always
    // gets here and tints it.
    if (m_record->text() != title) {
        m_record->setText(title);
        tintRecord();
    }
    m_elapsed->setText(timecode(m_capture.elapsed()));
    PaletteFollow::textColour(*m_elapsed, recording ? WidgetStyle::primary : WidgetStyle::secondary);
    m_meter->setLevel(m_capture.peak());
}

void CapturePanel::tintRecord()
{
    const bool recording = m_capture.isRecording();
    // The tint is worked out from the palette around the button, since its own may still carry the
    // tint set here earlier.
    const QPalette around = PaletteFollow::surrounding(*m_record);
    const QColor tint
        = recording ? WidgetStyle::readableOnButton(WidgetStyle::red, around) : WidgetStyle::primary(around);
    m_record->setIcon(
        ToolIcons::icon(recording ? ToolIcons::Symbol::stopFill : ToolIcons::Symbol::recordCircle, tint));
    // A palette of its own only where the tint is not the button's text already: each one is new
    // under the style's drawing cache (see PaletteFollow::readablePlaceholder).
    const QPalette shown = PaletteFollow::active(*m_record);
    // All three text roles have to match before the palette is left alone. After a stop, the
    // button still has the red of "Stop", so the test fails and the normal colour is set.
    if (shown.color(QPalette::ButtonText) != tint || shown.color(QPalette::WindowText) != tint
        || shown.color(QPalette::Text) != tint)
        WidgetStyle::setTextColour(m_record, tint);
}

void CapturePanel::syncFolder()
{
    // The controller's path is shown the way the platform writes it, with backslashes on Windows.
    m_folder->setFullText(QDir::toNativeSeparators(m_capture.destinationDirectory()));
}

void CapturePanel::syncLastRecording()
{
    // With no recording yet, the row is hidden and the method returns before `last` is read. A
    // failed take still shows its row, with a warning icon in place of the check mark.
    const std::optional<CaptureRecorder::Summary>& last = m_capture.lastRecording();
    m_lastRow->setVisible(last.has_value());
    if (!last)
        return;
    const bool failed = last->failure.has_value();
    m_lastIcon->setPixmap(
        ToolIcons::icon(failed ? ToolIcons::Symbol::exclamationTriangle : ToolIcons::Symbol::checkmarkCircle,
            failed ? WidgetStyle::orange : WidgetStyle::green)
            .pixmap(16, 16));
    // A pixmap does not tell which symbol it was made from, so the outcome is also kept as a
    // property that can be read back.
    m_lastIcon->setProperty("failed", failed);
    // Only the file name is shown. A URL that is not a local file gives an empty path and so an
    // empty name.
    m_lastName->setText(QFileInfo(last->url.toLocalFile()).fileName());
}

void CapturePanel::syncDiagnostics()
{
    // Trace lines come before statistics in one list, and the pane takes no space while both are
    // empty.
    const QStringList lines = m_capture.traceLines() + m_capture.statsLines();
    m_diagnostics->setVisible(!lines.isEmpty());
    m_diagnostics->setLines(lines);
}

} // namespace olbrix
