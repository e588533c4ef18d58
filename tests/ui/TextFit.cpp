#include "TextFit.h"

#include "ui/widgets/ElidedLabel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTextDocument>
#include <sstream>

namespace olbrix::test {

namespace {

QString nameOf(const QWidget& widget)
{
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        name += QLatin1Char('#') + widget.objectName();
    return name;
}

// Rich text wraps and sizes through its document; plain text through the label's own rule.
QSize labelNeed(const QLabel& label)
{
    if (label.wordWrap())
        return QSize(0, label.heightForWidth(label.width()));
    const QSize hint = label.sizeHint();
    if (qobject_cast<const ElidedLabel*>(&label))
        return QSize(0, hint.height());
    return hint;
}

// Inputs, sliders and scroll bars hold no text of ours to cut.
bool isControlWithoutText(const QWidget& widget)
{
    return qobject_cast<const QAbstractSlider*>(&widget) || qobject_cast<const QLineEdit*>(&widget)
        || qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QSplitterHandle*>(&widget)
        || qobject_cast<const QAbstractScrollArea*>(&widget);
}

bool hasWidgetChildren(const QWidget& widget)
{
    for (const QObject* child : widget.children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            return true;
    return false;
}

// What a widget's text needs, or an empty size for a widget that shows none of ours.
std::pair<QString, QSize> need(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->text().isEmpty())
            return {};
        return { label->text(), labelNeed(*label) };
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        if (button->text().isEmpty())
            return {};
        // A stock button's style pads its text as the style sheet says; what must fit is the
        // text. A button of ours says in its minimum size what its drawing takes.
        if (QString::fromLatin1(button->metaObject()->className()).startsWith(QLatin1Char('Q'))) {
            const QFontMetrics metrics(button->font());
            return { button->text(), QSize(metrics.horizontalAdvance(button->text()), metrics.height()) };
        }
        return { button->text(), button->minimumSizeHint() };
    }
    if (isControlWithoutText(widget) || hasWidgetChildren(widget))
        return {};
    // A painted block: the room it asks for is what its content takes.
    const QSize hint = widget.minimumSizeHint();
    if (!hint.isValid() || hint.height() <= 0)
        return {};
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(widget.width()) : hint.height();
    return { QStringLiteral("(painted)"), QSize(0, std::max(height, hint.height())) };
}

// The first ancestor below `root` that does not hold all of `widget`; scrolling viewports hold
// anything.
const QWidget* cutter(const QWidget& widget, const QWidget& root)
{
    QRect rect = widget.rect();
    const QWidget* child = &widget;
    for (const QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            if (area->viewport() == parent)
                return nullptr;
        rect.translate(child->pos());
        if (!parent->rect().contains(rect))
            return parent;
        if (parent == &root)
            return nullptr;
        child = parent;
    }
    return nullptr;
}

void collect(const QWidget& widget, const QWidget& root, std::vector<CutText>& out)
{
    for (const QObject* object : widget.children()) {
        if (!object->isWidgetType())
            continue;
        const auto& child = *static_cast<const QWidget*>(object);
        if (child.isWindow() || child.isHidden() || child.width() <= 0 || child.height() <= 0)
            continue;
        const auto [text, needed] = need(child);
        if (!text.isEmpty()) {
            const QSize given = child.size();
            if (given.width() < needed.width() || given.height() < needed.height())
                out.push_back({ nameOf(child), text, given, needed, {} });
            else if (const QWidget* cut = cutter(child, root))
                out.push_back({ nameOf(child), text, given, needed, nameOf(*cut) });
        }
        collect(child, root, out);
    }
}

} // namespace

std::vector<CutText> cutTexts(const QWidget& root)
{
    std::vector<CutText> out;
    collect(root, root, out);
    return out;
}

std::string describe(const std::vector<CutText>& cuts)
{
    std::ostringstream text;
    for (const auto& cut : cuts) {
        text << cut.widget.toStdString() << " \"" << cut.text.left(60).toStdString() << "\": given "
             << cut.given.width() << "x" << cut.given.height();
        if (cut.clippedBy.isEmpty())
            text << ", needs " << cut.needed.width() << "x" << cut.needed.height();
        else
            text << ", cut by " << cut.clippedBy.toStdString();
        text << "\n";
    }
    return text.str();
}

void drawn()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

} // namespace olbrix::test
