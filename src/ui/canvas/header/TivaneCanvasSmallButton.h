#pragma once

#include <QAbstractButton>

namespace olbrix {

// A small framed text button of the canvas header ("Tidy"), without the system's chrome.
// Reached by Tab, not taken by a click, so the board keeps the keys. Main thread only.
class TivaneCanvasSmallButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit TivaneCanvasSmallButton(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace olbrix
