#pragma once

class QScrollArea;

namespace olbrix {

// Keeps a resizable scroll area's content at the height its layout needs at its width. A scroll
// area hears of a change inside its content only when the content itself is resized, so rows
// shown, hidden or rewritten inside it left the content at its old height: rows were squeezed
// and wrapped texts cut. Call once the content is set. Main thread only.
void keepScrollContentFitted(QScrollArea& area);

} // namespace olbrix
