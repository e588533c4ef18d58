#pragma once

#include "app/shell/StylePair.h"

#include <QToolButton>

class QAction;
class QMenu;

namespace olbrix {

class ViewStyleSettings;

// The toolbar's menu of which two styles are live: a "Left" and a "Right" section with every
// style, the slot's own checked. Choosing one assigns it to the slot; the current style changes
// only when it left the pair. Main thread only.
class PairMenu final : public QToolButton {
    Q_OBJECT

public:
    explicit PairMenu(ViewStyleSettings& settings, QWidget* parent = nullptr);

    // The style's item in the slot's section.
    QAction* item(StylePair::Slot slot, ViewStyle style) const;

private:
    // Draws the symbol in the label colour of the window the button sits in, as that changes: the
    // button's own palette is fixed by its style sheet when it is polished.
    void syncSymbol();

    void sync();

    ViewStyleSettings& m_settings;
    QMenu* m_menu;
};

} // namespace olbrix
