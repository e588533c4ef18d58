/*
 * Stacks an optional note above a scroll area holding one control per parameter of the unit.
 * Controls whose kind is readout are also kept in a list, and a timer, made only when that list is
 * not empty, reads them again while the widget is visible. The size hint follows the rows up to a
 * limit, beyond which the scroll bar takes over.
 */
#include "ui/plugins/GenericPluginEditor.h"

#include "core/AudioUnitDescriptor.h"
#include "platform/au/AudioUnit.h"
#include "ui/plugins/ParameterControl.h"
#include "ui/widgets/ScrollFit.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace olbrix {

GenericPluginEditor::GenericPluginEditor(
    std::shared_ptr<au::AudioUnit> unit, const QString& note, QWidget* parent)
    : QWidget(parent)
    , m_unit(std::move(unit))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a note m_note stays null, which sizeHint() checks for.
    if (!note.isEmpty()) {
        m_note = new QLabel(note, this);
        m_note->setObjectName(QStringLiteral("ownEditorNote"));
        m_note->setWordWrap(true);
        m_note->setContentsMargins(9, 9, 9, 0);
        outer->addWidget(m_note);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scrollsControls(*scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    m_rows = new QWidget(scroll);
    auto* layout = new QVBoxLayout(m_rows);
    if (m_unit->hasSilentSideChain()) {
        auto* note = new QLabel(AudioUnitDescriptor::silentSideChainNote(), m_rows);
        note->setObjectName(QStringLiteral("sideChainNote"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto& tree = m_unit->parameterTree();
    for (std::size_t i = 0; i < tree.size(); ++i) {
        au::Parameter& parameter = tree.at(i);
        const auto kind = ParameterControl::genericKind(parameter);
        auto* control = new ParameterControl(
            parameter, kind, QString::fromStdString(parameter.name()), Qt::Horizontal, m_rows);
        layout->addWidget(control);
        if (kind == ParameterControl::Kind::readout)
            m_readouts.push_back(control);
    }
    if (tree.size() == 0)
        layout->addWidget(new QLabel(tr("This effect has no parameters."), m_rows));
    layout->addStretch(1);
    // Handed over once its layout is complete, as QScrollArea expects; the area then owns the
    // rows.
    scroll->setWidget(m_rows);

    // A unit that reports no values runs no timer at all.
    if (!m_readouts.empty()) {
        m_refresh = new QTimer(this);
        m_refresh->setInterval(kRefreshMilliseconds);
        connect(m_refresh, &QTimer::timeout, this, &GenericPluginEditor::refreshReadouts);
        m_refresh->start();
    }
}

ParameterControl* GenericPluginEditor::control(const QString& identifier) const
{
    return findChild<ParameterControl*>(QStringLiteral("parameter.") + identifier);
}

void GenericPluginEditor::refreshReadouts()
{
    // The timer keeps running while the editor is hidden, but such a tick reads nothing. Once
    // shown again, the readouts catch up at the next tick, within about 100 ms.
    if (!isVisible())
        return;
    for (auto* readout : m_readouts)
        readout->syncFromParameter();
}

QSize GenericPluginEditor::sizeHint() const
{
    // Asks the rows rather than the scroll area, whose own hint would not follow their full
    // height.
    const QSize rows = m_rows->sizeHint();
    const int noteHeight = m_note ? m_note->heightForWidth(std::max(rows.width(), 320)) : 0;
    if (rows.height() <= kMaximumHeight)
        return { rows.width(), rows.height() + noteHeight };
    // The scroll bar's width is added so that it does not take room from the rows, as horizontal
    // scrolling is off. Rows of 400 by 900 with a bar of 14 and a note of 40 give 414 by 600.
    return { rows.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent), kMaximumHeight + noteHeight };
}

} // namespace olbrix
