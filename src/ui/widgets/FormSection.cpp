/*
 * Builds a section as an outer column holding an optional header above a framed box, whose inner
 * layout rows() hands out for the caller to fill. The free functions style text for such forms:
 * captionLabel() builds on secondaryLabel(), and both take their colour from a rule that follows
 * the palette.
 */
#include "ui/widgets/FormSection.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/PaletteFollow.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace olbrix {

FormSection::FormSection(const QString& title, QWidget* parent)
    : QFrame(parent)
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 8, 0, 8);
    m_outer->setSpacing(4);
    if (!title.isEmpty()) {
        m_title = new QLabel(title.toUpper(), this);
        m_title->setObjectName(QStringLiteral("sectionTitle"));
        // The label shows capitals, so the title as given is kept here for title() to return.
        m_title->setProperty("sectionTitle", title);
        makeCaption(m_title);
        makeSecondary(m_title);
        m_outer->addWidget(m_title);
    }
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("sectionBox"));
    box->setFrameShape(QFrame::StyledPanel);
    m_rows = new QVBoxLayout(box);
    m_rows->setContentsMargins(12, 8, 12, 8);
    m_rows->setSpacing(8);
    m_outer->addWidget(box);
}

void FormSection::setHeaderWidget(QWidget* header)
{
    // The old label is hidden at once because deleteLater() waits for the event loop. Clearing the
    // pointer makes title() return an empty string from here on.
    if (m_title) {
        m_title->hide();
        m_title->deleteLater();
        m_title = nullptr;
    }
    header->setParent(this);
    m_outer->insertWidget(0, header);
}

QString FormSection::title() const
{
    return m_title ? m_title->property("sectionTitle").toString() : QString();
}

void makeSecondary(QWidget* widget)
{
    // The placeholder colour, as dark (or light) as it takes to read on the window.
    PaletteFollow::textColour(*widget, [](const QPalette& palette) {
        // The placeholder colour may be translucent, so it is flattened over the window colour
        // before its contrast is measured.
        return Contrast::readableOver(
            palette.color(QPalette::PlaceholderText), palette.color(QPalette::Window));
    });
}

// Scales the widget's current font, so a 10-point font becomes 8.5 and a second call would shrink
// it again.
void makeCaption(QWidget* widget)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    widget->setFont(font);
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = secondaryLabel(text, parent);
    makeCaption(label);
    return label;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    makeSecondary(label);
    return label;
}

void clearMenuLater(QMenu* menu)
{
    // actions() returns a list of its own, so removing entries does not disturb the loop.
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        // An action with another parent is only taken out of the menu and stays with its owner.
        if (action->parent() == menu)
            action->deleteLater();
    }
}

QColor warningOrange()
{
    return QColor(255, 149, 0);
}

} // namespace olbrix
