#pragma once

class QScrollArea;
class QWidget;

namespace olbrix {

// Keeps a resizable scroll area's content at the height its layout needs at its width. A scroll
// area hears of a change inside its content only when the content itself is resized, so rows
// shown, hidden or rewritten inside it left the content at its old height: rows were squeezed
// and wrapped texts cut. Call once the content is set. Main thread only.
void keepScrollContentFitted(QScrollArea& area);

// For a scroll area around controls: Tab goes to the controls (and the area scrolls to each), never
// to the area itself, whose frame would show no focus.
void scrollsControls(QScrollArea& area);

// A frameless scroll area holding `content`, which it gives all its room and scrolls only where
// that is less than the content's minimum: a window that a small or scaled screen leaves smaller
// than its content needs scrolls rather than squeezing and cutting what it shows. Kept fitted as
// above.
QScrollArea* scrollingWhenShort(QWidget* content, QWidget* parent);

// The same for a window built whole: its layout, with the widgets it holds, and its minimum size go
// to a content widget in such a scroll area, which fills the window; the window keeps no minimum
// of its own. Nothing for a window without a layout.
void scrollWhenShort(QWidget& window);

} // namespace olbrix
