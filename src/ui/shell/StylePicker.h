#pragma once

#include "app/shell/StylePair.h"

#include <QPalette>
#include <QWidget>

class QToolButton;

namespace olbrix {

class ViewStyleSettings;

// The toolbar's segmented control of the two live styles; choosing a segment makes its style
// current. No segment is checked while the current style is in neither slot. Main thread only.
class StylePicker final : public QWidget {
    Q_OBJECT

public:
    explicit StylePicker(ViewStyleSettings& settings, QWidget* parent = nullptr);

    QToolButton* segment(StylePair::Slot slot) const;

private:
    static QString styleSheetFor(const QPalette& palette);
    // Texts, symbols and colours from the pair, the current style and the window's palette.
    void sync();

    ViewStyleSettings& m_settings;
    QToolButton* m_left;
    QToolButton* m_right;
};

} // namespace olbrix
