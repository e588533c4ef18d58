/*
 * Builds the form row that drives a recorder held by reference and mirrors its state. The
 * constructor makes the widgets once; after that sync() alone sets texts, colours and visibility
 * from what the recorder reports. A click goes straight to the recorder and does not redraw the
 * row, so the change shows at the next sync().
 */
#include "ui/list/RecordSection.h"

#include "app/view/FigureText.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/FormSection.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/SymbolGlyph.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace olbrix {

// The recorder must outlive the section, because both click handlers and sync() use the stored
// reference.
RecordSection::RecordSection(ViewRecorder& recorder, SourceKind source, QWidget* parent)
    : QWidget(parent)
    , m_recorder(recorder)
    , m_source(source)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(QStringLiteral("Record"), this);
    outer->addWidget(section);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_record = new QPushButton(this);
    m_record->setObjectName(QStringLiteral("record"));
    row->addWidget(m_record);
    // The number and its unit share one widget, so sync() shows or hides both with a single call.
    m_time = new QWidget(this);
    auto* time = new QHBoxLayout(m_time);
    time->setContentsMargins(0, 0, 0, 0);
    m_elapsed = new QLabel(m_time);
    m_elapsed->setObjectName(QStringLiteral("elapsed"));
    QFont big = m_elapsed->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setStyleHint(QFont::Monospace);
    m_elapsed->setFont(big);
    time->addWidget(m_elapsed);
    time->addWidget(secondaryLabel(QStringLiteral("s"), m_time));
    row->addWidget(m_time);
    row->addStretch(1);
    m_reveal = new QPushButton(QStringLiteral("Reveal"), this);
    m_reveal->setObjectName(QStringLiteral("reveal"));
    row->addWidget(m_reveal);
    section->rows()->addLayout(row);

    m_status = captionLabel(QString(), this);
    m_status->setObjectName(QStringLiteral("captureStatus"));
    section->rows()->addWidget(m_status);

    // The recorder's state at the click decides, not the button's text, so a click still stops a
    // recording when the label is out of date.
    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_recorder.isRecording()) {
            m_recorder.stop();
            return;
        }
        // The source is set before record(), so the take uses this section's source whatever the
        // recorder was last set to.
        m_recorder.setSource(m_source);
        m_recorder.record();
    });
    connect(m_reveal, &QPushButton::clicked, this, [this] { m_recorder.revealLastRecording(); });
    // The button and labels were made without text; this first pass fills them.
    sync();
}

void RecordSection::sync()
{
    // Read once, so that text, colour, symbol and the visible time agree with each other.
    const bool recording = m_recorder.isRecording();
    m_record->setText(recording ? QStringLiteral("Stop") : QStringLiteral("Record"));
    // Red made readable on the button, or the button's own text colour.
    PaletteFollow::textColour(*m_record, [recording](const QPalette& palette) {
        return recording ? WidgetStyle::readableOnButton(WidgetStyle::red, palette)
                         : palette.color(QPalette::ButtonText);
    });
    showSymbol(m_record, recording ? QStringLiteral("stop.fill") : QStringLiteral("record.circle"));
    m_time->setVisible(recording);
    m_elapsed->setText(FigureText::secondsValue(m_recorder.elapsed(), QLocale()));
    // Without a last recording the optional is empty: the button is hidden and its tooltip
    // cleared.
    const auto last = m_recorder.lastRecordingFileName();
    m_reveal->setVisible(last.has_value());
    m_reveal->setToolTip(last.value_or(QString()));
    m_status->setText(m_recorder.statusLine());
}

} // namespace olbrix
