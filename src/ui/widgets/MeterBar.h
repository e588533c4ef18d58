#pragma once

#include <QWidget>

namespace olbrix {

// A horizontal peak meter: a rounded track with a bar as wide as the linear peak (1.0 full
// scale), green, orange near full scale. Fills the size its owner gives it; the bench window
// shows it at 180 × 10. No animation or peak hold: it draws the level it was last given.
// Main thread only.
class MeterBar : public QWidget {
    Q_OBJECT

public:
    explicit MeterBar(QWidget* parent = nullptr);

    float level() const { return m_level; }
    // Repaints only on a change.
    void setLevel(float level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_level = 0.0f;
};

} // namespace olbrix
