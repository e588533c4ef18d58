/*
 * Puts the mix's running state into a switch, a status line and a count of underruns. A click
 * starts or stops the run, and sync() then reads everything back from the models, so the widgets
 * show what the run reports and not what was asked for. The owner calls sync() when the run
 * changes.
 */
#include "ui/list/EngageSection.h"

#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixRunModel.h"
#include "app/view/FigureText.h"
#include "ui/widgets/FormSection.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace olbrix {

EngageSection::EngageSection(MixRunModel& run, MixFiguresModel& figures, QWidget* parent)
    : QWidget(parent)
    , m_run(run)
    , m_figures(figures)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(QString(), this);
    outer->addWidget(section);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new QLabel(QStringLiteral("Run audio through this mix"), this));
    m_status = captionLabel(QString(), this);
    m_status->setObjectName(QStringLiteral("mixStatus"));
    texts->addWidget(m_status);
    // Cycles lost since the engage, as the other styles count them.
    m_underruns = new QLabel(this);
    makeCaption(m_underruns);
    m_underruns->setObjectName(QStringLiteral("mixUnderruns"));
    PaletteFollow::textColour(*m_underruns,
        [](const QPalette& palette) { return WidgetStyle::readableOn(warningOrange(), palette); });
    texts->addWidget(m_underruns);
    row->addLayout(texts, 1);
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("engage"));
    row->addWidget(m_switch);
    section->rows()->addLayout(row);
    // clicked() comes from the user's action and not from setChecked(), so sync() cannot start or
    // stop the mix by setting the box.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_run.engage();
        else
            m_run.disengage();
        sync(); // an engage that failed leaves the switch off
    });
    // ChannelView follows the run but not the figures, so the section listens for underruns
    // itself.
    connect(&m_figures, &MixFiguresModel::underrunsChanged, this, &EngageSection::sync);
    sync();
}

// The underrun label is hidden while the count is zero.
void EngageSection::sync()
{
    m_status->setText(m_run.statusLine());
    m_underruns->setVisible(m_figures.underruns() != 0);
    m_underruns->setText(FigureText::underruns(m_figures.underruns()));
    // setChecked() emits toggled() on a change; blocking it keeps a refresh from looking like a
    // switch thrown by the user.
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(m_run.isEngaged());
}

} // namespace olbrix
