#pragma once

#include <QWidget>

namespace olbrix {

// A one-pixel line between two parts of a view, in the desktop's separator shade. Main thread.
class Divider final : public QWidget {
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace olbrix
