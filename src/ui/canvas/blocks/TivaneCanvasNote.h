#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace olbrix {

// A wrapped explanatory note with a tinted bar along its left edge; never cut short.
// Main thread only.
class TivaneCanvasNote final : public QWidget {
    Q_OBJECT

public:
    TivaneCanvasNote(const QString& text, const QColor& tint, QWidget* parent = nullptr);

    // Touches only what changed.
    void set(const QString& text, const QColor& tint);

    QString text() const;
    const QColor& tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    QColor m_tint;
};

} // namespace olbrix
