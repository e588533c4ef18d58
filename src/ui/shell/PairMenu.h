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

    // Redraws the symbol in the window's label colour: the button's own palette is fixed by its
    // style sheet when it is polished, so it misses the window's later change of appearance.
    void syncSymbol();

protected:
    void changeEvent(QEvent* event) override;

private:
    void sync();

    ViewStyleSettings& m_settings;
    QMenu* m_menu;
};

} // namespace olbrix
