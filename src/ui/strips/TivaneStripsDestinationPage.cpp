/*
 * Builds and refreshes the inspector page for one destination, Main or a send. The constructor
 * makes every section once; `sync` then fills them from the destination it is given and hides
 * those that do not apply. Rows for outputs, inserts and feeding channels are matched by key in
 * `sync`, and their clicks go to the mix models with the id held in `m_destination`. That id is
 * read when the click happens, so `sync` must have run before the controls are used. The preset
 * name is kept apart from its field, and `syncPresets` brings the two together.
 */
#include "ui/strips/TivaneStripsDestinationPage.h"

#include "app/chain/MixDestination.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixPresetsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/MixFigures.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsInsertRow.h"
#include "ui/strips/TivaneStripsInspectorRows.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsMix.h"
#include "ui/strips/TivaneStripsOutputToggle.h"
#include "ui/strips/TivaneStripsPageWidgets.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsSourceLabels.h"
#include "ui/widgets/KeyboardButton.h"
#include "ui/widgets/OwnPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace olbrix {

namespace {

// The DELAY block: rows 1 point apart, so the panel shows between them as hairlines, inside a
// rounded line. The frame lies over the rows and lets clicks through.
class DelayFrame final : public QWidget {
public:
    explicit DelayFrame(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        // The square minus the rounded shape leaves the four corners, which are painted in the
        // panel colour to hide the square corners of the rows beneath.
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(outside.subtracted(inside), Tivane::panel);
        TivaneStripsPaint::strokeInside(painter, QRectF(rect()), 8, Tivane::line, 1.0);
    }
};

class DelayBlock final : public QWidget {
public:
    // The frame is created before the rows, so it starts at the bottom of the stack; `resizeEvent`
    // is what lifts it over them.
    explicit DelayBlock(QWidget* parent)
        : QWidget(parent)
        , m_frame(new DelayFrame(this))
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        m_frame->setGeometry(rect());
        // Raised at every resize, since rows added after the frame would otherwise cover its line.
        m_frame->raise();
        QWidget::resizeEvent(event);
    }

private:
    DelayFrame* m_frame;
};

QString sourceTag(const SourceKind& kind)
{
    return TivaneStripsSourceLabels::kindText(kind);
}

} // namespace

void styleTivaneStripsField(QLineEdit* field)
{
    field->setFont(TivaneStripsPaint::font(12));
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                        "border-radius: 7px; padding: 7px 9px; }")
                             .arg(Tivane::raised.name(), Tivane::text.name(), Tivane::lineSoft.name()));
    // The style sheet sets only the colour of typed text, so the placeholder gets its own through
    // the palette.
    OwnPalette::setColour(*field, QPalette::PlaceholderText, Tivane::dim);
}

