/*
 * Builds the inspector page for one source, keeps it current, and paints its record button. The
 * constructor lays out the sections and wires the controls once; sync then copies the channel into
 * m_channel and writes its values into the existing widgets. The fader, Unity, record and remove
 * controls read that copy when they fire, so sync has to run before they can act on a channel.
 * Edits go out to the models and the capture controller, and the page shows their result at the
 * next sync.
 */
#include "ui/strips/TivaneStripsSourcePage.h"

#include "app/capture/CaptureController.h"
#include "app/chain/MixDestination.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/FigureText.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsGain.h"
#include "ui/strips/TivaneStripsInspectorPage.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPageWidgets.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsRecordRule.h"
#include "ui/strips/TivaneStripsText.h"
#include "ui/widgets/KeyboardButton.h"
#include "ui/widgets/OwnPalette.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace olbrix {

TivaneStripsRecordButton::TivaneStripsRecordButton(QWidget* parent)
    : QAbstractButton(parent)
{
    KeyboardButton::setUp(*this, 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    set(false, {});
}

void TivaneStripsRecordButton::set(bool recordingThis, const QString& elapsed)
{
    // The empty-text test lets the constructor's first call through: its arguments equal the
    // members' defaults, so without the test the button would never get its text. Later calls with
    // nothing new return without a repaint.
    if (m_recordingThis == recordingThis && m_elapsed == elapsed && !text().isEmpty())
        return;
    m_recordingThis = recordingThis;
    m_elapsed = elapsed;
    setText(recordingThis ? QStringLiteral("Stop") : QStringLiteral("Record this source"));
    update();
}

QSize TivaneStripsRecordButton::sizeHint() const
{
    // Ten pixels above and below the text line, rounded up so that a fractional font height is not
    // cut: 14.2 + 20 gives 35. The width is only a hint, as the size policy lets the button
    // expand.
    return { 200, static_cast<int>(std::ceil(QFontMetricsF(TivaneStripsPaint::font(12)).height() + 20)) };
}

void TivaneStripsRecordButton::paintEvent(QPaintEvent*)
{
    using namespace TivaneStripsPaint;
    QPainter painter(this);
    const QRectF box(rect());
    fillRounded(painter, box, 8, Tivane::raised);
    strokeInside(painter, box, 8,
        m_recordingThis ? TivaneStripsLook::withOpacity(Tivane::bad, 0.6) : Tivane::lineSoft, 1.0);
    QRectF content = box.adjusted(12, 0, -12, 0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_recordingThis ? Tivane::bad : Tivane::dim);
    // The dot is 8 across, and starting 4 above the middle centres it vertically.
    painter.drawEllipse(QRectF(content.left(), content.center().y() - 4, 8, 8));
    // Eight for the dot and eight for the gap after it, so the title starts clear of the dot.
    content.setLeft(content.left() + 16);
    // An empty string means nothing records. The time can stand beside "Record this source" too,
    // when another source is the one being recorded.
    if (!m_elapsed.isEmpty()) {
        painter.setFont(TivaneStripsPaint::font(11, QFont::Normal, true));
        painter.setPen(Tivane::dim);
        painter.drawText(content, Qt::AlignRight | Qt::AlignVCenter, m_elapsed);
    }
    painter.setFont(TivaneStripsPaint::font(12));
    painter.setPen(m_recordingThis ? Tivane::bad : Tivane::text);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, text());
}

namespace {

TivaneStripsSection* addSection(QVBoxLayout* page, const QString& title, QWidget* parent)
{
    auto* section = new TivaneStripsSection(title, parent);
    page->addWidget(section);
    return section;
}

} // namespace

