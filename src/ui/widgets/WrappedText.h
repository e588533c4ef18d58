#pragma once

#include <QLabel>

namespace olbrix {

// A word-wrapped label whose height for a width is the height its lines take when drawn (a
// word-wrapped draw may wrap sooner than the label's own estimate at fractional font sizes), so
// the layouts around it give it every line at whatever width it gets. Main thread only.
class WrappedText final : public QLabel {
    Q_OBJECT

public:
    explicit WrappedText(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace olbrix
