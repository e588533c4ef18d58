#pragma once

#include <QWidget>

namespace olbrix {

// The canvas header's mark and name: a green tile with a dark core, "Tivane" over "OLBRIX".
// Main thread only.
class TivaneCanvasBrand final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasBrand(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace olbrix