TivaneStripsSourcePage::TivaneStripsSourcePage(ViewModel& model, MixSourcesModel& sources,
    MixOutputsModel& outputsModel, std::function<void(const TivaneStripsID&)> setFocus, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_sources(sources)
    , m_outputsModel(outputsModel)
    , m_setFocus(std::move(setFocus))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(18);

    m_header = new TivaneStripsPageHeader(this);
    page->addWidget(m_header);

    m_fader = addSection(page, QStringLiteral("FADER"), this);
    m_fader->rows()->setSpacing(8);
    m_slider = new QSlider(Qt::Horizontal, m_fader);
    m_slider->setRange(0, kSteps);
    // Integer division makes these 15 and 151 steps; on a 66 dB scale of 10000 steps that comes to
    // about 0.099 dB and 0.997 dB.
    m_slider->setSingleStep(kSteps / 660); // a tenth of a dB per arrow key
    m_slider->setPageStep(kSteps / 66); // one dB
    OwnPalette::setColour(*m_slider, QPalette::Highlight, Tivane::accent);
    // Only the user's moves reach here: the model is written into it with its signals blocked.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // The cast comes before the division, since dividing two integers would give 0 for each
        // value below kSteps. A value of 5000 becomes position 0.5, which the gain law turns into
        // a gain; sync does the reverse.
        m_sources.setGain(m_channel.id, TivaneStripsGain::gain(static_cast<double>(value) / kSteps));
    });
    m_fader->rows()->addWidget(m_slider);
    auto* scale = new QHBoxLayout;
    m_unity = tivaneStripsLinkButton(QStringLiteral("Unity"), 11, Tivane::accent, false, m_fader);
    // A linear gain of 1 is 0 dB. The slider is not moved here; it follows when sync brings the
    // new gain back.
    connect(m_unity, &QAbstractButton::clicked, this, [this] { m_sources.setGain(m_channel.id, 1.0f); });
    scale->addWidget(m_unity);
    scale->addStretch(1);
    scale->addWidget(tivaneStripsLabel(QStringLiteral("\u221260 \u2026 +6 dB"),
        TivaneStripsPaint::font(9.5, QFont::Normal, true), Tivane::dim, m_fader));
    m_fader->rows()->addLayout(scale);

    TivaneStripsSection* outputs = addSection(page, QStringLiteral("OUTPUT ASSIGNMENT"), this);
    auto* outputRows = new QVBoxLayout;
    outputRows->setSpacing(3);
    // The destination rows get a layout of their own inside the section, so the add button below
    // stays last however many rows come and go.
    outputs->rows()->addLayout(outputRows);
    m_outputs.setLayout(outputRows);
    m_addDestination
        = tivaneStripsLinkButton(QStringLiteral("+ add destination"), 11, Tivane::warn, true, outputs);
    connect(m_addDestination, &QAbstractButton::clicked, this, [this] { m_outputsModel.addSend(); });
    outputs->rows()->addWidget(m_addDestination);

    TivaneStripsSection* capture = addSection(page, QStringLiteral("CAPTURE"), this);
    capture->rows()->setSpacing(8);
    m_record = new TivaneStripsRecordButton(capture);
    connect(m_record, &QAbstractButton::clicked, this,
        [this] { tivaneStripsPressRecord(m_model.capture(), m_channel.kind); });
    capture->rows()->addWidget(m_record);
    m_status = tivaneStripsWrappedText({}, 10.5, Tivane::dim, capture);
    capture->rows()->addWidget(m_status);
    m_reveal = tivaneStripsLinkButton(QStringLiteral("Reveal last take"), 11, Tivane::accent, false, capture);
    connect(m_reveal, &QAbstractButton::clicked, this, [this] { m_model.capture().revealLastRecording(); });
    // The alignment keeps the link at its own width; without it the layout would stretch it across
    // the section.
    capture->rows()->addWidget(m_reveal, 0, Qt::AlignLeft);

    TivaneStripsSection* strip = addSection(page, QStringLiteral("STRIP"), this);
    m_remove
        = new TivaneStripsPlateButton(QStringLiteral("Remove from mix"), tivaneStripsDangerLook(), strip);
    connect(m_remove, &QAbstractButton::clicked, this, &TivaneStripsSourcePage::removeFromMix);
    strip->rows()->addWidget(m_remove);

    m_note = new TivaneStripsNoteBox(this);
    page->addWidget(m_note);
    page->addStretch(1); // a short page sits at the top of the column
}

