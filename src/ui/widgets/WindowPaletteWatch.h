#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace olbrix {

// Calls back when the palette of the window a widget sits in changes, and when the widget moves
// to another window. For widgets whose own palette a style sheet fixes when they are polished, so
// they never hear of the window's later change of appearance. Main thread only.
class WindowPaletteWatch final : public QObject {
    Q_OBJECT

public:
    WindowPaletteWatch(QWidget& widget, std::function<void()> changed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QWidget& m_widget;
    std::function<void()> m_changed;
    QPointer<QWidget> m_window;
};

} // namespace olbrix
