#pragma once

#include <QObject>

namespace olbrix {

// Menus, sheets and dialogs opened from a window wear that window's palette: a window made dark
// by its style (the canvas, the strips) gets dark menus and a dark plug-in picker, not the light
// ones of the application palette. Qt does not hand a palette on to child windows by itself. It
// watches every widget of the application: install one per run, on the main thread.
class PopupPalette final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace olbrix