TivaneStripsDestinationPage::TivaneStripsDestinationPage(ViewModel& model, const TivaneStripsMix& mix,
    QString& presetName, std::function<void(const TivaneStripsID&)> setFocus,
    std::function<void(const QString&)> requestPlugin, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_mix(mix)
    , m_presetName(presetName)
    , m_setFocus(std::move(setFocus))
    , m_requestPlugin(std::move(requestPlugin))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(18);
    // Each section is also recorded in `m_sections` in page order, which is the order
    // `sectionTitles` reports.
    const auto section = [&](const QString& title) {
        auto* added = new TivaneStripsSection(title, this);
        page->addWidget(added);
        m_sections.push_back(added);
        return added;
    };

    m_header = new TivaneStripsPageHeader(this);
    page->addWidget(m_header);

    m_nameSection = section(QStringLiteral("NAME"));
    m_name = new QLineEdit(m_nameSection);
    m_name->setPlaceholderText(QStringLiteral("Send name"));
    styleTivaneStripsField(m_name);
    // Live, keystroke by keystroke; an empty name is passed on too.
    connect(m_name, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_mix.outputs.renameSend(m_destination.id, text); });
    m_nameSection->rows()->addWidget(m_name);

    TivaneStripsSection* outputs = section(QStringLiteral("OUTPUT ASSIGNMENT"));
    // Only the layout is prepared here; the rows themselves are made in `sync`, once the devices
    // are known. The inserts and the feeding channels below follow the same pattern.
    auto* outputRows = new QVBoxLayout;
    outputRows->setSpacing(3);
    outputs->rows()->addLayout(outputRows);
    m_outputs.setLayout(outputRows);
    m_summary = tivaneStripsWrappedText({}, 10.5, Tivane::dim, outputs);
    m_summary->setContentsMargins(0, 4, 0, 0);
    outputs->rows()->addWidget(m_summary);

    m_insertsSection = section(QStringLiteral("INSERTS"));
    auto* insertRows = new QVBoxLayout;
    insertRows->setSpacing(3);
    m_insertsSection->rows()->addLayout(insertRows);
    m_inserts.setLayout(insertRows);
    QLabel* footnote = tivaneStripsWrappedText(
        QStringLiteral("Serial, a\u2192e. Bypassed inserts drop out of the delay total."), 10.5, Tivane::dim,
        m_insertsSection);
    footnote->setContentsMargins(0, 4, 0, 0);
    m_insertsSection->rows()->addWidget(footnote);

    TivaneStripsSection* feeding = section(QStringLiteral("FEEDING IT"));
    m_nothing
        = tivaneStripsWrappedText(QStringLiteral("Nothing in the mix yet."), 10.5, Tivane::dim, feeding);
    feeding->rows()->addWidget(m_nothing);
    auto* feederRows = new QVBoxLayout;
    feederRows->setSpacing(3);
    feeding->rows()->addLayout(feederRows);
    m_feeders.setLayout(feederRows);

    TivaneStripsSection* delay = section(QStringLiteral("DELAY"));
    auto* block = new DelayBlock(delay);
    auto* readouts = new QVBoxLayout(block);
    readouts->setContentsMargins(0, 0, 0, 0);
    readouts->setSpacing(1);
    // The order must match the values from `tivaneStripsDelayReadouts`, because `sync` pairs label
    // and value by index alone. `m_readouts` must not have more entries than there are keys here.
    const QStringList keys { QStringLiteral("Reported PDC"), QStringLiteral("Inserts"),
        QStringLiteral("Active"), QStringLiteral("Sources feeding"), QStringLiteral("Outputs") };
    for (std::size_t i = 0; i < m_readouts.size(); ++i) {
        m_readouts[i] = new TivaneStripsReadoutRow(keys[static_cast<qsizetype>(i)], block);
        readouts->addWidget(m_readouts[i]);
    }
    delay->rows()->addWidget(block);

    m_presetsSection = section(QStringLiteral("CHAIN PRESETS"));
    m_presetsSection->rows()->setSpacing(8);
    auto* save = new QHBoxLayout;
    save->setSpacing(6);
    m_presetField = new QLineEdit(m_presetsSection);
    m_presetField->setPlaceholderText(QStringLiteral("Name this chain"));
    styleTivaneStripsField(m_presetField);
    // `textEdited` reports the user's typing but not text set by code, so refilling the field from
    // `syncPresets` does not come back here. `syncPresets` is called to turn Save on or off as the
    // name appears or vanishes.
    connect(m_presetField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_presetName = text;
        syncPresets();
    });
    save->addWidget(m_presetField, 1);
    m_save = tivaneStripsLinkButton(QStringLiteral("Save"), 11.5, Tivane::dim, false, m_presetsSection);
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        // A copy for the save, since `m_presetName` is emptied just after.
        const QString name = m_presetName;
        m_mix.presets.savePreset(name); // as typed, blanks and all
        // Emptied whatever the outcome, which the status line tells.
        m_presetName.clear();
        // Clearing by code does not emit `textEdited`, so `syncPresets` has to be called by hand
        // to disable Save again.
        m_presetField->clear();
        syncPresets();
    });
    save->addWidget(m_save);
    m_presetsSection->rows()->addLayout(save);
    m_recall = new QToolButton(m_presetsSection);
    m_recall->setText(QStringLiteral("Recall\u2026"));
    m_recall->setPopupMode(QToolButton::InstantPopup);
    m_recall->setAutoRaise(true);
    KeyboardButton::setUp(*m_recall, 3);
    m_recall->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_recall->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 0; } "
                                           "QToolButton:disabled { color: %2; } "
                                           "QToolButton::menu-indicator { image: none; width: 0; }")
                                .arg(Tivane::accent.name(), Tivane::dim.name()));
    auto* menu = new QMenu(m_recall);
    menu->setToolTipsVisible(true);
    // Filled each time it opens, so presets saved or removed since the last time are reflected
    // without tracking changes.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Also deletes the old actions, which the menu owns, and their connections with them.
        menu->clear();
        // Long names are shortened so that the menu stays on the screen; each whole in its tooltip.
        const QScreen* screen = m_recall->screen();
        const QFontMetrics metrics(menu->font());
        // If the button has no screen, a width of 1024 is assumed.
        const int width
            = tivaneStripsRecallWidth(metrics, screen ? screen->availableGeometry().width() : 1024);
        for (const auto& entry :
            tivaneStripsRecallItems(m_mix.presets.presetNames(), m_mix.presets.unreadablePresets())) {
            using Kind = TivaneStripsRecallItem::Kind;
            if (entry.kind == Kind::separator) {
                menu->addSeparator();
                continue;
            }
            const QString shown = tivaneStripsRecallShown(entry, metrics, width);
            QAction* item = menu->addAction(TivaneStripsPaint::actionText(shown));
            // The tooltip is set only when the name was shortened, as it would otherwise repeat
            // the visible text.
            if (shown != entry.text)
                item->setToolTip(entry.text);
            // Listed but disabled, and left without a handler.
            if (entry.kind == Kind::unreadable) {
                item->setEnabled(false);
                continue;
            }
            // Captures the full name. The shown text may be shortened and would not find the
            // preset.
            connect(item, &QAction::triggered, this,
                [this, name = entry.text] { m_mix.presets.loadPreset(name); });
        }
    });
    m_recall->setMenu(menu);
    m_presetsSection->rows()->addWidget(m_recall, 0, Qt::AlignLeft);

    m_stripSection = section(QStringLiteral("STRIP"));
    m_delete = new TivaneStripsPlateButton(
        QStringLiteral("Delete send"), tivaneStripsDangerLook(), m_stripSection);
    // The id must be used before the focus moves: a `sync` for Main replaces `m_destination`, and
    // the removal would then name Main. Focus goes to Main because the send this page was showing
    // is gone.
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        m_mix.outputs.removeSend(m_destination.id);
        m_setFocus(TivaneStripsID::destination(MixDestination::mainID));
    });
    m_stripSection->rows()->addWidget(m_delete);

    m_note = new TivaneStripsNoteBox(this);
    page->addWidget(m_note);
    page->addStretch(1); // a short page sits at the top of the column
}

