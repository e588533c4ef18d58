#pragma once

#include "ui/strips/TivaneStripsSlotRows.h"

#include <QAbstractButton>
#include <QToolButton>

class QPainter;

namespace olbrix {

// Draws a lettered row's plate: letter, label cut with an ellipsis, optional trailing text, on a
// fill and edge chosen by its filled, dimmed and alert flags.
void paintTivaneStripsSlotPlate(
    QPainter& painter, const QRectF& rect, const TivaneStripsSlotRowContent& content);

// A lettered row of a strip, 17 points high. With an action it is a button over its whole plate;
// without one it lets clicks through to the strip beneath. Updated in place. Main thread.
class TivaneStripsSlotRow final : public QAbstractButton {
    Q_OBJECT

public:
    explicit TivaneStripsSlotRow(QWidget* parent = nullptr);

    void setContent(const TivaneStripsSlotRowContent& content);
    const TivaneStripsSlotRowContent& content() const { return m_content; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TivaneStripsSlotRowContent m_content;
};

// A lettered row that opens a menu on a click (a strip's OUT row). The owner fills the menu when
// it is about to show. Main thread.
class TivaneStripsMenuRow final : public QToolButton {
    Q_OBJECT

public:
    explicit TivaneStripsMenuRow(QWidget* parent = nullptr);

    void setContent(const TivaneStripsSlotRowContent& content);
    const TivaneStripsSlotRowContent& content() const { return m_content; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TivaneStripsSlotRowContent m_content;
};

} // namespace olbrix
