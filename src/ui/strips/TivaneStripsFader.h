#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace olbrix {

// A source strip's small vertical fader on the strips' gain law, with its gain column. It never
// stores a gain: a press and every move of a drag report `gainChanged` with the gain at
// origin − (vertical travel)/62, the origin being the shown gain's position when the press began;
// where the press lands on the track does not matter. Nothing is reported at release. Reached by
// Tab, the arrow keys move it a decibel a press. Main thread.
class TivaneStripsFader final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneStripsFader(const QColor& tint, QWidget* parent = nullptr);

    void setGain(float gain);
    float gain() const { return m_gain; }
    bool isDragging() const { return m_dragOrigin.has_value(); }
    // The track's rectangle, the part that takes presses.
    static QRect trackRect();

signals:
    void gainChanged(float gain);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void report(double dy);

    QColor m_tint;
    float m_gain = 1.0f;
    std::optional<double> m_dragOrigin;
    double m_pressY = 0.0;
};

} // namespace olbrix
