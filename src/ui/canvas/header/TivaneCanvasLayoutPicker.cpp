/*
 * Draws a tray with one flat button per layout and reports the one clicked. The layout's enum
 * value doubles as the button's id in the group, so a click turns an id back into a layout and
 * showing a layout finds its button by the same number. The owner calls showLayout to bring the
 * lit button in line with the layout in force.
 */
#include "ui/canvas/header/TivaneCanvasLayoutPicker.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasFrame.h"
#include "ui/canvas/header/TivaneCanvasHeaderText.h"
#include "ui/palettes/Tivane.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace olbrix {

namespace {

constexpr int kTrayPad = 3;
constexpr int kPadX = 11;
constexpr int kPadY = 5;

QFont titleFont()
{
    return TivaneCanvasFont::system(11.5);
}

// One layout's flat button: lit while current.
class LayoutButton final : public QAbstractButton {
public:
    LayoutButton(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        // Tab reaches the button but a mouse click does not focus it, so clicking brings up no
        // accent border.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(titleFont());
        // Adds 22 points to the text's width and 10 to its height.
        return QSize(TivaneCanvasFont::width(titleFont(), text()) + 2 * kPadX, metrics.height() + 2 * kPadY);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A button neither current nor focused paints just its title, so the tray shows through.
        // Focus alone gives a border without a fill.
        if (isChecked() || hasFocus())
            TivaneCanvasFrame::paint(painter, QRectF(rect()), 6,
                isChecked() ? Tivane::lineSoft : Qt::transparent,
                hasFocus() ? Tivane::accent : Qt::transparent);
        painter.setFont(titleFont());
        painter.setPen(isChecked() ? QColor(Qt::white) : Tivane::dim);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

TivaneCanvasLayoutPicker::TivaneCanvasLayoutPicker(QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Checking one button unchecks the last, and a click on the current one cannot leave the tray
    // with none lit.
    m_group->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kTrayPad, kTrayPad, kTrayPad, kTrayPad);
    row->setSpacing(2);
    for (const TivaneCanvasLayout layout : allTivaneCanvasLayouts) {
        auto* button = new LayoutButton(TivaneCanvasHeaderText::layoutTitle(layout), this);
        button->setObjectName(QStringLiteral("canvasLayout.") + rawValue(layout));
        // The ids are 0, 1 and 2 for flow, rack and hub. They must be given, since the group's
        // automatic ids are negative and would not convert back to a layout.
        m_group->addButton(button, int(layout));
        row->addWidget(button);
    }
    // This signal follows clicks and not setChecked, so showLayout cannot set off another
    // layoutChosen. A click on the current layout is reported too.
    connect(m_group, &QButtonGroup::idClicked, this,
        [this](int id) { emit layoutChosen(TivaneCanvasLayout(id)); });
}

void TivaneCanvasLayoutPicker::showLayout(TivaneCanvasLayout layout)
{
    QAbstractButton* current = button(layout);
    // A layout without a button gives null and leaves the picker as it was.
    if (current && !current->isChecked())
        current->setChecked(true);
}

QAbstractButton* TivaneCanvasLayoutPicker::button(TivaneCanvasLayout layout) const
{
    return m_group->button(int(layout));
}

// The buttons are child widgets, so they are drawn over this tray.
void TivaneCanvasLayoutPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TivaneCanvasFrame::paint(painter, QRectF(rect()), 8, Tivane::raised, Qt::transparent);
}

} // namespace olbrix
