#pragma once

#include "ui/widgets/ElidedLabel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

namespace olbrix::test {

// What a rendered view shows, read from its widgets rather than its pixels. Main thread.

inline QString describe(const QWidget* widget)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    const QRect at = widget->geometry();
    return QString::fromLatin1(widget->metaObject()->className())
        + (text.isEmpty() ? QString() : QStringLiteral(" \"") + text + QStringLiteral("\""))
        + QStringLiteral(" at %1,%2 %3×%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
}

inline std::vector<std::string> lines(const QStringList& texts)
{
    std::vector<std::string> result;
    for (const QString& text : texts)
        result.push_back(text.toStdString());
    return result;
}

// The visible widgets under `root` (itself left out), outermost first.
inline QList<QWidget*> visibleWidgets(const QWidget* root)
{
    QList<QWidget*> shown;
    for (QWidget* child : root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisibleTo(root) || child->size().isEmpty())
            continue;
        shown.append(child);
        shown.append(visibleWidgets(child));
    }
    return shown;
}

// Whether `widget` lies within each ancestor up to `root`, or up to the scroll area it scrolls in:
// a widget pushed out of its parent is not seen, or seen cut.
inline bool wholeInside(const QWidget* widget, const QWidget* root)
{
    QRect rect(QPoint(0, 0), widget->size());
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent || qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            break;
        rect.translate(w->pos());
        if (!QRect(QPoint(0, 0), parent->size()).contains(rect))
            return false;
    }
    return true;
}

// What `widget` lacks of the room `needed`, in words; empty when it has it.
inline QString lacking(const QWidget* widget, QSize needed)
{
    if (widget->width() >= needed.width() && widget->height() >= needed.height())
        return {};
    return describe(widget) + QStringLiteral(" needs %1×%2").arg(needed.width()).arg(needed.height());
}

// The labels and buttons under `root` whose text does not fit the room they have: a label
// narrower or shorter than its text needs (a wrapping label: shorter than its text needs at its
// width), a label that elides, a button smaller than its size hint (the room it draws its text
// in), and any widget pushed out of its parent.
inline std::vector<std::string> cutTexts(const QWidget* root)
{
    QStringList cut;
    for (const QWidget* widget : visibleWidgets(root)) {
        QString problem;
        if (const auto* elided = qobject_cast<const ElidedLabel*>(widget)) {
            if (elided->text() != elided->fullText())
                problem = describe(widget) + QStringLiteral(" elides \"") + elided->fullText() + u'"';
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!label->text().isEmpty())
                problem = lacking(label,
                    label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if (!button->text().isEmpty())
                problem = lacking(button, button->sizeHint());
        }
        if (!problem.isEmpty())
            cut.append(problem);
        if (!wholeInside(widget, root))
            cut.append(describe(widget) + QStringLiteral(" lies outside its parent"));
    }
    return lines(cut);
}

// A frame or border laid over its siblings on purpose: it lets clicks through and shows no text.
inline bool isDecoration(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_TransparentForMouseEvents) && !qobject_cast<const QLabel*>(widget)
        && !qobject_cast<const QAbstractButton*>(widget) && widget->findChildren<QLabel*>().isEmpty()
        && widget->findChildren<QAbstractButton*>().isEmpty();
}

// A control floating over a canvas (zoom buttons over a scrolling board) lies inside it on purpose.
inline bool floatsOver(const QWidget* control, const QWidget* canvas)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(canvas->parentWidget());
    const bool scrolls = (area && area->viewport() == canvas)
        || qobject_cast<const QAbstractScrollArea*>(canvas) || canvas->findChild<QAbstractScrollArea*>();
    return scrolls && canvas->geometry().contains(control->geometry());
}

// Pairs of visible sibling widgets under `root` that overlap, decorations and floating controls
// left out.
inline std::vector<std::string> overlaps(const QWidget* root)
{
    QStringList found;
    QList<const QWidget*> parents { root };
    for (const QWidget* widget : visibleWidgets(root))
        parents.append(widget);
    for (const QWidget* parent : parents) {
        QList<QWidget*> children;
        for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && child->isVisibleTo(root) && !child->size().isEmpty()
                && !isDecoration(child))
                children.append(child);
        for (qsizetype a = 0; a < children.size(); ++a)
            for (qsizetype b = a + 1; b < children.size(); ++b)
                if (children[a]->geometry().intersects(children[b]->geometry())
                    && !floatsOver(children[a], children[b]) && !floatsOver(children[b], children[a]))
                    found.append(describe(children[a]) + QStringLiteral(" / ") + describe(children[b]));
    }
    return lines(found);
}

// Every text the labels, buttons and fields under `root` show, in order.
inline QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    for (const QWidget* widget : visibleWidgets(root)) {
        if (const auto* elided = qobject_cast<const ElidedLabel*>(widget))
            texts.append(elided->fullText());
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.append(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.append(button->text());
        else if (const auto* field = qobject_cast<const QLineEdit*>(widget))
            texts.append(field->text());
    }
    texts.removeAll(QString());
    return texts;
}

} // namespace olbrix::test
