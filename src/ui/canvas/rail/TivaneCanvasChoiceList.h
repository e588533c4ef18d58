#pragma once

#include "ui/canvas/rail/TivaneCanvasTools.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace olbrix {

class TivaneCanvasChoiceButton;

// An open tool's list under a thin line at its left: one row per choice, kept by id from one
// render to the next, or "Nothing available". Main thread only.
class TivaneCanvasChoiceList final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasChoiceList(QWidget* parent = nullptr);

    void set(const std::vector<TivaneCanvasChoice>& choices, const QColor& tint);

    // In display order.
    QList<TivaneCanvasChoiceButton*> buttons() const;
    TivaneCanvasChoiceButton* button(const QString& choiceID) const { return m_buttons.value(choiceID); }
    QLabel* emptyLabel() const { return m_empty; }

signals:
    void choiceClicked(const QString& choiceID);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
    QLabel* m_empty;
    QHash<QString, TivaneCanvasChoiceButton*> m_buttons;
};

} // namespace olbrix