// Refreshes the whole page for `destination`, which may differ from the one shown before. Widgets
// are kept and updated in place. The name, chain and figures come from the models by id, while the
// header, the output ticks and the choice between Main and send come from the argument.
void TivaneStripsDestinationPage::sync(const MixDestination& destination)
{
    // Stored first, because the handlers of reused rows read the id from here; a row made for one
    // destination then acts on the one now shown.
    m_destination = destination;
    const QString id = destination.id;
    const bool isMain = destination.isMain;
    // May be empty when the model no longer has this id; the inserts and the name field are then
    // treated as empty.
    const auto current = m_mix.outputs.destination(id);
    const std::vector<InsertSlot> inserts = current ? current->chain.slotList() : std::vector<InsertSlot> {};
    // PDC and the inserts' trailing time: what the inserts themselves delay.
    const double latency = MixFigures::pluginDelayMs(m_mix.figures, id);
    const auto& channels = m_mix.sources.channels();
    // Counts the channels routed to this destination, which can be fewer than the rows listed
    // under FEEDING IT.
    qsizetype feeders = 0;
    for (const auto& channel : channels)
        if (channel.destinationIDs.contains(id))
            ++feeders;

    if (isMain)
        m_header->set(QStringLiteral("MAIN"), Tivane::warn, destination.name,
            QStringLiteral("DESTINATION \u00B7 monitor bus"));
    else
        m_header->set(QStringLiteral("SEND"), Tivane::accentSoft, destination.name,
            QStringLiteral("DESTINATION \u00B7 send"));

    m_nameSection->setVisible(!isMain);
    // Each keystroke renames the send, and a refresh may follow while the user is still typing.
    // Leaving a focused field alone keeps the cursor and the text in place.
    if (!m_name->hasFocus()) {
        const QString name = current ? current->name : QString();
        if (m_name->text() != name) {
            // Keeps the field from announcing a change that came from the model.
            const QSignalBlocker blocker(m_name);
            m_name->setText(name);
        }
    }

    const QList<AudioDeviceInfo> devices = m_model.outputDevices();
    QStringList deviceKeys;
    // Keys follow the order of `devices`, so the index handed to the update step below also picks
    // the device.
    for (const auto& device : devices)
        deviceKeys.append(QString::number(device.id));
    m_outputs.sync(
        deviceKeys,
        [this](const QString&) {
            auto* row = new TivaneStripsPickerRow(this);
            connect(row, &QAbstractButton::clicked, this, [this, row] {
                // The UID is read from the row at click time instead of being captured, as the row
                // is keyed by the device's numeric id and the UID is written to it on each update.
                toggleOutput(m_mix.outputs, m_destination.id, row->property("uid").toString(), row->isOn());
            });
            return row;
        },
        [&](TivaneStripsPickerRow* row, qsizetype index) {
            const AudioDeviceInfo& device = devices[index];
            row->setProperty("uid", device.uid);
            // A row is ticked by UID, the form in which a destination stores its outputs. A chosen
            // device that is not listed has no row here.
            row->set(device.name, device.transport.displayName(), destination.outputUIDs.contains(device.uid),
                Tivane::accent);
        });
    m_summary->setText(m_mix.outputs.outputSummary(id));

    // Without a delay text the trailing label is cleared, so a figure from the destination shown
    // earlier does not linger.
    m_insertsSection->setTrailing(tivaneStripsInsertsTrailing(latency).value_or(QString()));
    auto rows = tivaneStripsInspectorInsertRows(inserts);
    for (auto& row : rows) {
        // Some rows carry no insert, so only those with a slot can be asked for a warning.
        if (row.slot)
            row.warning = m_mix.inserts.insertWarning(row.slot->id);
    }
    QStringList rowKeys;
    for (const auto& row : rows)
        rowKeys.append(QString::number(row.index));
    // Read once, so all the rows of one refresh agree.
    const bool busy = m_mix.inserts.isBusy();
    m_inserts.sync(
        rowKeys,
        [this](const QString&) {
            // The actions receive the slot or positions from the row and add the destination from
            // `m_destination`, so they need no rebuilding when the row is given other content.
            TivaneStripsInsertRow::Actions actions;
            actions.open = [this](const QUuid& slot) { m_mix.inserts.openEditor(slot, m_destination.id); };
            actions.move = [this](int from, int to) { m_mix.inserts.moveSlot(from, to, m_destination.id); };
            actions.bypass
                = [this](const QUuid& slot) { m_mix.inserts.toggleBypass(slot, m_destination.id); };
            actions.remove = [this](const QUuid& slot) { m_mix.inserts.removeSlot(slot, m_destination.id); };
            actions.requestPlugin = [this] { m_requestPlugin(m_destination.id); };
            return new TivaneStripsInsertRow(std::move(actions), this);
        },
        [&](TivaneStripsInsertRow* row, qsizetype index) {
            row->set(rows[static_cast<std::size_t>(index)], busy);
        });

    // Shown only when the mix has no channels at all. With three channels and none routed here,
    // three unticked rows appear instead and the feeding count is 0.
    m_nothing->setVisible(channels.empty());
    QStringList channelKeys;
    for (const auto& channel : channels)
        channelKeys.append(channel.id);
    m_feeders.sync(
        channelKeys,
        [this](const QString& channelID) {
            auto* row = new TivaneStripsPickerRow(this);
            // The channel id can be captured here, unlike the device UID above, because it is
            // itself the key this row was made for.
            connect(row, &QAbstractButton::clicked, this,
                [this, channelID] { m_mix.sources.toggleRoute(channelID, m_destination.id); });
            return row;
        },
        [&](TivaneStripsPickerRow* row, qsizetype index) {
            const MixChannel& channel = channels[static_cast<std::size_t>(index)];
            row->set(
                channel.name, sourceTag(channel.kind), channel.destinationIDs.contains(id), Tivane::accent);
        });

    // The last argument counts the outputs present now, not every output chosen for the
    // destination.
    const auto readouts
        = tivaneStripsDelayReadouts(latency, inserts, feeders, m_mix.outputs.presentOutputs(id).size());
    for (std::size_t i = 0; i < m_readouts.size(); ++i)
        m_readouts[i]->setValue(readouts[i].value, readouts[i].colour);

    m_presetsSection->setVisible(isMain);
    // Runs for a send too, where the section is hidden, so the field and buttons are already right
    // when Main is shown again.
    syncPresets();
    m_stripSection->setVisible(!isMain);
    if (isMain)
        m_note->set(QStringLiteral(
                        "Main is the monitor bus. Everything assigned to it arrives here, gets these "
                        "inserts once, and leaves as one pair \u2014 cheaper than processing every source."),
            Tivane::warn);
    else
        m_note->set(QStringLiteral(
                        "A send is another destination with its own chain and its own output. Point one at "
                        "a loopback device and it loops back in, no driver."),
            Tivane::accentSoft);
}

