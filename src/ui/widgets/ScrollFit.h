#pragma once

class QScrollArea;
class QWidget;

namespace olbrix {

// Keeps a resizable scroll area's content at the height its layout needs at its width. A scroll
// area hears of a change inside its content only when the content itself is resized, so rows
// shown, hidden or rewritten inside it left the content at its old height: rows were squeezed
// and wrapped texts cut. Call once the content is set. Main thread only.
void keepScrollContentFitted(QScrollArea& area);

// A frameless scroll area holding `content`, which it gives all its room and scrolls only where
// that is less than the content's minimum: a window that a small or scaled screen leaves smaller
// than its content needs scrolls rather than squeezing and cutting what it shows. Kept fitted as
// above.
QScrollArea* scrollingWhenShort(QWidget* content, QWidget* parent);

} // namespace olbrix
