/*
 * Keeps one button per choice id, in a hash and in a column layout, and brings both in line with
 * the list given to set. A known id keeps its button, and with it the keyboard focus, a new id
 * gets one, and buttons whose id is gone are dropped. Layout slot 0 belongs to the empty label and
 * the buttons follow from slot 1. A click leaves as choiceClicked with the button's id.
 */
#include "ui/canvas/rail/TivaneCanvasChoiceList.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/rail/TivaneCanvasRailButtons.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/OwnPalette.h"

#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

namespace olbrix {

namespace {

// The list's line lies 8 in from the tool's edge; the rows 9 further in.
constexpr int kLine = 8;
// 8 to the line, 1 for the line itself and 9 beyond it: 18.
constexpr int kIndent = kLine + 1 + 9;

} // namespace

TivaneCanvasChoiceList::TivaneCanvasChoiceList(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_empty(new QLabel(QStringLiteral("Nothing available"), this))
{
    m_column->setContentsMargins(kIndent, 0, 0, 0);
    m_column->setSpacing(1);
    m_empty->setFont(TivaneCanvasFont::system(11));
    m_empty->setContentsMargins(7, 5, 7, 5);
    OwnPalette::setColour(*m_empty, QPalette::WindowText, Tivane::dim);
    m_column->addWidget(m_empty);
}

void TivaneCanvasChoiceList::set(const std::vector<TivaneCanvasChoice>& choices, const QColor& tint)
{
    QSet<QString> present;
    int row = 0;
    for (const TivaneCanvasChoice& choice : choices) {
        // One row per id: a second entry with the same id (a process listed twice) adds none.
        if (present.contains(choice.id))
            continue;
        present.insert(choice.id);
        TivaneCanvasChoiceButton* button = m_buttons.value(choice.id);
        if (!button) {
            button = new TivaneCanvasChoiceButton(this);
            button->setObjectName(choice.id);
            m_buttons.insert(choice.id, button);
            // The lambda outlives the loop's choice, so it holds its own copy of the id.
            const QString id = choice.id;
            connect(button, &QAbstractButton::clicked, this, [this, id] { emit choiceClicked(id); });
        }
        button->set(choice, tint);
        // Rows after the empty label's slot, in the list's order.
        ++row;
        // With rows A, B and a new list B, A, button B is found in slot 2 and moved to 1; that
        // pushes A to slot 2, where it needs no move.
        if (m_column->indexOf(button) != row) {
            m_column->removeWidget(button);
            m_column->insertWidget(row, button);
        }
        button->show();
    }
    for (auto it = m_buttons.begin(); it != m_buttons.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        // Deferred deletion keeps the button alive until control is back in the event loop, since
        // this may run inside that button's own clicked signal.
        it.value()->deleteLater();
        m_column->removeWidget(it.value());
        it = m_buttons.erase(it);
    }
    m_empty->setVisible(choices.empty());
}

QList<TivaneCanvasChoiceButton*> TivaneCanvasChoiceList::buttons() const
{
    QList<TivaneCanvasChoiceButton*> ordered;
    // The hash has no order, so the layout is walked; the cast passes over the empty label.
    for (int i = 0; i < m_column->count(); ++i)
        if (auto* button = qobject_cast<TivaneCanvasChoiceButton*>(m_column->itemAt(i)->widget()))
            ordered.append(button);
    return ordered;
}

void TivaneCanvasChoiceList::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(QRect(kLine, 0, 1, height()), TivaneCanvasPalette::hair);
}

} // namespace olbrix