// Brings the preset field and its two buttons in line with `m_presetName` and the preset lists.
// Called from `sync`, after each edit of the field and after a save.
void TivaneStripsDestinationPage::syncPresets()
{
    // A focused field is the one being typed in and is already ahead of or equal to the stored
    // name, so it is not overwritten.
    if (!m_presetField->hasFocus() && m_presetField->text() != m_presetName) {
        const QSignalBlocker blocker(m_presetField);
        m_presetField->setText(m_presetName);
    }
    // Blanks count as a name: a single space enables Save, in keeping with the name being saved as
    // typed.
    const bool named = !m_presetName.isEmpty();
    m_save->setEnabled(named);
    auto look = m_save->look();
    look.text = named ? Tivane::accent : Tivane::dim;
    m_save->setLook(look);
    // Files that do not read show there too, so a preset missing from the list explains itself.
    m_recall->setVisible(
        !m_mix.presets.presetNames().isEmpty() || !m_mix.presets.unreadablePresets().empty());
    // Loading a preset would replace inserts, so it has to wait while they are busy.
    m_recall->setEnabled(!m_mix.inserts.isBusy());
}

// Tests visibility relative to the page, so the list is right even while the page itself is not on
// screen.
QStringList TivaneStripsDestinationPage::sectionTitles() const
{
    QStringList titles;
    for (const TivaneStripsSection* section : m_sections)
        if (section->isVisibleTo(this))
            titles.append(section->title());
    return titles;
}

TivaneStripsPickerRow* TivaneStripsDestinationPage::outputRow(std::uint32_t deviceID) const
{
    // The key must be written as in `sync`: the device id as plain decimal text.
    return m_outputs.row(QString::number(deviceID));
}

TivaneStripsInsertRow* TivaneStripsDestinationPage::insertRow(int index) const
{
    return m_inserts.row(QString::number(index));
}

QAbstractButton* TivaneStripsDestinationPage::saveButton() const
{
    return m_save;
}

// Null while the button is hidden, that is when there are neither readable nor unreadable presets,
// or when a send is shown.
QToolButton* TivaneStripsDestinationPage::recallButton() const
{
    return m_recall->isVisibleTo(this) ? m_recall : nullptr;
}

QAbstractButton* TivaneStripsDestinationPage::deleteButton() const
{
    // Hiding is done on the section and not the button, so the section is what is asked; the
    // result is null for Main.
    return m_stripSection->isVisibleTo(this) ? m_delete : nullptr;
}

} // namespace olbrix
