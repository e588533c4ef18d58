/*
 * Shows diagnostics lines under a disclosure button and copies them as text. setLines stores the
 * list, which the copy button reads later, and fits the row of labels to it by position; syncLabel
 * then gives each label its text and tone. The button's checked state is the one record of
 * expansion: its toggled signal drives setExpanded, which changes only the arrow and the content's
 * visibility.
 */
#include "ui/tools/DiagnosticsPane.h"

#include "ui/tools/DiagnosticsLineRule.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/ScrollFit.h"
#include "ui/widgets/WidgetStyle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace olbrix {

DiagnosticsPane::DiagnosticsPane(QWidget* parent)
    : QWidget(parent)
    , m_disclosure(new QToolButton(this))
    , m_content(new QWidget(this))
    , m_scroll(new QScrollArea(m_content))
    , m_copy(new QPushButton(QStringLiteral("Copy Diagnostics"), m_content))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);

    m_disclosure->setObjectName(QStringLiteral("diagnosticsDisclosure"));
    m_disclosure->setAutoRaise(true);
    m_disclosure->setCheckable(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setFont(WidgetStyle::weighted(WidgetStyle::caption(), QFont::Medium));
    m_disclosure->setText(diagnosticsTitle(0));
    connect(m_disclosure, &QToolButton::toggled, this, &DiagnosticsPane::setExpanded);
    outer->addWidget(m_disclosure, 0, Qt::AlignLeft);

    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* lineHolder = new QWidget;
    m_lineColumn = new QVBoxLayout(lineHolder);
    m_lineColumn->setContentsMargins(0, 0, 0, 0);
    m_lineColumn->setSpacing(2);
    // This stretch stays the last item in the column and takes up the spare height when there are
    // few lines.
    m_lineColumn->addStretch(1);
    m_scroll->setWidget(lineHolder);
    m_scroll->setWidgetResizable(true);
    scrollsControls(*m_scroll);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setMinimumHeight(80);
    m_scroll->setMaximumHeight(160);
    column->addWidget(m_scroll);

    m_copy->setObjectName(QStringLiteral("copyDiagnostics"));
    m_copy->setFont(WidgetStyle::caption());
    connect(m_copy, &QPushButton::clicked, this, &DiagnosticsPane::copyToClipboard);
    column->addWidget(m_copy, 0, Qt::AlignLeft);

    outer->addWidget(m_content);
    // The button starts unchecked, so toggled has not fired yet; this call sets the matching arrow
    // and hides the content.
    setExpanded(false);
}

bool DiagnosticsPane::isExpanded() const
{
    return m_disclosure->isChecked();
}

// Follows the button and does not check it, so a direct call leaves isExpanded() as it was.
void DiagnosticsPane::setExpanded(bool expanded)
{
    m_disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(expanded);
}

void DiagnosticsPane::setLines(const QStringList& lines)
{
    m_lines = lines;
    m_disclosure->setText(diagnosticsTitle(lines.size()));
    // Surplus labels leave from the end, so label i still stands for line i: going from five lines
    // to three drops indexes 4 and 3.
    while (m_labels.size() > static_cast<size_t>(lines.size())) {
        QLabel* gone = m_labels.back();
        m_labels.pop_back();
        m_lineColumn->removeWidget(gone);
        // Deletion waits for the event loop; by then the label is out of both the vector and the
        // layout.
        gone->deleteLater();
    }
    while (m_labels.size() < static_cast<size_t>(lines.size())) {
        auto* label = new QLabel;
        // Keeps a line containing angle brackets from being taken for rich text.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setFont(WidgetStyle::captionMono());
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Before the trailing stretch, so lines stay at the top.
        m_lineColumn->insertWidget(static_cast<int>(m_labels.size()), label);
        m_labels.push_back(label);
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        syncLabel(m_labels[static_cast<size_t>(i)], lines[i]);
}

void DiagnosticsPane::syncLabel(QLabel* label, const QString& line)
{
    if (label->text() != line)
        label->setText(line);
    // Both branches set a colour, because a reused label may have shown a line of the other tone
    // before.
    if (diagnosticsLineTone(line) == DiagnosticsLineTone::orange)
        PaletteFollow::textColour(
            *label, [](const QPalette& p) { return WidgetStyle::readableOn(WidgetStyle::orange, p); });
    else
        PaletteFollow::textColour(*label, WidgetStyle::secondary);
}

void DiagnosticsPane::copyToClipboard() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(diagnosticsClipboardText(m_lines));
}

} // namespace olbrix
