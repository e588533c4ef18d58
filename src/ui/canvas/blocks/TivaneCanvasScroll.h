#pragma once

class QScrollArea;
class QWidget;

namespace olbrix::TivaneCanvasScroll {

// Sets up a column of the canvas (the tool rail, the inspector) that scrolls up and down: no
// frame, the content as wide as the area, the rail's background, and a thin dark bar whatever
// the desktop's style. Main thread only.
void setUp(QScrollArea& area, QWidget* content);

} // namespace olbrix::TivaneCanvasScroll
