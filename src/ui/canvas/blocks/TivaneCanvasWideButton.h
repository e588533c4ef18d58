#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace olbrix {

// A full-width action of an inspector panel or the empty board: solid (title flush left on a
// tile) or dashed (title centred, no fill). Main thread only.
class TivaneCanvasWideButton final : public QAbstractButton {
    Q_OBJECT

public:
    TivaneCanvasWideButton(const QString& title, const QColor& tint, bool dashed, QWidget* parent = nullptr);

    // Touches only what changed.
    void set(const QString& title, const QColor& tint, bool dashed);

    const QColor& tint() const { return m_tint; }
    bool isDashed() const { return m_dashed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    bool m_dashed = false;
};

} // namespace olbrix
