/*
 * Turns a plain scroll area into a vertical column: it sets the focus and scroll bar policies,
 * colours the backgrounds, styles the bar and puts the content in last.
 */
#include "ui/canvas/blocks/TivaneCanvasScroll.h"

#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/OwnPalette.h"

#include <QScrollArea>
#include <QScrollBar>

namespace olbrix::TivaneCanvasScroll {

namespace {

void background(QWidget* widget)
{
    OwnPalette::setColour(*widget, QPalette::Window, TivaneCanvasPalette::rail);
    widget->setAutoFillBackground(true);
}

} // namespace

void setUp(QScrollArea& area, QWidget* content)
{
    area.setFrameShape(QFrame::NoFrame);
    // A click on a row inside takes no focus up to the column: the board keeps the canvas's keys.
    area.setFocusPolicy(Qt::NoFocus);
    // The content follows the area's width, so with the horizontal bar off it must be able to
    // shrink to that width or its right side is cut.
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Both are coloured, so the column looks the same where the content does not cover the
    // viewport.
    background(area.viewport());
    background(content);
    area.verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 8px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 24px;"
                       " margin: 1px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(TivaneCanvasPalette::rail.name(), Tivane::lineSoft.name()));
    // The area takes ownership of `content` here and deletes it with itself.
    area.setWidget(content);
}

} // namespace olbrix::TivaneCanvasScroll
