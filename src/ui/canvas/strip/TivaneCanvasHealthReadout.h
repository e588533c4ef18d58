#pragma once

#include "ui/canvas/strip/TivaneCanvasStripText.h"

#include <QWidget>

namespace olbrix {

// A dot and a short text in one colour, as wide as its text: it never gives way to its
// neighbours. Main thread only.
class TivaneCanvasHealthReadout final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasHealthReadout(QWidget* parent = nullptr);

    // Touches only what changed.
    void set(const TivaneCanvasStripText::Health& health);
    const TivaneCanvasStripText::Health& health() const { return m_health; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TivaneCanvasStripText::Health m_health;
};

} // namespace olbrix
