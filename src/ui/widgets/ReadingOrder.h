#pragma once

#include <initializer_list>
#include <vector>

class QWidget;

namespace olbrix::ReadingOrder {

// Marks a view whose controls Tab should visit in the order the view reads (row by row from the
// top, left to right within a row) rather than in Qt's focus chain: a form rebuilt while it is
// shown adds its new controls at the chain's end, so the chain jumps about it.
void readInRows(QWidget* view);
// The same for a view made of parts side by side: each part in turn, in rows (a part that takes
// the focus itself comes before what it holds).
void readInRegions(QWidget* view, std::initializer_list<QWidget*> regions);
// Marks a widget, inside such a view, read as one block: where it stands among the rows, itself
// (when it takes the focus) and then its own controls in rows, before anything beside it. A card
// of controls side by side with others reads down the card, not across them.
void readAsBlock(QWidget* block);

// The controls inside `region` that Tab visits, in the order it visits them: the visible, enabled
// widgets that take focus by Tab (a composite control counts once), as marked above, else in Qt's
// focus chain.
std::vector<QWidget*> controls(QWidget* region);

// The control after `from` (before it, when not `forward`) in `order`, round the end; none when
// `from` is neither one of them nor inside one.
QWidget* step(const std::vector<QWidget*>& order, const QWidget* from, bool forward);

// Gives `target` the focus as Tab (Shift+Tab) would, scrolled into sight in every scroll area
// around it.
void focus(QWidget* target, bool forward);

} // namespace olbrix::ReadingOrder
