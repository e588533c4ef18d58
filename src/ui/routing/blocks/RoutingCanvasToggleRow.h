#pragma once

#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;

namespace olbrix {

// An inspector row: a title, an optional subtitle, and a small switch. The switch shows only the
// value it is given: flipping it signals `flipped` and changes nothing until the caller sets the
// new value. Main thread.
class RoutingCanvasToggleRow final : public QWidget {
    Q_OBJECT

public:
    explicit RoutingCanvasToggleRow(QWidget* parent = nullptr);

    // Touches only what changed.
    void set(const QString& title, const std::optional<QString>& subtitle, bool isOn);

    bool isOn() const;
    QAbstractButton* toggle() const { return m_switch; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

signals:
    void flipped();

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    QAbstractButton* m_switch;
};

} // namespace olbrix
