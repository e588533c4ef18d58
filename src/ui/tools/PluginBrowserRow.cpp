/*
 * Builds the labels and badges of one row once, then refills them from a descriptor. The
 * constructor sets what stays the same, such as fonts and spacing, and ends in setDescriptor(),
 * which sets what depends on the effect. That method sets each text, wrap and visibility both ways
 * on every call, so a row can go from one effect to another with nothing left over.
 */
#include "ui/tools/PluginBrowserRow.h"

#include "ui/widgets/Badge.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace olbrix {

PluginBrowserRow::PluginBrowserRow(const AudioUnitDescriptor& descriptor, QWidget* parent)
    : QWidget(parent)
    , m_descriptor(descriptor)
    , m_name(new QLabel)
    , m_maker(new QLabel)
    , m_sideChain(new QLabel(AudioUnitDescriptor::silentSideChainNote()))
    , m_format(new Badge(descriptor.formatBadge(), WidgetStyle::secondary(QApplication::palette())))
    , m_inProcess(new Badge(QStringLiteral("in-proc"), WidgetStyle::orange))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(10);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_name->setTextFormat(Qt::PlainText);
    m_maker->setTextFormat(Qt::PlainText);
    m_maker->setFont(WidgetStyle::caption());
    PaletteFollow::textColour(*m_maker, WidgetStyle::secondary);
    names->addWidget(m_name);
    names->addWidget(m_maker);
    m_sideChain->setTextFormat(Qt::PlainText);
    m_sideChain->setFont(WidgetStyle::caption());
    m_sideChain->setWordWrap(true);
    PaletteFollow::textColour(*m_sideChain, WidgetStyle::secondary);
    names->addWidget(m_sideChain);
    row->addLayout(names);
    row->addStretch(1);
    row->addWidget(m_format);
    // The tint given at construction came from the application's palette; this one is worked out
    // from the badge's own surroundings. The lambda captures the badge pointer, not the row.
    PaletteFollow::follow(*m_format, [format = m_format] {
        format->setTint(WidgetStyle::secondary(PaletteFollow::surrounding(*format)));
    });
    m_inProcess->setToolTip(
        QStringLiteral("Not sandbox-safe: hosted in-process; a crash could affect the app"));
    row->addWidget(m_inProcess);
    // Goes through the same path as a later update, so a new row and a reused one look alike.
    setDescriptor(descriptor);
}

void PluginBrowserRow::setDescriptor(const AudioUnitDescriptor& descriptor)
{
    m_descriptor = descriptor;
    m_name->setText(descriptor.name);
    // One that cannot load says why where its maker would be.
    m_maker->setText(descriptor.isAvailable()
            ? descriptor.manufacturer
            : QStringLiteral("Unavailable: ") + descriptor.unavailableReason);
    // A reason can run long and may wrap, while a maker stays on one line.
    m_maker->setWordWrap(!descriptor.isAvailable());
    m_name->setEnabled(descriptor.isAvailable());
    m_sideChain->setVisible(descriptor.hasSilentSideChain);
    m_format->setText(descriptor.formatBadge());
    m_inProcess->setVisible(!descriptor.isSandboxSafe);
}

} // namespace olbrix