QAbstractButton* TivaneStripsSourcePage::unityButton() const
{
    return m_unity;
}

QAbstractButton* TivaneStripsSourcePage::addDestinationButton() const
{
    return m_addDestination;
}

QAbstractButton* TivaneStripsSourcePage::revealButton() const
{
    // Asks whether the link would show if the page did, so the answer holds even while the page
    // itself is not on screen. Null means that syncCapture has hidden it because there is no last
    // recording.
    return m_reveal->isVisibleTo(this) ? m_reveal : nullptr;
}

QAbstractButton* TivaneStripsSourcePage::removeButton() const
{
    return m_remove;
}

void TivaneStripsSourcePage::sync(const MixChannel& channel)
{
    // Copied first, because syncCapture at the end reads the kind from m_channel, and the control
    // handlers take the channel's ID or kind from it.
    m_channel = channel;
    m_header->set(tivaneStripsSourceMark(channel.kind), Tivane::accent, channel.name,
        QStringLiteral("SOURCE \u00B7 in the mix"));
    m_fader->setTrailing(FigureText::gain(channel.gain));
    // While the user holds the handle its position is left alone, so an update arriving mid-drag
    // cannot pull it away; the gain figure above still changes.
    if (!m_slider->isSliderDown()) {
        // Without the blocker setValue would emit valueChanged and send the gain back to the
        // model, rounded to the nearest slider step.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(static_cast<int>(std::lround(TivaneStripsGain::position(channel.gain) * kSteps)));
    }

    QStringList keys;
    // The keys are the destination IDs in the list's own order, which lets the update callback
    // below use a row's index to look up its destination in the same list.
    const auto& destinations = m_outputsModel.destinations();
    for (const auto& destination : destinations)
        keys.append(destination.id);
    const QString channelID = channel.id;
    m_outputs.sync(
        keys,
        [this, channelID](const QString& id) {
            auto* row = new TivaneStripsPickerRow(this);
            connect(row, &QAbstractButton::clicked, this,
                [this, channelID, id] { m_sources.toggleRoute(channelID, id); });
            return row;
        },
        [&](TivaneStripsPickerRow* row, qsizetype index) {
            // Runs for existing rows as well as new ones, so the name, the MAIN or SEND tag and
            // the routed mark have to be set here and not where the row is created.
            const auto& destination = destinations[static_cast<std::size_t>(index)];
            row->set(destination.name, destination.isMain ? QStringLiteral("MAIN") : QStringLiteral("SEND"),
                channel.destinationIDs.contains(destination.id),
                destination.isMain ? Tivane::accent : Tivane::warn);
        });
    m_note->set(tivaneStripsSourceNote(channel.kind), Tivane::accent);
    syncCapture();
}

// The part of the page that depends on the capture controller. It is separate from sync so that a
// running take can refresh its time without rewriting the fader and the destination rows.
void TivaneStripsSourcePage::syncCapture()
{
    const CaptureController& capture = m_model.capture();
    // Whatever records, its time shows; only this source's take turns the button into "Stop".
    const QString elapsed = capture.isRecording() ? FigureText::seconds(capture.elapsed()) : QString();
    m_record->set(tivaneStripsIsRecording(capture, m_channel.kind), elapsed);
    m_status->setText(capture.statusLine());
    m_reveal->setVisible(capture.lastRecording().has_value());
}

void TivaneStripsSourcePage::removeFromMix()
{
    m_sources.removeChannel(m_channel.id); // its kept gain goes with it
    // The focused source is gone from the mix at this point, so the focus goes to the main
    // destination, whose ID is a constant and needs no lookup.
    m_setFocus(TivaneStripsID::destination(MixDestination::mainID));
}

} // namespace olbrix
