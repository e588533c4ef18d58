#pragma once

#include "ui/canvas/header/TivaneCanvasHeaderText.h"

#include <QAbstractButton>

namespace olbrix {

// Engage or Record in the canvas header: a dot and a word in a rounded frame, lit in the
// button's colour while its controller is on. Not checkable: it shows what it is told after
// the click, never the click itself. Reached by Tab, not taken by a click. Main thread only.
class TivaneCanvasTransportButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit TivaneCanvasTransportButton(
        const TivaneCanvasHeaderText::TransportLook& look, QWidget* parent = nullptr);

    // Touches only what changed.
    void setLook(const TivaneCanvasHeaderText::TransportLook& look);
    const TivaneCanvasHeaderText::TransportLook& look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TivaneCanvasHeaderText::TransportLook m_look;
};

} // namespace olbrix
